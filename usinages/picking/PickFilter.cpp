/*
 * Runs the dialog that sets which kinds of items may be picked, and draws its icons in code. One
 * table, kBoxes, ties each tick box to its kind bit and its member, and the data exchange, the
 * greying of boxes and the All, None and Invert buttons walk it. OnInitDialog registers the icons
 * before it loads them, then clears the boxes that m_AllowedKinds rules out. The members belong to
 * the single instance that PickFilter() hands out, so ticks last from one opening to the next.
 */
#include "picking/PickFilter.h"

#include <cmath>

#include "base/CString.h"
#include "picking/Pick.h"
#include "ui/GdiObjects.h"
#include "ui/Resources.h"

namespace {

// An icon added here also needs a case in PaintFilterIcon, a place in the list of
// RegisterPickFilterIcons and a pair in OnInitDialog; without the case it is painted blank.
enum : UINT {
    ICON_POINTS = 339, ICON_SEGMENTS = 340, ICON_ARCS = 341, ICON_DIMENSIONS = 342, ICON_CONTOURS = 343,
    ICON_MACHININGS = 344, ICON_CANCEL = 346, ICON_OK = 347, ICON_ALL = 349, ICON_NONE = 350,
    ICON_INVERT = 351, ICON_SPLINES = 358, ICON_PICTURES = 666,
};

// Draws with whatever pen the caller has selected, and moves the DC's current position.
void Line(CDC& dc, int x1, int y1, int x2, int y2)
{
    dc.MoveTo(x1, y1);
    dc.LineTo(x2, y2);
}

// A tick from (x, y), the size of the icon's third.
void Tick(CDC& dc, int x, int y, COLORREF c)
{
    CPen pen(PS_SOLID, 2, c);
    CPen* old = dc.SelectObject(&pen);
    Line(dc, x, y + 3, x + 3, y + 6);
    Line(dc, x + 3, y + 6, x + 9, y);
    // The caller's pen goes back before the local one is destroyed, so a case can go on drawing
    // after a tick.
    dc.SelectObject(old);
}

// The icons of the filter's boxes and buttons, 20 x 20 on a transparent ground.
void PaintFilterIcon(UINT id, CDC& dc)
{
    const COLORREF ink = RGB(0, 0, 128);
    CPen pen(PS_SOLID, 2, ink);
    CBrush inkBrush(ink);
    // The DC's own pen and brush are kept to be selected back at the end, before pen and inkBrush
    // go out of scope.
    CPen* oldPen = dc.SelectObject(&pen);
    CBrush* oldBrush = static_cast<CBrush*>(dc.SelectStockObject(NULL_BRUSH));
    switch (id) {
    case ICON_POINTS:
        dc.SelectObject(&inkBrush);
        dc.Ellipse(4, 4, 9, 9);
        dc.Ellipse(11, 11, 16, 16);
        Line(dc, 13, 3, 13, 8);
        Line(dc, 11, 5, 16, 5);
        break;
    case ICON_SEGMENTS:
        Line(dc, 3, 16, 16, 3);
        Line(dc, 3, 11, 9, 16);
        break;
    case ICON_ARCS:
        dc.Ellipse(3, 3, 17, 17);
        break;
    case ICON_SPLINES:
        dc.MoveTo(2, 14);
        // A little over one sine wave, 6 pixels either side of y = 10: x = 5 gives sin(1.35), so y
        // = 4, and x = 12 gives sin(4.5), so y = 16.
        for (int x = 2; x <= 18; ++x)
            dc.LineTo(x, 10 - static_cast<int>(std::lround(6 * std::sin((x - 2) * 0.45))));
        break;
    case ICON_DIMENSIONS: {
        // A letter T.
        Line(dc, 4, 4, 16, 4);
        Line(dc, 10, 4, 10, 17);
        break;
    }
    case ICON_CONTOURS: {
        const POINT pts[6] = {{3, 4}, {16, 4}, {16, 10}, {10, 10}, {10, 16}, {3, 16}};
        dc.Polygon(pts, 6);
        break;
    }
    case ICON_PICTURES: {
        // A landscape: frame, sun and hills.
        CPen thin(PS_SOLID, 1, ink);
        dc.SelectObject(&thin);
        dc.Rectangle(2, 3, 18, 17);
        CBrush sun(RGB(230, 180, 0));
        dc.SelectObject(&sun);
        dc.Ellipse(12, 5, 16, 9);
        CBrush hill(RGB(0, 140, 60));
        dc.SelectObject(&hill);
        const POINT pts[5] = {{3, 16}, {8, 9}, {11, 13}, {14, 11}, {17, 16}};
        dc.Polygon(pts, 5);
        dc.SelectObject(&pen);
        break;
    }
    case ICON_MACHININGS: {
        // A cutter above its path.
        dc.SelectObject(&inkBrush);
        dc.Rectangle(8, 2, 12, 11);
        dc.SelectStockObject(NULL_BRUSH);
        CPen path(PS_SOLID, 2, RGB(200, 0, 0));
        dc.SelectObject(&path);
        Line(dc, 2, 15, 18, 15);
        dc.SelectObject(&pen);
        break;
    }
    case ICON_ALL:
        // The ticks start at x = 1, 7 and 13; each is 9 wide, so neighbours overlap by 3.
        for (int i = 0; i < 3; ++i)
            Tick(dc, 1 + 6 * i, 7, RGB(0, 150, 0));
        break;
    case ICON_NONE:
        dc.Rectangle(4, 4, 16, 16);
        break;
    case ICON_INVERT:
        Tick(dc, 2, 6, RGB(0, 150, 0));
        dc.Rectangle(12, 6, 18, 12);
        break;
    case ICON_OK:
        Tick(dc, 4, 5, RGB(0, 170, 0));
        // The same tick one pixel to the right thickens the stroke.
        Tick(dc, 5, 5, RGB(0, 170, 0));
        break;
    case ICON_CANCEL: {
        CPen red(PS_SOLID, 3, RGB(210, 0, 0));
        dc.SelectObject(&red);
        Line(dc, 4, 4, 15, 15);
        Line(dc, 15, 4, 4, 15);
        // The red pen dies with this case, so the outer pen must be selected again first.
        dc.SelectObject(&pen);
        break;
    }
    default:
        break;
    }
    dc.SelectObject(oldBrush);
    dc.SelectObject(oldPen);
}

} // namespace

