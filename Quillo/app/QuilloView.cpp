/*
 * Shows the sketch and turns window input into calls on the drawing tools. Mouse positions are
 * converted to pixels from the view's centre with y upwards, then handed to the hooks in
 * sketchTools; zoom and pan change only viewScale and the view origin. OnDraw serves the screen,
 * the printer and the preview picture alike: the last two put their own size and scale into the
 * shared view globals, draw, and restore them. Those globals must therefore be valid before any
 * drawing and put back after it.
 */
#include "Quillo/app/QuilloView.h"

#include "Quillo/app/MainFrame.h"
#include "Quillo/app/QuilloDoc.h"
#include "Quillo/app/SketchDC.h"
#include "Quillo/app/SketcherConfig.h"
#include "Quillo/app/draw_constraint.h"
#include "Quillo/app/draw_sketch.h"
#include "Quillo/app/status_texts.h"
#include "Quillo/constraint.h"
#include "Quillo/curve.h"
#include "Quillo/sketch.h"
#include "Quillo/view.h"

#include "base/CFile.h"
#include "controls/OffscreenDC.h"
#include "ui/DC.h"
#include "ui/GdiObjects.h"
#include "ui/ImageEncoders.h"
#include "ui/ImageIO.h"
#include "ui/Menu.h"
#include "ui/WinApp.h"

#include <algorithm>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstring>

// Each hook may be empty, so the handlers test it before the call.
SketchToolHooks sketchTools;
int lastMouseX = 0, lastMouseY = 0;
int panStartX = 0, panStartY = 0;
double panOriginX = 0, panOriginY = 0;

namespace {
// Keys of the keypad's last digit and of the main keyboard's minus and period.
constexpr UINT VK_NUMPAD9 = 0x69;
constexpr UINT VK_OEM_MINUS = 0xBD;
constexpr UINT VK_OEM_PERIOD = 0xBE;
// Eight buffers used in turn: a returned text stays valid through the next seven calls of
// FormatLength, so several lengths can go into one message.
char g_lengthRing[8][20];
int g_lengthIndex = 0;
// The view created last, used when the frame has no active view.
CQuilloView* g_view = nullptr;
}  // namespace

// Formats value * factor / 1000 without needless zeros. With factor 1 and two decimals, 12500
// gives "12.5", 100000 gives "100" and 500 gives ".5". Extra decimals are cut, not rounded: 1239
// gives "1.23". A decimals of -2 means 2; other negative values keep all the digits that are
// there.
const char* FormatLength(double value, double factor, int decimals)
{
    g_lengthIndex = (g_lengthIndex + 1) % 8;
    char* out = g_lengthRing[g_lengthIndex];
    double v = value * factor / 1000.0;
    if (decimals == -2)
        decimals = 2;
    // Eight decimals, half away from zero; a magnitude without a fixed form reads as it stands.
    const double r = v < 0 ? -std::floor(-v * 1e8 + 0.5) / 1e8 : std::floor(v * 1e8 + 0.5) / 1e8;
    // "%.10f" in the C locale whatever the process's, cut to 19 characters.
    char wide[400];
    // The largest double has 309 digits before the point; with a sign, the point and ten decimals
    // that makes 321 characters, which fit in wide. For a huge v the scaling by 1e8 overflows, and
    // v itself is then printed.
    const auto res = std::to_chars(wide, wide + sizeof wide - 1, std::isfinite(r) ? r : v, std::chars_format::fixed, 10);
    *(res.ec == std::errc() ? res.ptr : wide) = 0;
    std::snprintf(out, 20, "%.19s", wide);
    // Leading blanks and zeros.
    size_t skip = 0;
    // Only a positive number loses its leading zero: in "-0.5" the minus sign stops the loop.
    while (out[skip] == ' ' || out[skip] == '0')
        ++skip;
    if (skip)
        std::memmove(out, out + skip, std::strlen(out + skip) + 1);
    char* dot = std::strchr(out, '.');
    // From 19 whole digits on, the cut has removed the point. Returning here keeps the zeros that
    // belong to the whole number from being stripped below.
    if (!dot)
        return out;
    if (decimals >= 0 && static_cast<int>(std::strlen(dot + 1)) > decimals)
        dot[1 + decimals] = 0;
    size_t n = std::strlen(out);
    // The point ends this loop, so "100.00" becomes "100." and then "100", never "1".
    while (n > 0 && out[n - 1] == '0')
        out[--n] = 0;
    if (n > 0 && out + n - 1 == dot)
        out[--n] = 0;
    // Nothing left (zero, or less than the kept decimals): the length reads 0.
    if (n == 0 || std::strcmp(out, "-") == 0 || std::strcmp(out, "-0") == 0)
        std::snprintf(out, 20, "0");
    return out;
}

