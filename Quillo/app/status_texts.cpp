/*
 * Composes the texts of the three status panes and of the information pane, and keeps the last
 * text of each so that it can be read back without a frame window. DescribeSelection counts the
 * selected items with Summarise, chooses one description by those counts, builds it in a single
 * fixed buffer through Append and hands it to SetInfoPaneText. The describing functions share that
 * buffer, which must start out as an empty string, because Append writes after the text already
 * there. The host object at the end carries the solver's reports to the same panes and windows.
 */
#include "Quillo/app/status_texts.h"

#include "Quillo/app/MainFrame.h"
#include "Quillo/app/QuilloView.h"
#include "Quillo/app/SketchDC.h"
#include "Quillo/app/selection.h"
#include "Quillo/util.h"
#include "Quillo/view.h"

#include "ui/WinApp.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

std::string g_panes[3];
std::string g_info;

// Null when there is no main window or when it is of another class, since dynamic_cast gives null
// in both cases; callers therefore test the result each time instead of keeping it.
CMainFrame* Frame()
{
    return dynamic_cast<CMainFrame*>(AfxGetMainWnd());
}

// The text is stored before the frame is looked up, so StatusPaneText agrees with the last call
// even without a window. The index is used unchecked: pass 0, 1 or 2.
void SetPane(int pane, const std::string& text)
{
    g_panes[pane] = text;
    if (CMainFrame* f = Frame())
        f->SetStatusPaneDirect(pane, text.c_str());
}

// Appends printf-style, the whole text kept within INFO_TEXT_SIZE - 1 characters.
void Append(char* buffer, const char* format, ...) __attribute__((format(printf, 2, 3)));
void Append(char* buffer, const char* format, ...)
{
    // At most 1023 characters are counted, so the size left for vsnprintf is at least 1. With 1020
    // characters present 4 bytes are left: three more characters and the closing zero. A full
    // buffer takes nothing more and the rest is dropped silently.
    const size_t used = strnlen(buffer, INFO_TEXT_SIZE - 1);
    buffer[used] = 0;
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer + used, INFO_TEXT_SIZE - used, format, args);
    va_end(args);
}

// One Append call may hold several of these results as arguments, eight for an arc, so the strings
// that FormatLength returns must stay valid side by side until that call is done.
const char* L(double v)
{
    return FormatLength(v, 1.0, -2);
}

constexpr double kDegrees = 180.0 / 3.14159265358979323846;

void PointText(hPoint q, char* buffer)
{
    double x, y;
    SketchGetPoint(q, &x, &y);
    // The upper bits of a point's key name the entity that owns it, the low 16 bits its index
    // within that entity.
    const hEntity owner = q >> 16;
    Append(buffer, "point: %s\r\n  at (%s, %s)\r\n  id is %08x\r\n", owner == REFERENCE_ENTITY ? "(ref)" : "", L(x), L(y),
           q);
    if (owner == REFERENCE_ENTITY) {
        Append(buffer, "  the origin");
        return;
    }
    const SketchEntity* e = SketchEntityById(owner);
    if (!e || e->kind != ENTITY_SPLINE)
        return;
    const int c = e->pointCount;
    // A spline has two end points and two control points per segment: 4 points make one segment, 6
    // make two.
    const int s = (c - 2) / 2;
    Append(buffer, "  for cubic spline\r\n    with %d segment%s\r\n", s, s == 1 ? "" : "s");
    // Index 0 and c - 1 are the ends, the rest control points in pairs. With c = 6, points 1 and 2
    // belong to segment 0 and points 3 and 4 to segment 1, so segments are counted from 0.
    const int k = static_cast<int>(q & 0xffff);
    if (k == 0)
        Append(buffer, "  first point on curve\r\n");
    else if (k == c - 1)
        Append(buffer, "  last point on curve\r\n");
    else
        Append(buffer, "  control point for seg %d\r\n", (k - 1) / 2);
}

