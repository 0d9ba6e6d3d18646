/*
 * Shows the tracing options beside a preview and keeps the traced elements until the caller takes
 * them. A changed option posts one message, and its handler runs the tracing again and invalidates
 * the window, which repaints the preview from m_Result. The panel and the result list are both
 * handed to the ImgVect functions, so they must outlive each run.
 */
#include "img2vec/Img2VecDlg.h"

#include <algorithm>
#include <cmath>

#include "base/filesys.h"
#include "geometry/GraphicElem.h"
#include "geometry/Matrix44.h"
#include "shapes/pages/ImgVectPanel.h"
#include "ui/GdiObjects.h"
#include "ui/DocView.h"

namespace {

// Posted by a change of the panel: the panel is rebuilt by a new mode, never from inside its
// own change notification.
constexpr UINT WM_IMG2VEC_RETRACE = 0x8000 + 71;

}  // namespace

CImg2VecDlg::CImg2VecDlg(const CString& image, CWnd* parent) : CDialog(IDD, parent), m_Image(image)
{
    m_Panel.SetBoolTexts("Oui", "Non");
}

CImg2VecDlg::~CImg2VecDlg()
{
    // Frees the elements still in the list; a caller that wants them must take them out before the
    // dialog goes.
    m_Result.DeleteAll();
    if (m_Panel.m_hWnd) {
        m_Panel.CloseEditors();
        m_Panel.DestroyWindow();
    }
}

void CImg2VecDlg::BuildTemplate(CDialogTemplate& t)
{
    CString caption = "Img2Vec - ";
    caption += PathFindFileName(m_Image);
    t.Caption(caption).Font("MS Sans Serif", 8);
    CDlgItem panel;
    panel.className = "STATIC";
    panel.id = IDC_PANEL;
    panel.style = SS_LEFT | WS_VISIBLE | WS_BORDER;
    panel.width = 360;
    panel.height = 560;
    CDlgItem preview = panel;
    preview.id = IDC_PREVIEW;
    preview.width = 620;
    preview.stretch = 1;
    t.Row().Add(panel).Add(preview);
    t.Row().Stretch().DefButton(IDOK, "OK", 80).Button(IDCANCEL, "Annuler", BS_PUSHBUTTON | WS_TABSTOP, 80);
}

void CImg2VecDlg::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_PANEL, m_Panel);
}

BOOL CImg2VecDlg::OnInitDialog()
{
    // The base call has to come first: it runs DoDataExchange, which binds m_Panel to its control.
    CDialog::OnInitDialog();
    ImgVect_SetImageFile(m_Image);
    ImgVect_OpenPanel(&m_Panel, &m_Result);
    m_Panel.FitNameColumn();
    Retrace();
    return TRUE;
}

void CImg2VecDlg::Retrace()
{
    // Cleared before the run, so a change arriving from here on posts a new message.
    m_RetracePosted = false;
    // Blocks input to the panel while the tracing may rebuild its items.
    m_Panel.EnableWindow(FALSE);
    ImgVect_Run(&m_Panel, &m_Result);
    m_Panel.EnableWindow(TRUE);
    m_Panel.FitNameColumn();
    m_Panel.Invalidate();
    if (CWnd* area = GetDlgItem(IDC_PREVIEW)) {
        CRect r;
        area->GetWindowRect(&r);
        ScreenToClient(&r);
        InvalidateRect(&r);
    }
    Invalidate();
}

void CImg2VecDlg::RegisterHandlers(CHandlerTable& table)
{
    CDialog::RegisterHandlers(table);
    table.OnMessage(GM_ITEMCHANGED, [this](WPARAM, LPARAM) -> LRESULT {
        // Several changes before the message is handled lead to one tracing.
        if (!m_RetracePosted) {
            m_RetracePosted = true;
            PostMessage(WM_IMG2VEC_RETRACE);
        }
        return 0;
    });
    table.OnMessage(WM_IMG2VEC_RETRACE, [this](WPARAM, LPARAM) -> LRESULT {
        Retrace();
        return 0;
    });
    table.OnPaint([this]() {
        CPaintDC dc(this);
        PaintPreview(dc);
    });
}

void CImg2VecDlg::PaintPreview(CDC& dc)
{
    CWnd* area = GetDlgItem(IDC_PREVIEW);
    if (!area)
        return;
    CRect r;
    area->GetWindowRect(&r);
    ScreenToClient(&r);
    dc.FillSolidRect(&r, RGB(255, 255, 255));
    // The result's extent, fitted into the area with a margin, y upwards.
    double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
    for (POSITION p = m_Result.GetHeadPosition(); p;) {
        CGraphicElem* e = m_Result.GetNext(p);
        CVector lo, hi;
        e->InvalidateBox();
        e->GetBoundingBox(&lo, &hi);
        minX = std::min(minX, lo.x), minY = std::min(minY, lo.y);
        maxX = std::max(maxX, hi.x), maxY = std::max(maxY, hi.y);
    }
    // An empty list leaves the limits inverted, so nothing is drawn beyond the white background.
    if (!(maxX >= minX && maxY >= minY))
        return;
    // A horizontal or vertical line has no extent in one direction; the floor avoids a division by
    // zero.
    const double w = std::max(maxX - minX, 1e-9), h = std::max(maxY - minY, 1e-9);
    const double margin = 12;
    // The smaller ratio keeps the proportions. An area of 624 x 324 and an extent of 10 x 5 give
    // 600 / 10 and 300 / 5, both 60.
    const double s = std::min((r.Width() - 2 * margin) / w, (r.Height() - 2 * margin) / h);
    if (!(s > 0))
        return;
    // Centres the extent. With that example and both minima and the area's corner at 0, ox is 12
    // and oy is 312; y = 5 lands at 312 - 300 = 12, the upper margin.
    const double ox = r.left + (r.Width() - s * w) / 2 - s * minX;
    const double oy = r.top + (r.Height() + s * h) / 2 + s * minY;
    CMatrix44 view;
    view.Scale3(s, -s, 1.0);
    view.SetTranslation(ox, oy, 0);
    CRgn clip;
    clip.CreateRectRgnIndirect(&r);
    dc.SelectClipRgn(&clip);
    CPen pen(PS_SOLID, 2, RGB(0, 0, 200));
    CPen* old = dc.SelectObject(&pen);
    // The picture first, the traced elements over it.
    for (int pass = 0; pass < 2; ++pass)
        for (POSITION p = m_Result.GetHeadPosition(); p;) {
            CGraphicElem* e = m_Result.GetNext(p);
            // Pass 0 draws the elements of type 13, pass 1 the others.
            if ((e->GetType() == 13) == (pass == 0))
                e->DrawGDI(nullptr, &dc, &view, 0);
        }
    // The pen must leave the device context before it is destroyed at the end of the function.
    dc.SelectObject(old);
    dc.SelectClipRgn(nullptr);
}