CQuilloView::CQuilloView()
{
    g_view = this;
}

CQuilloView::~CQuilloView()
{
    if (g_view == this)
        g_view = nullptr;
    // The drawing state also points to the entry box, a member of this view, so both pointers must
    // go with it.
    if (sketchDC.view == this) {
        sketchDC.view = nullptr;
        sketchDC.entryBox = nullptr;
    }
}

CQuilloDoc* CQuilloView::GetSketchDoc() const
{
    return dynamic_cast<CQuilloDoc*>(GetDocument());
}

CQuilloView* ActiveSketchView()
{
    if (auto* frame = dynamic_cast<CFrameWnd*>(AfxGetMainWnd()))
        if (frame->GetActiveDocument())
            if (auto* v = dynamic_cast<CQuilloView*>(frame->GetActiveView()))
                return v;
    return nullptr;
}

CQuilloView* CurrentSketchView()
{
    if (CQuilloView* v = ActiveSketchView())
        return v;
    return g_view;
}

int AreConstraintsShown()
{
    if (CQuilloView* v = ActiveSketchView())
        return v->showConstraints;
    // With no view at all, constraints count as shown.
    return g_view ? g_view->showConstraints : 1;
}

int AreConstructionsShown()
{
    if (CQuilloView* v = ActiveSketchView())
        return v->showConstructions;
    return g_view ? g_view->showConstructions : 1;
}

// Pixels from the centre, y upwards: in an 800 by 600 client area the point (500, 200) gives (100,
// 100). The inverse step to model units also needs viewScale and the origin.
void CQuilloView::ClientToCentred(CPoint p, int* cx, int* cy)
{
    *cx = p.x - viewClientWidth / 2;
    *cy = viewClientHeight / 2 - p.y;
}

void CQuilloView::OnInitialUpdate()
{
    if (GetDocument())
        CView::OnInitialUpdate();
}

void CQuilloView::OnDraw(CDC* dc)
{
    // A paint that arrives while one is running is dropped, since both would share sketchDC.
    // WriteScreenCopy lowers this flag for its own drawing.
    if (m_painting || !dc)
        return;
    m_painting = true;
    COLORREF top, bottom;
    SketchBackgroundColours(&top, &bottom);
    const CRect rect(0, 0, viewClientWidth, viewClientHeight);
    {
        CMemDC mem(dc, &rect, top, bottom);
        CDC* surface = &mem;
        surface->SetBkMode(TRANSPARENT);
        // The previous device context is put back afterwards, so a picture drawn in the middle of
        // another paint does not leave that paint with a dead surface. The block also ends the
        // life of mem before m_painting is cleared.
        CDC* before = sketchDC.dc;
        sketchDC.dc = surface;
        sketchDC.printing = dc->IsPrinting() != FALSE;
        SketchCreateDrawResources();
        DrawSketch(this);
        sketchDC.dc = before;
        sketchDC.printing = false;
    }
    m_painting = false;
}