// The counts by which DescribeSelection chooses its text. straightCount joins construction lines
// with segments, as both can serve as a line; a segment therefore appears in entities as well.
struct Summary {
    std::vector<hPoint> points;
    std::vector<hEntity> entities;
    std::vector<hLine> lines;
    int itemCount = 0;
    int straightCount = 0;
    int otherEntityCount = 0;
    // These point into the global selection, so they are valid only while that vector is
    // unchanged.
    std::vector<const SelectionItem*> straight;   // construction lines and segments in order
};

// An entity whose id is not found counts as an other entity, not as a straight one. Constraints
// raise itemCount only.
Summary Summarise()
{
    Summary s;
    for (const SelectionItem& it : selection) {
        ++s.itemCount;
        if (it.kind == PICK_POINT)
            s.points.push_back(it.pointId);
        else if (it.kind == PICK_LINE) {
            s.lines.push_back(it.lineId);
            ++s.straightCount;
            s.straight.push_back(&it);
        } else if (it.kind == PICK_ENTITY) {
            s.entities.push_back(it.entityId);
            const SketchEntity* e = SketchEntityById(it.entityId);
            if (e && e->kind == ENTITY_SEGMENT) {
                ++s.straightCount;
                s.straight.push_back(&it);
            } else
                ++s.otherEntityCount;
        }
    }
    return s;
}

void LineOf(const SelectionItem& it, double* px, double* py, double* dx, double* dy)
{
    if (it.kind == PICK_LINE)
        LineFromEntity(it.lineId, 0, px, py, dx, dy);
    else
        LineFromEntity(0, it.entityId, px, py, dx, dy);
}

}  // namespace

void SetStatusText(const char* text)
{
    SetPane(1, text ? text : "");
}

// Pane 0 takes at most 119 characters of the prompt, after a blank; a null prompt leaves just the
// blank. The two coordinate texts must not be null.
void ShowStatusTexts(const char* xText, const char* yText, const char* prompt)
{
    char buffer[400];
    std::snprintf(buffer, sizeof buffer, " %s, %s", xText, yText);
    SetPane(2, buffer);
    std::snprintf(buffer, sizeof buffer, " %.119s", prompt ? prompt : "");
    SetPane(0, buffer);
    InvalidateSketchView();
}

void UpdateStatusBar()
{
    char prompt[400];
    // Copied through %s, so a percent sign in the prompt stays plain text.
    std::snprintf(prompt, sizeof prompt, "%s", GetToolPrompt());
    if (CMainFrame* f = Frame())
        f->SetMessageText(prompt);
    const char* x = FormatLength(ToModelX(lastMouseX), 1.0, -2);
    const char* y = FormatLength(ToModelY(lastMouseY), 1.0, -2);
    ShowStatusTexts(x, y, prompt);
}

// The angle is the direction from the first point to the second, from -180 to 180 degrees: (0, 0)
// to (0, 5) reads 90, the same points in reverse -90. The degree sign is written as the single
// byte B0.
void DescribePointPair(char* buffer, double x1, double y1, double x2, double y2, const char* label)
{
    const double dx = x2 - x1, dy = y2 - y1;
    const double d = PointDistance(x1, y1, x2, y2);
    Append(buffer, "   (%s, %s) and\r\n   (%s, %s)\r\n  %s = %s\r\n  direction\r\n     (%s, %s)\r\n  angle = %.2f\xb0\r\n",
           L(x1), L(y1), L(x2), L(y2), label, L(d), L(dx), L(dy), std::atan2(dy, dx) * kDegrees);
}