void RegisterPickFilterIcons()
{
    // OnInitDialog calls this at each opening; the flag keeps the icons from being registered
    // again.
    static bool done = false;
    if (done)
        return;
    done = true;
    // The painter captures id by value because it may run after the loop variable is gone. It
    // ignores the size passed to it, as the drawings use fixed 20 x 20 coordinates.
    for (UINT id : {ICON_POINTS, ICON_SEGMENTS, ICON_ARCS, ICON_DIMENSIONS, ICON_CONTOURS, ICON_MACHININGS,
                    ICON_CANCEL, ICON_OK, ICON_ALL, ICON_NONE, ICON_INVERT, ICON_SPLINES, ICON_PICTURES})
        RegisterIconResource(nullptr, id, 20, 20, [id](CDC& dc, int, int) { PaintFilterIcon(id, dc); });
}

// The order here is the order of the boxes in the dialog's row; elsewhere they are found by id, so
// moving an entry changes only the layout.
const CPickFilter::Box CPickFilter::kBoxes[8] = {
    {IDC_POINTS, PICK_POINTS, &CPickFilter::m_Points},
    {IDC_SEGMENTS, PICK_SEGMENTS, &CPickFilter::m_Segments},
    {IDC_ARCS, PICK_ARCS, &CPickFilter::m_Arcs},
    {IDC_SPLINES, PICK_SPLINES, &CPickFilter::m_Splines},
    {IDC_DIMENSIONS_TEXTS, PICK_DIMENSIONS, &CPickFilter::m_DimensionsTexts},
    {IDC_CONTOURS, PICK_WHOLE_CONTOURS, &CPickFilter::m_Contours},
    {IDC_PICTURES, PICK_PICTURES, &CPickFilter::m_Pictures},
    {IDC_MACHININGS, PICK_MACHININGS, &CPickFilter::m_Machinings},
};

CPickFilter::CPickFilter(CWnd* parent) : CDialog(IDD, parent) {}

// The contours' box stands for two kinds, so either bit enables it; every other box tests its own
// bit.
bool CPickFilter::IsAllowed(DWORD kindBit) const
{
    if (kindBit == PICK_WHOLE_CONTOURS)
        return (m_AllowedKinds & (PICK_WHOLE_CONTOURS | PICK_CONTOUR_ELEMENTS)) != 0;
    return (m_AllowedKinds & kindBit) != 0;
}