void CQuilloView::FitToSketch()
{
    SketchRebuildParams();
    SketchBuildCurves(-1.0);
    // The limits start inverted, so the first point sets all four. If nothing widens them, xmax -
    // xmin stays negative and the fixed scale below is chosen.
    double xmin = 1e40, ymin = 1e40, xmax = -1e40, ymax = -1e40;
    auto widen = [&](double x, double y) {
        xmin = std::fmin(xmin, x);
        xmax = std::fmax(xmax, x);
        ymin = std::fmin(ymin, y);
        ymax = std::fmax(ymax, y);
    };
    for (int i = 0; i < SK->edgeCount; ++i) {
        widen(SK->edges[i].x0, SK->edges[i].y0);
        widen(SK->edges[i].x1, SK->edges[i].y1);
    }
    for (int i = 0; i < SK->pointIdCount; ++i) {
        double x, y;
        SketchGetPoint(SK->pointIds[i], &x, &y);
        widen(x, y);
    }
    for (int i = 0; i < SK->constraintCount; ++i) {
        const SketchConstraint& c = SK->constraints[i];
        if (!ConstraintHasValue(c))
            continue;
        // A result of 1e39 or more leaves the constraint out of the limits.
        double x = 0, y = 0;
        if (DrawConstraint(2, c, &x, &y) < 1e39)
            widen(x, y);
    }
    // A span under 1000 in either direction, as for a single horizontal line, would give a huge
    // scale or a division by zero, so a fixed scale is used. Otherwise the tighter direction
    // decides: 100000 by 10000 in an 800 by 600 view gives min(0.008, 0.06) * 0.85 = 0.0068, so
    // the sketch is 680 pixels wide.
    if (xmax - xmin < 1000 || ymax - ymin < 1000) {
        viewScale = 72.0 / 25400.0;
        viewOriginX = viewOriginY = 0;
    } else {
        viewScale = 0.85 * std::fmin(viewClientWidth / (xmax - xmin), viewClientHeight / (ymax - ymin));
        viewOriginX = (xmin + xmax) / 2;
        viewOriginY = (ymin + ymax) / 2;
    }
    InvalidateSketchView();
    if (m_hWnd)
        Invalidate(TRUE);
}

void CQuilloView::ZoomBy(double factor)
{
    viewScale *= factor;
    Invalidate(TRUE);
}

BOOL CQuilloView::WheelZoom(short delta, CPoint screenPoint)
{
    // While a value is being typed, the wheel is taken as handled but does nothing, so the view
    // cannot move under the box.
    if (IsTextEntryBoxShown())
        return TRUE;
    CRect r(0, 0, viewClientWidth, viewClientHeight);
    ClientToScreen(&r);
    if (screenPoint.x < r.left || screenPoint.x > r.right || screenPoint.y < r.top || screenPoint.y > r.bottom)
        return FALSE;
    CPoint p = screenPoint;
    ScreenToClient(&p);
    int cx, cy;
    ClientToCentred(p, &cx, &cy);
    // The model point under the cursor is taken before and after the scale changes, and the origin
    // is moved back by the difference. That point stays under the cursor, so the zoom is centred
    // on it.
    const double m0x = ToModelX(cx), m0y = ToModelY(cy);
    if (delta <= 0)
        viewScale /= 1.3;
    else
        viewScale *= 1.3;
    const double m1x = ToModelX(cx), m1y = ToModelY(cy);
    viewOriginX -= m1x - m0x;
    viewOriginY -= m1y - m0y;
    Invalidate(TRUE);
    return TRUE;
}

namespace {
void CheckMenuItem(UINT id, bool checked)
{
    if (auto* frame = dynamic_cast<CFrameWnd*>(AfxGetMainWnd()))
        if (CMenu* menu = frame->GetMenu())
            menu->CheckMenuItem(id, MF_BYCOMMAND | (checked ? MF_CHECKED : MF_UNCHECKED));
}
}  // namespace

void CQuilloView::ToggleConstraints()
{
    showConstraints = !showConstraints;
    CheckMenuItem(ID_VIEW_CONSTRAINTS, showConstraints != 0);
    // The frame copies its own check state from the menu, so the menu item must be updated first.
    if (auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd()))
        frame->UpdateCheckFromMenu();
    Invalidate(TRUE);
}