void DescribeEntity(const SketchEntity& e, char* buffer)
{
    const hEntity id = e.id;
    double x0, y0, x1, y1, x2, y2;
    switch (e.kind) {
    case ENTITY_SEGMENT:
        SketchGetPoint(PointKey(id, 0), &x0, &y0);
        SketchGetPoint(PointKey(id, 1), &x1, &y1);
        Append(buffer, "line segment:\r\n  endpoints\r\n");
        DescribePointPair(buffer, x0, y0, x1, y1, "length");
        break;
    case ENTITY_CIRCLE: {
        SketchGetPoint(PointKey(id, 0), &x0, &y0);
        const double r = SketchGetParam(id << 16);
        Append(buffer, "circle:\r\n  center is\r\n     (%s, %s)\r\n  diameter = %s\r\n  radius = %s\r\n", L(x0), L(y0),
               L(2 * r), L(r));
        break;
    }
    case ENTITY_ARC: {
        SketchGetPoint(PointKey(id, 0), &x0, &y0);
        SketchGetPoint(PointKey(id, 1), &x1, &y1);
        SketchGetPoint(PointKey(id, 2), &x2, &y2);
        // The signed angle at the centre, point 2, from the second end to the first. Ends at 170
        // and -170 degrees differ by 340, which the loops fold to -20, the shorter way round.
        double a = std::atan2(y0 - y2, x0 - x2) - std::atan2(y1 - y2, x1 - x2);
        while (a < -3.14159265358979323846)
            a += 2 * 3.14159265358979323846;
        while (a > 3.14159265358979323846)
            a -= 2 * 3.14159265358979323846;
        Append(buffer,
               "arc of a circle:\r\n  center is\r\n    (%s, %s)\r\n  points\r\n    (%s, %s)\r\n    (%s, %s)\r\n  radius = %s or "
               "%s\r\n  angle = %.2f\xb0\r\n",
               L(x2), L(y2), L(x0), L(y0), L(x1), L(y1), L(PointDistance(x2, y2, x0, y0)),
               L(PointDistance(x2, y2, x1, y1)), a * kDegrees);
        break;
    }
    case ENTITY_SPLINE:
        Append(buffer, "Cubic Spline:\r\n  %d segment%s\r\n", (e.pointCount - 2) / 2, e.pointCount == 4 ? "" : "s");
        break;
    case ENTITY_TEXT: {
        // At most MAX_TEXT characters are read, closing zero or not. The last slash of either kind
        // divides the path: C:\Fonts\a.ttf gives the folder C:\Fonts and the name a.ttf.
        const std::string path(e.fontFile, strnlen(e.fontFile, MAX_TEXT));
        const size_t cut = path.find_last_of("\\/");
        const std::string folder = cut == std::string::npos ? path : path.substr(0, cut);
        const std::string name = cut == std::string::npos ? std::string() : path.substr(cut + 1);
        SketchGetPoint(PointKey(id, 0), &x0, &y0);
        SketchGetPoint(PointKey(id, 1), &x1, &y1);
        Append(buffer, "TTF text:\r\n  use font file\r\n%s\\\r\n%s\r\n\r\n  points\r\n    (%s, %s)\r\n    (%s, %s)\r\n",
               folder.c_str(), name.c_str(), L(x0), L(y0), L(x1), L(y1));
        break;
    }
    case ENTITY_GEOMETRY: {
        const std::string text(e.text, strnlen(e.text, MAX_TEXT));
        const std::string file(e.fontFile, strnlen(e.fontFile, MAX_TEXT));
        Append(buffer, "imported:\r\n  original extent\r\n%s\r\n  file\r\n%s", text.c_str(),
               file.empty() ? "(no file)" : file.c_str());
        break;
    }
    default:
        Append(buffer, "entity");
        break;
    }
}