void CPickFilter::BuildTemplate(CDialogTemplate& t)
{
    t.Caption("Filtres de sélection").Font("MS Sans Serif", 8);
    t.Row();
    for (const Box& b : kBoxes)
        t.Check(b.id, "");
    t.Row().Button(IDC_ALL, "", BS_PUSHBUTTON | WS_TABSTOP, 34).Button(IDC_NONE, "", BS_PUSHBUTTON | WS_TABSTOP, 34)
        .Button(IDC_INVERT, "", BS_PUSHBUTTON | WS_TABSTOP, 34).Stretch().DefButton(IDOK, "", 34)
        .Button(IDCANCEL, "", BS_PUSHBUTTON | WS_TABSTOP, 34);
}

// UpdateData(TRUE) copies the boxes into the members and UpdateData(FALSE) the members into the
// boxes, both through the table's member pointers.
void CPickFilter::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    for (const Box& b : kBoxes)
        DDX_Check(pDX, static_cast<int>(b.id), this->*b.value);
}

BOOL CPickFilter::OnInitDialog()
{
    CDialog::OnInitDialog();
    RegisterPickFilterIcons();
    static const struct { UINT control, icon; } icons[] = {
        {IDC_POINTS, ICON_POINTS}, {IDC_SEGMENTS, ICON_SEGMENTS}, {IDC_ARCS, ICON_ARCS},
        {IDC_SPLINES, ICON_SPLINES}, {IDC_DIMENSIONS_TEXTS, ICON_DIMENSIONS}, {IDC_CONTOURS, ICON_CONTOURS},
        {IDC_PICTURES, ICON_PICTURES}, {IDC_MACHININGS, ICON_MACHININGS}, {IDC_ALL, ICON_ALL},
        {IDC_NONE, ICON_NONE}, {IDC_INVERT, ICON_INVERT}, {IDOK, ICON_OK}, {IDCANCEL, ICON_CANCEL}};
    for (const auto& i : icons)
        if (CWnd* w = GetDlgItem(static_cast<int>(i.control)))
            w->SendMessage(BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(LoadIconResource(i.icon)));
    for (const Box& b : kBoxes) {
        if (IsAllowed(b.kind))
            continue;
        if (CWnd* w = GetDlgItem(static_cast<int>(b.id)))
            w->EnableWindow(FALSE);
        // A ruled-out kind is cleared as well as greyed, so code that reads the member sees it as
        // off.
        this->*b.value = 0;
    }
    UpdateData(FALSE);
    // The window is shown by the modal loop that follows.
    PostMessage(WM_SHOWWINDOW, TRUE, 0);
    return TRUE;
}

void CPickFilter::RegisterHandlers(CHandlerTable& table)
{
    CDialog::RegisterHandlers(table);
    table.OnMessage(WM_SHOWWINDOW, [this](WPARAM, LPARAM) {
        Default();
        OnShowWindow();
        return LRESULT(0);
    });
    table.OnCommand(IDC_ALL, [this] { OnAll(); });
    table.OnCommand(IDC_NONE, [this] { OnNone(); });
    table.OnCommand(IDC_INVERT, [this] { OnInvert(); });
}

void CPickFilter::OnShowWindow()
{
    // Return or a click confirms at once (where the system lets the pointer be moved).
    if (CWnd* ok = GetDlgItem(IDOK)) {
        CRect r;
        // GetWindowRect and SetCursorPos both use screen coordinates, so nothing is converted.
        ok->GetWindowRect(&r);
        SetCursorPos(r.CenterPoint().x, r.CenterPoint().y);
    }
}

void CPickFilter::OnAll()
{
    UpdateData(TRUE);
    for (const Box& b : kBoxes)
        if (IsAllowed(b.kind))
            this->*b.value = 1;
    UpdateData(FALSE);
}

// Needs no IsAllowed test, since 0 is valid for a greyed box too.
void CPickFilter::OnNone()
{
    UpdateData(TRUE);
    for (const Box& b : kBoxes)
        this->*b.value = 0;
    UpdateData(FALSE);
}

void CPickFilter::OnInvert()
{
    // The members lag behind the boxes until this read. If a box was just ticked, its member may
    // still be 0, and inverting that would leave the box ticked.
    UpdateData(TRUE);
    for (const Box& b : kBoxes) {
        int& v = this->*b.value;
        v = v ? 0 : (IsAllowed(b.kind) ? 1 : 0);
    }
    UpdateData(FALSE);
}

CPickFilter& PickFilter()
{
    // Built at the first call, with no parent window; callers must keep the reference, as a copy
    // would not share the ticks.
    static CPickFilter filter;
    return filter;
}