void CQuilloView::ToggleConstructions()
{
    showConstructions = !showConstructions;
    CheckMenuItem(ID_VIEW_CONSTRUCTIONS, showConstructions != 0);
    if (auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd()))
        frame->UpdateCheckFromMenu();
    Invalidate(TRUE);
}

void CQuilloView::RedrawNow()
{
    if (!m_hWnd)
        return;
    Invalidate(TRUE);
    UpdateWindow();
}

void CQuilloView::RouteKey(UINT k, bool ctrl)
{
    // Digits, minus, point and the editing keys belong to the entry box while it is shown. Others,
    // such as Enter or Escape, still reach the code below.
    if (IsTextEntryBoxShown()) {
        const bool digit = (k >= '0' && k <= '9') || (k >= VK_NUMPAD0 && k <= VK_NUMPAD9);
        if (digit || k == VK_SUBTRACT || k == VK_OEM_MINUS || k == VK_DECIMAL || k == VK_OEM_PERIOD || k == VK_LEFT ||
            k == VK_RIGHT || k == VK_HOME || k == VK_END || k == VK_DELETE || k == VK_BACK)
            return;
    }
    int key = static_cast<int>(k);
    // Ctrl with a letter becomes its control code: Ctrl+A gives 1, Ctrl+Z gives 26. Some equal a
    // plain key's code, as Ctrl+H and Backspace are both 8.
    if (ctrl && k >= 'A' && k <= 'Z')
        key = static_cast<int>(k) - 64;
    if (key == VK_ESCAPE) {
        if (sketchTools.dropTool)
            sketchTools.dropTool();
        // Posted, not sent, so the deselection runs after this key has been handled. The tool is
        // dropped first.
        if (CWnd* main = AfxGetMainWnd())
            main->PostMessage(WM_COMMAND, ID_DESELECT_ALL);
        return;
    }
    if (sketchTools.key)
        sketchTools.key(key);
}

BOOL CQuilloView::OnPreparePrinting(CPrintInfo* info)
{
    info->m_rectDraw.SetRect(0, 0, viewClientWidth, viewClientHeight);
    info->m_nNumPreviewPages = 1;
    return TRUE;
}

void CQuilloView::OnBeginPrinting(CDC*, CPrintInfo* info)
{
    m_savedWidth = viewClientWidth;
    m_savedHeight = viewClientHeight;
    const int pageW = info->m_rectDraw.Width(), pageH = info->m_rectDraw.Height();
    // The width alone sets the ratio: a page 4000 wide for a view 800 wide gives 5, so the scale
    // is multiplied by 5 and the font height becomes 70. A view without width counts as ratio 1.
    const double ratio = m_savedWidth > 0 ? static_cast<double>(pageW) / m_savedWidth : 1.0;
    m_savedScale = viewScale;
    // One print font a job, freed by the next job's start and at the end of the job.
    delete sketchDC.res.printFont;
    sketchDC.res.printFont = new CFont;
    sketchDC.res.printFont->CreateFont(static_cast<int>(ratio * 14), 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0,
                                       "Lucida Console");
    viewScale *= ratio;
    viewClientWidth = pageW;
    viewClientHeight = pageH;
}

void CQuilloView::OnPrint(CDC* dc, CPrintInfo*)
{
    OnDraw(dc);
}

void CQuilloView::OnEndPrinting(CDC*, CPrintInfo*)
{
    // These values were saved in OnBeginPrinting; without them the screen view would keep the
    // page's size and scale.
    viewClientWidth = m_savedWidth;
    viewClientHeight = m_savedHeight;
    viewScale = m_savedScale;
    delete sketchDC.res.printFont;
    sketchDC.res.printFont = nullptr;
}

