/*
 * Adds a preview pane and its check box to the right of a standard file dialog. SetReach widens
 * the window and reserves a column, PlaceControls keeps the base dialog's controls out of it, and
 * LayOutPreview then derives the pane from the Cancel button and a thin placeholder control. File,
 * folder and check box events load a path into the attached preview object and invalidate the
 * pane; the drawing itself happens only in OnPaint.
 */
#include "document/PreviewFileDialog.h"

#include <algorithm>

#include "ui/DC.h"
#include "ui/DocView.h"
#include "ui/GdiObjects.h"

// Centres an a by b picture in a c by d box, sized by its longer side: enlarged by whole multiples
// only, shrunk to the box when larger. For 100 by 50 in 253 by 253, the width becomes 200, the
// height 100 and the corner (26, 76); 800 by 400 gives 253 by 126. The shorter side is not checked
// against the box, but in a square one it fits as well.
CRect CAbstractPreview::FitRect(int a, int b, int c, int d)
{
    int w = 0, h = 0;
    if (a <= 0 || b <= 0)
        return CRect(0, 0, 0, 0);
    if (a < b) {
        h = std::min(b, d);
        if (d % b == 0)
            h = d;
        else if (d >= b)
            h = b * (d / b);
        w = a * h / b;
    } else {
        w = std::min(a, c);
        if (c % a == 0)
            w = c;
        else if (c >= a)
            w = a * (c / a);
        h = b * w / a;
    }
    const int x = (c - w) / 2, y = (d - h) / 2;
    return CRect(x, y, x + w, y + h);
}

CPreviewFileDialog::CPreviewFileDialog(BOOL openFileDialog, LPCTSTR defExt, LPCTSTR fileName, DWORD flags,
                                       LPCTSTR filter, CWnd* parent, CAbstractPreview* preview)
    : CFileDialog(openFileDialog, defExt, fileName, flags | OFN_ENABLETEMPLATE | OFN_ENABLEHOOK, filter, parent),
      m_Preview(preview)
{
}

void CPreviewFileDialog::BuildTemplate(CDialogTemplate& t)
{
    CFileDialog::BuildTemplate(t);
    // Room for the pane right of the buttons (it is laid out once the dialog is set up).
    t.MinSize(700 + m_nColumn, 500);
}

CRect CPreviewFileDialog::CancelRect() const
{
    CRect r(0, 0, 0, 0);
    GetButtonRect(IDCANCEL, &r);
    return r;
}

void CPreviewFileDialog::PlaceControls(int cx, int cy)
{
    CFileDialog::PlaceControls(cx - m_nColumn, cy);
    // The base dialog can be laid out before the placeholder exists, hence the window test.
    if (m_Placeholder.m_hWnd)
        m_Placeholder.MoveWindow(cx - m_nColumn, 6, std::max(0, m_nColumn - 22), 4);
}

// Makes the client area end reach pixels right of the Cancel button. With a client width of 700,
// no column yet and Cancel ending at 690, the margin is 10; a reach of 302 gives a column of 292
// and a width of 992, which leaves the base dialog its 700.
void CPreviewFileDialog::SetReach(int reach)
{
    CRect client;
    GetClientRect(&client);
    // The file dialog's part keeps its own margin right of the Cancel button.
    const int margin = std::max(0, static_cast<int>(client.Width()) - m_nColumn - static_cast<int>(CancelRect().right));
    m_nColumn = std::max(0, reach - margin);
    const int width = static_cast<int>(CancelRect().right) + reach;
    if (client.Width() != width) {
        CRect window;
        GetWindowRect(&window);
        // The difference of the client widths is added to the window's width, so the borders keep
        // their size.
        SetWindowPos(nullptr, 0, 0, window.Width() + width - client.Width(), window.Height(),
                     SWP_NOMOVE | SWP_NOZORDER);
    }
    GetClientRect(&client);
    PlaceControls(client.Width(), client.Height());
}

