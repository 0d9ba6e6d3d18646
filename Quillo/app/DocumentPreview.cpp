#include "Quillo/app/DocumentPreview.h"

#include "document/PreviewMivoFiles.h"

#include "base/pathsplit.h"
#include "ui/DC.h"

#include <algorithm>

void CDocumentPreview::Load(const CString& path)
{
    m_image.DeleteObject();
    if (path.IsEmpty())
        return;
    const int dot = path.ReverseFind('.');
    const int sep = std::max(path.ReverseFind('/'), path.ReverseFind('\\'));
    if (dot < 0 || dot < sep)
        return;
    CString ext = path.Mid(dot + 1);
    ext.MakeLower();
    if (ext != "usi" && ext != "qilo")
        return;
    CPreviewMivoFiles::ReadPreviewBlock(path, m_image);
}

CSize CDocumentPreview::ImageSize() const
{
    BITMAP bm{};
    if (!m_image.m_hObject || !m_image.GetBitmap(&bm))
        return CSize(0, 0);
    return CSize(bm.bmWidth, bm.bmHeight);
}

CRect CDocumentPreview::FitRect(int imageWidth, int imageHeight, int width, int height)
{
    int w, h;
    if (imageHeight <= imageWidth) {
        w = std::min(imageWidth, width);
        h = imageWidth ? w * imageHeight / imageWidth : 0;
    } else {
        h = std::min(imageHeight, height);
        w = imageHeight ? h * imageWidth / imageHeight : 0;
    }
    const int left = (width - w) / 2, top = (height - h) / 2;
    return CRect(left, top, left + w, top + h);
}

void CDocumentPreview::Draw(CDC* dc, int x, int y, int width, int height)
{
    if (!dc || !HasImage())
        return;
    const CSize s = ImageSize();
    CRect r = FitRect(s.cx, s.cy, width, height);
    r.OffsetRect(x, y);
    CDC mem;
    mem.CreateCompatibleDC(dc);
    CBitmap* old = mem.SelectObject(&m_image);
    dc->SetStretchBltMode(COLORONCOLOR);
    dc->StretchBlt(r.left, r.top, r.Width(), r.Height(), &mem, 0, 0, s.cx, s.cy, SRCCOPY);
    mem.SelectObject(old);
}

CQuilloOpenDialog::CQuilloOpenDialog(CAbstractPreview* preview, LPCTSTR fileName, DWORD flags, LPCTSTR filter,
                                     CWnd* parent)
    : CPreviewFileDialog(TRUE, nullptr, fileName, flags, filter, parent, preview)
{
}

void CQuilloOpenDialog::OnInitDone()
{
    CPreviewFileDialog::OnInitDone();
    // The area's right edge 267 pixels right of Cancel, the dialog's 282.
    SetReach(282);
    LayOutPreview(16, 45, 257);
    Invalidate();
}

void CQuilloOpenDialog::OnSize(UINT, int cx, int cy)
{
    PlaceControls(cx, cy);
    if (m_DlgPreview.m_hWnd && m_Placeholder.m_hWnd) {
        LayOutPreview(16, 45, 257);
        Invalidate();
    }
}

void CQuilloOpenDialog::OnFolderChange()
{
    m_bSkipNext = TRUE;
    if (m_Preview)
        m_Preview->Load(CString());
    InvalidatePreview();
}

void CQuilloOpenDialog::OnPreviewClicked()
{
    m_bPreview = m_DlgPreview.GetCheck() == BST_CHECKED;
    InvalidatePreview();
}