bool CQuilloView::WriteScreenCopy(std::string* stream, const char* colourName, const char* folder, int W, int H)
{
    const double savedScale = viewScale;
    const int w = viewClientWidth, h = viewClientHeight;
    if (w * h != 0) {
        // The side that changes more sets the scale. For a 1000 by 600 view drawn at 255 by 255,
        // the width changes by 745 and the height by 345, so the ratio is 0.255 and the height
        // takes 153 pixels. An empty view is left out, as it would divide by zero.
        const double ratio = std::abs(W - w) > std::abs(H - h) ? static_cast<double>(W) / w : static_cast<double>(H) / h;
        if (ratio > 0)
            viewScale *= ratio;
        viewClientWidth = W;
        viewClientHeight = H;
    }
    CDC mem;
    mem.CreateCompatibleDC(nullptr);
    CBitmap bitmap;
    bitmap.CreateBitmap(W, H, 1, 32, nullptr);
    CBitmap* old = mem.SelectObject(&bitmap);
    const int sc = showConstraints, sn = showConstructions;
    // The picture shows neither constraints nor constructions. The flags are set directly, so the
    // menu checks do not change.
    showConstraints = showConstructions = 0;
    const bool savedPainting = m_painting;
    m_painting = false;
    OnDraw(&mem);
    m_painting = savedPainting;
    showConstraints = sc;
    showConstructions = sn;
    // A bitmap must be out of its device context before it is used elsewhere or deleted.
    mem.SelectObject(old);
    // The view's state is restored before the first return below, so a failed encoding cannot
    // leave the window with the picture's scale.
    viewScale = savedScale;
    viewClientWidth = w;
    viewClientHeight = h;
    CLSID png;
    if (GetEncoderClsid("image/png", png) < 0)
        return false;
    if (stream) {
        CMemFile file;
        if (!SaveBitmapPng(&bitmap, file))
            return false;
        stream->resize(static_cast<size_t>(file.GetLength()));
        // Saving left the position at the end of the memory file, so it goes back to the start
        // before the read.
        file.Seek(0, CFile::begin);
        if (!stream->empty())
            file.Read(stream->data(), static_cast<UINT>(stream->size()));
        return true;
    }
    CString path;
    // The colour name chooses only the file name; the picture is the same.
    path.Format(std::strcmp(colourName ? colourName : "", "blue") == 0 ? "%s/screen_copy_blue.png"
                                                                        : "%s/screen_copy_white.png",
                folder ? folder : "");
    return SaveBitmapWithEncoder(&bitmap, path, png) != FALSE;
}