void DescribeConstraint(const SketchConstraint& c, char* buffer)
{
    // Replaces what the buffer held, whereas DescribeEntity adds to it.
    buffer[0] = 0;
    const char* d = L(c.value);
    switch (c.kind) {
    case CONSTRAINT_PT_PT_DISTANCE: Append(buffer, "point-point distance:\r\n  d = %s\r\n", d); break;
    case CONSTRAINT_POINTS_COINCIDENT: Append(buffer, "points concident:\r\n"); break;
    case CONSTRAINT_PT_LINE_DISTANCE: Append(buffer, "point-line distance:\r\n  d = %s\r\n", d); break;
    case CONSTRAINT_LINE_LINE_DISTANCE: Append(buffer, "line-line distance:\r\n  d = %s\r\n", d); break;
    case CONSTRAINT_POINT_ON_LINE: Append(buffer, "point on line\r\n  (or extension of line\r\n   segment)\r\n"); break;
    case CONSTRAINT_RADIUS: Append(buffer, "diameter\r\n"); break;
    case CONSTRAINT_LINE_LINE_ANGLE: Append(buffer, "angle\r\n"); break;
    case CONSTRAINT_AT_MIDPOINT: Append(buffer, "at midpoint of line\r\n  segment\r\n"); break;
    case CONSTRAINT_EQUAL_LENGTH: Append(buffer, "equal length\r\n"); break;
    case CONSTRAINT_EQUAL_RADIUS: Append(buffer, "equal radius\r\n"); break;
    case CONSTRAINT_ON_CIRCLE: Append(buffer, "point on circle\r\n"); break;
    case CONSTRAINT_PARALLEL: Append(buffer, "parallel\r\n  (or parallel tangent)\r\n"); break;
    case CONSTRAINT_PERPENDICULAR: Append(buffer, "perpendicular\r\n"); break;
    case CONSTRAINT_SYMMETRIC: Append(buffer, "symmetric\r\n"); break;
    case CONSTRAINT_HORIZONTAL: Append(buffer, "horizontal\r\n"); break;
    case CONSTRAINT_VERTICAL: Append(buffer, "vertical\r\n"); break;
    case CONSTRAINT_FORCE_PARAM: Append(buffer, "draggable horiz/vert\r\n"); break;
    case CONSTRAINT_FORCE_ANGLE: Append(buffer, "draggable about point\r\n"); break;
    case CONSTRAINT_SCALE_MM:
    case CONSTRAINT_SCALE_INCH: {
        // With a value of 25.4 in millimetres the lines read 25.4 mm : 1 unit and 1 mm : 0.03937
        // unit. The value is a ratio here, so it is printed as it is and not as a length.
        const char* unit = c.kind == CONSTRAINT_SCALE_MM ? " mm" : "\"";
        Append(buffer,
               "scale imported file\r\n  by factor\r\n    %.4g%s : 1 unit\r\n  is equivalent to\r\n    1%s : %.4g unit\r\n  ('unit' "
               "is what appears\r\n   in import source file)\r\n",
               c.value, unit, unit, 1 / c.value);
        break;
    }
    default: Append(buffer, "?? constraint"); break;
    }
}

