/*
 * Fits one operation into a preview control and turns mouse and window messages into changes of
 * its view. MivoDrawControl registers the handlers, which call virtual methods, so the variant
 * decides how to draw, resize and react to the mouse. In CGDIControl the view matrix has Y upwards
 * and its origin at the middle of the control; ScreenMatrix converts it to client pixels at each
 * drawing. That conversion relies on clientRect, which InitSurface or a resize must have set.
 */
#include "frame/DrawControl.h"

#include "geometry/Vector.h"
#include "operations/OneUsinage.h"
#include "ui/DC.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

constexpr double kPi = 3.14159265358979323846;

} // namespace

CRect MivoDrawControl::NormalisedClient() const
{
    CRect r;
    GetClientRect(&r);
    r.NormalizeRect();
    return r;
}

void MivoDrawControl::SetModel(COneUsinage* m)
{
    model = m;
    angleX = angleY = 0;
    FitModel();
    if (m_hWnd && IsWindowVisible())
        Invalidate(TRUE);
}

void MivoDrawControl::FitModel()
{
    if (!model)
        return;
    const CRect r = NormalisedClient();
    CVector lo, hi;
    model->ComputeBox(&lo, &hi, nullptr);
    // The added 1 keeps the extent from being zero for a flat or point-like box: with both limits
    // at 5 the range is 5 to 6.
    int xmin = static_cast<int>(std::trunc(lo.x)), xmax = static_cast<int>(std::trunc(hi.x)) + 1;
    int ymin = static_cast<int>(std::trunc(lo.y)), ymax = static_cast<int>(std::trunc(hi.y)) + 1;
    if (xmin > xmax)
        std::swap(xmin, xmax);
    if (ymin > ymax)
        std::swap(ymin, ymax);
    const double ex = xmax - xmin, ey = ymax - ymin;
    const double w = r.Width() - 40.0, h = r.Height() - 40.0;
    double z = 1;
    // The smaller of the two ratios wins, so that the whole box fits: 400 by 300 pixels leave 360
    // by 260, and extents of 100 by 50 give 3.6 rather than 5.2.
    if (!IsEqual(ex, 0))
        z = w / ex;
    if (!IsEqual(ey, 0) && h / ey < z)
        z = h / ey;
    view.SetIdentity();
    // The middle of the box goes to the origin before the scaling, so it stays at the centre of
    // the control at whatever scale is found.
    view.SetTranslation(-(lo.x + hi.x) / 2, -(lo.y + hi.y) / 2, 0);
    view.Scale(z);
    zoom = z;
}

BOOL MivoDrawControl::OnMouseWheel(UINT, short delta, CPoint)
{
    // The step is a share of the current zoom: one notch of 120 at zoom 2 adds 0.24.
    AddZoom(RoundTo(0.001 * delta * zoom, 6));
    return TRUE;
}

void MivoDrawControl::AddZoom(double step)
{
    zoom = std::max(zoom + step, kMinZoom);
}

void MivoDrawControl::RegisterHandlers(CHandlerTable& table)
{
    CStatic::RegisterHandlers(table);
    table.OnPaint([this] { DrawView(); });
    table.OnMessage(WM_SIZE, [this](WPARAM type, LPARAM size) {
        Resize(static_cast<UINT>(type), LOWORD(size), HIWORD(size));
        return LRESULT(0);
    });
    table.OnMouse(WM_MOUSEMOVE, [this](UINT flags, CPoint p) { MouseMoved(flags, p); });
    table.OnMessage(WM_DESTROY, [this](WPARAM, LPARAM) {
        // Runs before the default handling, while the window handle still exists for a variant
        // that needs it.
        ReleaseSurface();
        return Default();
    });
    table.OnMessage(WM_ERASEBKGND, [this](WPARAM dc, LPARAM) {
        return static_cast<LRESULT>(EraseBackground(CDC::FromHandle(reinterpret_cast<HDC>(dc))));
    });
    table.OnMessage(WM_MOUSEWHEEL, [this](WPARAM w, LPARAM l) {
        // The casts to short keep the sign: the pointer can have negative screen coordinates with
        // several monitors, and the delta is negative when the wheel turns backwards.
        const CPoint p(static_cast<short>(LOWORD(l)), static_cast<short>(HIWORD(l)));
        return static_cast<LRESULT>(OnMouseWheel(LOWORD(w), static_cast<short>(HIWORD(w)), p));
    });
}

// ---------------------------------------------------------------------------------------------

void CGDIControl::InitSurface()
{
    clientRect = NormalisedClient();
    DrawView();
}

CMatrix44 CGDIControl::ScreenMatrix() const
{
    CMatrix44 screen = view;
    // Column 1 produces the Y result, and client Y grows downwards. The flip comes before the
    // centre is added, otherwise the centre would be negated too. In a 200 by 100 client area the
    // view's origin lands on (100, 50).
    for (int row = 0; row < 4; ++row)
        screen(row, 1) = -screen(row, 1);
    screen(3, 0) += clientRect.Width() / 2.0;
    screen(3, 1) += clientRect.Height() / 2.0;
    return screen;
}

void CGDIControl::DrawView()
{
    if (!model) {
        // Drawing uses GetDC, which does not clear the update region as BeginPaint would. Without
        // ValidateRect on both paths Windows would keep sending WM_PAINT.
        ValidateRect(nullptr);
        return;
    }
    CMatrix44 screen = ScreenMatrix();
    CDC* dc = GetDC();
    if (dc) {
        model->Draw(drawState, dc, &screen, 0);
        ReleaseDC(dc);
    }
    ValidateRect(nullptr);
}

void CGDIControl::Resize(UINT, int, int)
{
    Default();
    clientRect = NormalisedClient();
}

void CGDIControl::MouseMoved(UINT flags, CPoint point)
{
    const int dx = static_cast<int>(point.x - previousX);
    const int dy = static_cast<int>(point.y - previousY);
    // The position is stored on moves without a button too, so a drag starts from the last known
    // point and does not jump.
    previousX = static_cast<float>(point.x);
    previousY = static_cast<float>(point.y);
    const CRect& r = clientRect;
    if (flags & MK_LBUTTON) {
        // A drag across the full width is half a turn; 50 pixels of 200 give an eighth of a turn.
        // An empty client area gives 0 instead of a division by zero.
        const double dA = r.left != r.right ? RoundTo(static_cast<double>(dx) / (r.left - r.right) * kPi, 6) : 0;
        const double dB = r.bottom != r.top ? RoundTo(static_cast<double>(dy) / (r.bottom - r.top) * kPi, 6) : 0;
        if (!IsEqual(dA, 0) || !IsEqual(dB, 0)) {
            CVector c(r.Width() / 2.0, r.Height() / 2.0, 0);
            TransformPoint(c, view, c);
            TransformPoint(c, view, c);
            // The translations before and after make the rotations turn about c instead of the
            // origin. Horizontal movement turns about axis 1, vertical movement about axis 0.
            view.AddTranslation(-c.x, -c.y, -c.z);
            view.Rotate(1, dA);
            view.Rotate(0, -dB);
            view.AddTranslation(c.x, c.y, c.z);
        }
    } else if (flags & MK_MBUTTON) {
        if (r.bottom != r.top)
            AddZoom(RoundTo(static_cast<double>(dy) / (r.bottom - r.top) * zoom, 6));
    } else if (flags & MK_RBUTTON) {
        // The vertical step is negated because the view's Y points up; ScreenMatrix flips it back,
        // so the picture follows the pointer.
        view.AddTranslation(dx, -dy, 0);
    }
    Invalidate(TRUE);
    Default();
}