void CQuilloView::RegisterHandlers(CHandlerTable& table)
{
    CView::RegisterHandlers(table);
    table.OnMessage(WM_CREATE, [this](WPARAM, LPARAM) -> LRESULT {
        // The default handling comes first, then the drawing resources, because the entry box
        // takes its font from them. The box is published in sketchDC only if it was created.
        Default();
        sketchDC.view = this;
        SketchCreateDrawResources();
        if (m_entryBox.CreateEx(WS_EX_CLIENTEDGE, "EDIT", "",
                                WS_CHILD | WS_CLIPSIBLINGS | WS_TABSTOP | ES_AUTOHSCROLL, CRect(50, 50, 150, 71), this,
                                1)) {
            m_entryBox.SetFont(sketchDC.res.valueFont, FALSE);
            sketchDC.entryBox = &m_entryBox;
        }
        CRect r;
        GetClientRect(&r);
        viewClientWidth = r.Width();
        viewClientHeight = r.Height();
        return 0;
    });
    table.OnSize([this](UINT, int cx, int cy) {
        viewClientWidth = cx;
        viewClientHeight = cy;
        // The information pane (the frame's, child 2) in the lower left corner.
        if (CWnd* info = GetDlgItem(2))
            info->MoveWindow(4, std::max(4, cy - 4 - 120), 230, 120);
        Invalidate(FALSE);
    });
    // No separate erase: OnDraw paints the background off-screen together with the sketch, which
    // avoids flicker.
    table.OnMessage(WM_ERASEBKGND, [](WPARAM, LPARAM) -> LRESULT { return 0; });
    table.OnMouse(WM_LBUTTONDOWN, [](UINT, CPoint p) {
        ClientToCentred(p, &pressX, &pressY);
        if (sketchTools.buttonDown)
            sketchTools.buttonDown(pressX, pressY);
    });
    table.OnMouse(WM_LBUTTONUP, [](UINT, CPoint p) {
        int cx, cy;
        ClientToCentred(p, &cx, &cy);
        if (sketchTools.buttonUp)
            sketchTools.buttonUp(cx, cy);
    });
    table.OnMouse(WM_LBUTTONDBLCLK, [](UINT, CPoint p) {
        int cx, cy;
        ClientToCentred(p, &cx, &cy);
        if (sketchTools.doubleClick)
            sketchTools.doubleClick(cx, cy);
    });
    table.OnMouse(WM_RBUTTONDOWN, [](UINT, CPoint p) {
        if (IsTextEntryBoxShown())
            return;
        int cx, cy;
        ClientToCentred(p, &cx, &cy);
        // The origin and cursor at the press are kept as the fixed base for the pan in the
        // mouse-move handler.
        panOriginX = viewOriginX;
        panOriginY = viewOriginY;
        panStartX = cx;
        panStartY = cy;
        if (sketchTools.rightButton)
            sketchTools.rightButton(cx, cy);
    });
    table.OnMouse(WM_RBUTTONDBLCLK, [](UINT, CPoint) {});
    table.OnMouse(WM_MBUTTONDOWN, [this](UINT flags, CPoint p) {
        // A real middle press gives its position; the validation that a command posts (no
        // button flag) keeps the last press, so that a new dimension's label sits where the
        // user clicked rather than at the view's corner.
        if (flags & MK_MBUTTON)
            ClientToCentred(p, &pressX, &pressY);
        if (sketchTools.validate)
            sketchTools.validate(pendingCommand);
    });
    table.OnMouse(WM_MOUSEMOVE, [this](UINT flags, CPoint p) {
        if (IsTextEntryBoxShown() || !GetDocument())
            return;
        int cx, cy;
        ClientToCentred(p, &cx, &cy);
        if (flags & MK_RBUTTON) {
            // Each move is measured from the press, so rounding does not add up. A drag 50 pixels
            // to the right at scale 0.5 lowers the origin by 100, and the sketch follows the
            // cursor.
            viewOriginX = (panStartX - cx) / viewScale + panOriginX;
            viewOriginY = (panStartY - cy) / viewScale + panOriginY;
            Invalidate(TRUE);
            return;
        }
        // The tool sees the new position while lastMouseX and lastMouseY still hold the previous
        // one; the status bar is updated after both are set.
        if (sketchTools.mouseMove)
            sketchTools.mouseMove(cx, cy, (flags & MK_LBUTTON) != 0);
        lastMouseX = cx;
        lastMouseY = cy;
        UpdateStatusBar();
    });
    table.OnMouseWheel([this](UINT, short delta, CPoint screen) {
        WheelZoom(delta, screen);
        return TRUE;
    });
    // GetKeyState is negative while the key is held down.
    table.OnKey(WM_KEYDOWN, [this](UINT ch, UINT, UINT) { RouteKey(ch, GetKeyState(VK_CONTROL) < 0); });
    table.OnCommand(ID_VIEW_ZOOM_IN, [this] { ZoomBy(1.2); });
    // The exact inverse of the zoom-in step, so one of each returns to the same scale, apart from
    // rounding.
    table.OnCommand(ID_VIEW_ZOOM_OUT, [this] { ZoomBy(1.0 / 1.2); });
    table.OnCommand(ID_VIEW_FIT, [this] { FitToSketch(); });
    table.OnCommand(ID_VIEW_CONSTRAINTS, [this] { ToggleConstraints(); });
    table.OnCommand(ID_VIEW_CONSTRUCTIONS, [this] { ToggleConstructions(); });
    table.OnCommand(ID_VIEW_REPAINT, [this] { Invalidate(TRUE); });
    table.OnCommand(ID_FILE_PRINT, [this] { PrintPages(nullptr); });
    table.OnCommand(ID_FILE_PRINT_DIRECT, [this] { PrintPages(nullptr); });
    table.OnCommand(ID_FILE_PRINT_PREVIEW, [this] { PrintPages(nullptr); });
}