void DescribeSelection()
{
    char buffer[INFO_TEXT_SIZE];
    buffer[0] = 0;
    // A constraint takes precedence over everything else selected, and the first one found is
    // described. If its id is no longer in the sketch the text is empty.
    for (const SelectionItem& it : selection)
        if (it.kind == PICK_CONSTRAINT) {
            if (const SketchConstraint* c = SketchFindConstraint(it.constraintId))
                DescribeConstraint(*c, buffer);
            SetInfoPaneText(buffer);
            return;
        }
    const Summary s = Summarise();
    const size_t p = s.points.size(), e = s.entities.size(), n = s.lines.size();
    // The tests run from special cases to general ones, and the last branch takes whatever is
    // left. One segment alone is described as an entity; a segment with one point has e = 1 and p
    // = 1, fails the earlier tests and reaches the point-and-line text.
    if (n == 0 && p == 0 && e == 0)
        Append(buffer, "nothing selected");
    else if (n == 0 && p == 0 && e == 1) {
        if (const SketchEntity* en = SketchEntityById(s.entities[0]))
            DescribeEntity(*en, buffer);
    } else if (n == 0 && p == 1 && e == 0)
        PointText(s.points[0], buffer);
    else if (n == 0 && p == 2 && e == 0) {
        double x1, y1, x2, y2;
        SketchGetPoint(s.points[0], &x1, &y1);
        SketchGetPoint(s.points[1], &x2, &y2);
        Append(buffer, "two points:\r\n");
        DescribePointPair(buffer, x1, y1, x2, y2, "distance");
    } else if (n == 1 && p == 0 && e == 0) {
        double px, py, dx, dy;
        LineFromDatum(s.lines[0], &px, &py, &dx, &dy);
        Append(buffer,
               "datum line: %s\r\n  direction is\r\n     (%.3f, %.3f)\r\n  angle with x-axis\r\n     %.2f\xb0\r\n  through pt\r\n  "
               "   (%s, %s)\r\n",
               (s.lines[0] >> 16) == REFERENCE_ENTITY ? "(ref)" : "", dx, dy, std::atan2(dy, dx) * kDegrees, L(px), L(py));
    } else if (s.straightCount == 1 && p == 1 && s.otherEntityCount == 0) {
        double lx, ly, dx, dy, x, y;
        LineOf(*s.straight[0], &lx, &ly, &dx, &dy);
        SketchGetPoint(s.points[0], &x, &y);
        const double dist = PointLineDistance(x, y, lx, ly, dx, dy, false);
        Append(buffer,
               "point and line\r\n  point at\r\n     (%s, %s)\r\n  line through\r\n     (%s, %s)\r\n  with direction\r\n     (%s, "
               "%s)\r\n  min distance = %s\r\n",
               L(x), L(y), L(lx), L(ly), L(dx), L(dy), L(dist));
    } else if (s.itemCount == 2 && s.straightCount == 2) {
        // Construction lines first, in selection order; then segments.
        std::vector<const SelectionItem*> order;
        for (const SelectionItem* it : s.straight)
            if (it->kind == PICK_LINE)
                order.push_back(it);
        for (const SelectionItem* it : s.straight)
            if (it->kind != PICK_LINE)
                order.push_back(it);
        double ax, ay, adx, ady, bx, by, bdx, bdy;
        LineOf(*order[0], &ax, &ay, &adx, &ady);
        LineOf(*order[1], &bx, &by, &bdx, &bdy);
        // The difference is folded first to -180..180, then to -90..90, where the sense of a line
        // does not count. Directions of 170 and 10 degrees give 160 and then -20.
        double a = (std::atan2(ady, adx) - std::atan2(bdy, bdx)) * kDegrees;
        while (a > 180)
            a -= 360;
        while (a < -180)
            a += 360;
        double b = a;
        while (b > 90)
            b -= 180;
        while (b < -90)
            b += 180;
        Append(buffer, "two lines\r\n  angle mod 360\xb0 is\r\n     %.2f\xb0\r\n  angle mod 180\xb0 is\r\n     %.2f\xb0\r\n", a, b);
        double ix, iy;
        if (!LineIntersect(ax, ay, adx, ady, bx, by, bdx, bdy, &ix, &iy))
            Append(buffer, "  parallel\r\n");
        else
            Append(buffer, "  intersection at\r\n    (%s, %s)\r\n", L(ix), L(iy));
    } else
        Append(buffer, "items are selected");
    SetInfoPaneText(buffer);
}

void SetInfoPaneText(const char* text)
{
    g_info = text ? text : "";
    if (CMainFrame* f = Frame())
        f->ShowInfoText(g_info.c_str());
}

const std::string& InfoPaneText()
{
    return g_info;
}

// An index outside 0 to 2 yields pane 0. The reference is to the live text, so a later write to
// that pane changes it.
const std::string& StatusPaneText(int pane)
{
    return g_panes[pane < 0 || pane > 2 ? 0 : pane];
}

// The leading :: is needed: without it the name would find this method, which would call itself
// without end.
void CSketcherWindowHost::SetStatusText(const char* text)
{
    ::SetStatusText(text);
}

void CSketcherWindowHost::InconsistentListClear()
{
    if (CMainFrame* f = Frame())
        f->inconsistencyWindow.InconsistentListClear();
}

void CSketcherWindowHost::InconsistentListAdd(const char* kindName, uint32_t constraintId)
{
    if (CMainFrame* f = Frame())
        f->inconsistencyWindow.InconsistentListAdd(kindName, constraintId);
}

void CSketcherWindowHost::SetWaitCursor(bool shown)
{
    if (CMainFrame* f = Frame())
        f->SetWaitCursorShown(shown);
}

// Created at the first call and kept until the program ends, so a reference to it stays valid.
CSketcherWindowHost& SketcherWindowHost()
{
    static CSketcherWindowHost host;
    return host;
}