void CPreviewFileDialog::LayOutPreview(int boxTop, int gap, int size)
{
    CRect box;
    m_Placeholder.GetWindowRect(&box);
    ScreenToClient(&box);
    const CRect cancel = CancelRect();
    if (m_DlgPreview.m_hWnd)
        m_DlgPreview.MoveWindow(box.left, box.top + boxTop, 60, 25);
    m_PreviewRect = CRect(cancel.right + 10, box.top + gap, cancel.right + 10 + size, box.top + gap + size);
    // The old region is released first, since a region object can hold only one handle at a time.
    m_Region.DeleteObject();
    m_Region.CreateRectRgnIndirect(&m_PreviewRect);
}

void CPreviewFileDialog::OnInitDone()
{
    CFileDialog::OnInitDone();
    // A template of the placeholder's own, without text.
    m_Placeholder.Create("", WS_CHILD | WS_VISIBLE | SS_LEFT, CRect(0, 0, 10, 4), this, IDC_PLACEHOLDER);
    CRect client;
    GetClientRect(&client);
    PlaceControls(client.Width(), client.Height());
    m_DlgPreview.Create("&Preview", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, CRect(0, 0, 60, 25), this,
                        IDC_PREVIEW);
    m_DlgPreview.SetFont(GetFont());
    m_DlgPreview.SetCheck(m_bPreview ? BST_CHECKED : BST_UNCHECKED);
    SetReach(302);
    // Must follow SetReach: the pane is measured from the controls where that call has put them,
    // and this layout replaces the one that OnSize may have made during the resize.
    LayOutPreview(10, 45, 255);
    Invalidate();
}

void CPreviewFileDialog::OnFileNameChange()
{
    // A set m_bSkipNext suppresses one change only, as it is cleared below in either case. Nothing
    // is loaded while the preview is off; OnPreviewClicked catches up with the current path.
    if (!m_bSkipNext && m_bPreview && m_Preview) {
        m_Preview->Load(GetPathName());
        InvalidatePreview();
    }
    m_bSkipNext = FALSE;
}

void CPreviewFileDialog::OnFolderChange()
{
    m_bSkipNext = FALSE;
    if (m_Preview)
        m_Preview->Load(CString());
    InvalidatePreview();
}

void CPreviewFileDialog::OnPreviewClicked()
{
    m_bPreview = m_DlgPreview.GetCheck() == BST_CHECKED;
    if (m_Preview)
        m_Preview->Load(GetPathName());
    InvalidatePreview();
}

void CPreviewFileDialog::InvalidatePreview()
{
    // Only the pane is invalidated; the frame lies one pixel outside it and does not change with
    // the file.
    if (m_hWnd)
        InvalidateRect(&m_PreviewRect);
}

void CPreviewFileDialog::OnPaint()
{
    CPaintDC dc(this);
    CRect frame = m_PreviewRect;
    frame.InflateRect(1, 1);
    dc.Draw3dRect(&frame, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT));
    if (m_bPreview && m_Preview && !m_PreviewRect.IsRectEmpty()) {
        // Clipping keeps the preview object from painting over the frame and the dialog's
        // controls.
        dc.SelectClipRgn(&m_Region);
        m_Preview->Draw(&dc, m_PreviewRect.left + 1, m_PreviewRect.top + 1, m_PreviewRect.Width() - 2,
                        m_PreviewRect.Height() - 2);
        dc.SelectClipRgn(nullptr);
    }
}

void CPreviewFileDialog::OnSize(UINT, int cx, int cy)
{
    PlaceControls(cx, cy);
    // Sizes that arrive before both controls exist only place the base dialog's part; OnInitDone
    // lays out the pane later.
    if (m_DlgPreview.m_hWnd && m_Placeholder.m_hWnd) {
        LayOutPreview(10, 40, 350);
        Invalidate();
    }
}

void CPreviewFileDialog::OnSizing(UINT, LPRECT) {}

void CPreviewFileDialog::RegisterHandlers(CHandlerTable& table)
{
    CFileDialog::RegisterHandlers(table);
    table.OnControl(BN_CLICKED, IDC_PREVIEW, [this] { OnPreviewClicked(); });
    table.OnPaint([this] { OnPaint(); });
    table.OnSize([this](UINT type, int cx, int cy) { OnSize(type, cx, cy); });
}
