/*
 * Fills and paints the preview pane of the open dialog. A new selection goes from OnFileNameChange
 * through Load to SetFile, which picks a decoder by extension and leaves the result in m_Picture;
 * the pane is then invalidated, and OnPaint has Draw scale that picture into the box. The dialog
 * knows its reader only as a CAbstractPreview and tests the pointer before each use.
 */
#include "document/PreviewMivoFiles.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "base/filesys.h"
#include "base/previewblock.h"
#include "ui/DC.h"
#include "ui/DocView.h"
#include "ui/ImageIO.h"
#include "ui/Resources.h"

namespace {

// The extension is taken by value, so lowering its case leaves the caller's text alone; the list
// itself must be in lower case.
bool ExtensionIn(CString ext, std::initializer_list<const char*> list)
{
    ext.MakeLower();
    for (const char* e : list)
        if (ext == e)
            return true;
    return false;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The reader

bool CPreviewMivoFiles::ReadPreviewBlock(const CString& path, CBitmap& picture)
{
    std::vector<unsigned char> bytes;
    if (!ReadPreviewBlockImage(ResolvePath(path), 255, bytes))
        return false;
    return DecodeImageBytes(bytes.data(), bytes.size(), picture);
}

void CPreviewMivoFiles::Load(const CString& path) { SetFile(path); }

void CPreviewMivoFiles::SetFile(const CString& path)
{
    // A nested call stops here, before it could delete the picture that the outer call is still
    // filling.
    if (m_Loading)
        return;
    m_Loading = true;
    // Released first, so an unlisted extension or an empty path ends with no picture instead of
    // the previous file's.
    m_Picture.DeleteObject();
    if (!path.IsEmpty()) {
        CWaitCursor wait;
        const char* dot = std::strrchr(path.GetString(), '.');
        const char* slash = std::max(std::strrchr(path.GetString(), '/'), std::strrchr(path.GetString(), '\\'));
        // A dot counts only after the last separator: "/jobs/v1.2/part" has its last dot in a
        // folder name and so gets an empty extension.
        const CString ext = dot && dot > slash ? CString(dot + 1) : CString();
        if (ExtensionIn(ext, {"gif", "bmp", "png", "jpg", "tiff", "jpeg", "tif", "jpe"}))
            LoadImageFile(path, m_Picture);
        else if (ExtensionIn(ext, {"usi", "qilo"}))
            ReadPreviewBlock(path, m_Picture);
        // "pnm", "ppm", "pbm", "pgm" and any other file: no preview.
    }
    m_Loading = false;
}

CSize CPreviewMivoFiles::PictureSize() const
{
    BITMAP bm{};
    if (!HasPicture() || !m_Picture.GetBitmap(&bm))
        return CSize(0, 0);
    return CSize(bm.bmWidth, bm.bmHeight);
}

void CPreviewMivoFiles::Draw(CDC* dc, int x, int y, int width, int height)
{
    const CSize size = PictureSize();
    if (!dc || size.cx <= 0 || size.cy <= 0)
        return;
    // The rectangle is relative to the box, hence the added origin below: left 25 in a box at x =
    // 400 draws from 425.
    const CRect r = FitRect(size.cx, size.cy, width, height);
    CDC mem;
    mem.CreateCompatibleDC(dc);
    CBitmap* old = mem.SelectObject(&m_Picture);
    dc->SetStretchBltMode(HALFTONE);
    dc->StretchBlt(x + r.left, y + r.top, r.Width(), r.Height(), &mem, 0, 0, size.cx, size.cy, SRCCOPY);
    // The picture must leave the memory DC before the next load: GDI does not delete a bitmap that
    // is still selected.
    mem.SelectObject(old);
}

// ---------------------------------------------------------------------------------------------
// The dialog

CPreviewMivoFileDialog::CPreviewMivoFileDialog(CAbstractPreview* preview, BOOL openFileDialog, LPCTSTR defExt,
                                               LPCTSTR fileName, DWORD flags, LPCTSTR filter, CWnd* parent)
    : CPreviewFileDialog(openFileDialog, defExt, fileName, flags, filter, parent, preview)
{
    // Goes with the reach of 382 set in OnInitDone, less a margin of 10; change both together.
    m_nColumn = 372;
}

void CPreviewMivoFileDialog::OnInitDone()
{
    // Calls CFileDialog directly, past CPreviewFileDialog's version, then creates the pane's two
    // controls itself.
    CFileDialog::OnInitDone();
    m_Placeholder.Create("", WS_CHILD | WS_VISIBLE | SS_LEFT, CRect(0, 0, 10, 4), this, IDC_PLACEHOLDER);
    m_DlgPreview.Create("&Preview", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, CRect(0, 0, 60, 25), this,
                        IDC_PREVIEW);
    m_DlgPreview.SetFont(GetFont());
    m_DlgPreview.SetCheck(m_bPreview ? BST_CHECKED : BST_UNCHECKED);
    // The pane right of the buttons: the frame reaches 382 pixels past the Cancel button.
    SetReach(382);
    LayOutPreview(10, 40, 350);
    Invalidate();
}

void CPreviewMivoFileDialog::OnSize(UINT, int cx, int cy)
{
    PlaceControls(cx, cy);
    // Until OnInitDone has created both controls, a size change places only the file dialog's own.
    if (m_DlgPreview.m_hWnd && m_Placeholder.m_hWnd)
        LayOutPreview(10, 40, 350);
    Invalidate();
}

void CPreviewMivoFileDialog::OnFileNameChange()
{
    if (m_bPreview && !m_Updating && m_Preview) {
        m_Updating = true;
        m_Preview->Load(GetPathName());
        m_Updating = false;
        InvalidatePreview();
    }
}

void CPreviewMivoFileDialog::OnFolderChange()
{
    if (m_Preview)
        m_Preview->Load(CString());
    InvalidatePreview();
}

void CPreviewMivoFileDialog::OnPreviewClicked()
{
    m_bPreview = m_DlgPreview.GetCheck() == BST_CHECKED;
    // Loads whatever the box's new state: selections made while it was unticked were not loaded,
    // so ticking it must fetch the current file. OnPaint hides the picture when unticked.
    if (m_Preview)
        m_Preview->Load(GetPathName());
    InvalidatePreview();
}

void CPreviewMivoFileDialog::OnPaint()
{
    CPaintDC dc(this);
    CRect frame = m_PreviewRect;
    frame.InflateRect(1, 1);
    dc.Draw3dRect(&frame, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT));
    if (m_bPreview && m_Preview) {
        dc.SelectClipRgn(&m_Region);
        m_Preview->Draw(&dc, m_PreviewRect.left, m_PreviewRect.top, m_PreviewRect.Width(), m_PreviewRect.Height());
        dc.SelectClipRgn(nullptr);
    }
}
