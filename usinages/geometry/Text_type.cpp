/*
 * Lays out lines of text, turns them into geometry, and stores, picks and draws the result.
 * ComputeOutlines is the centre: from the font metrics it derives glyph positions, a layout
 * rectangle, and four segments around the text, plus the leader arrow when the style asks for it.
 * Picking, hit testing, bounding boxes and drawing then work from those stored segments, not from
 * the anchor and angle, so the segments have to exist first; ComputeBox and DrawGDI create them
 * when the tree is empty. Drawing warps the glyph outlines from the layout rectangle onto the
 * quadrilateral the segments form. Fonts are looked up through one per-face cache shared by
 * measuring and drawing.
 */
#include "geometry/Text_type.h"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "base/CArchive.h"
#include "expressions/ParamLine.h"
#include "expressions/RecordReaders.h"
#include "expressions/RecordText.h"
#include "geometry/DocDrawState.h"
#include "geometry/AnnotationSettings.h"
#include "geometry/LayerColors.h"
#include "geometry/PenAndLStyles.h"
#include "gl/wgl.h"
#include "ui/DC.h"
#include "ui/GdiObjects.h"
#include "geometry/ElemRecords.h"
#include "geometry/Matrix44.h"
#include "geometry/Predicates.h"
#include "geometry/Referentiel.h"
#include "geometry/Segment_type.h"

IMPLEMENT_SERIAL(CText_type, CGraphicElem, 1)

namespace {

constexpr BYTE kArrowShown = 9;
constexpr BYTE kArrowHidden = 15;

// The comparison is case-sensitive and looks only at the first characters, so a tag matches
// whatever attributes follow it.
bool BeginsWith(const CString& s, const char* prefix)
{
    return std::strncmp(s.GetString(), prefix, std::strlen(prefix)) == 0;
}

CObject* NewText()
{
    return new CText_type();
}

// The list reader creates texts from their definition line.
const bool g_textKindRegistered = [] {
    // The initialiser runs for its effect on the registry; the bool merely gives it something to
    // initialise.
    RegisterElemRecordKind({"<text definition", false, &NewText});
    return true;
}();

CGraphicElem* CloneElem(CGraphicElem* e)
{
    return e ? e->Clone() : nullptr;
}

// Deep copy: the target's elements are deleted first and each source element is cloned, so the two
// trees never share one. The target and source must be different trees, since clearing the target
// would otherwise empty the source as well.
void CloneTree(CGrElemTree& to, const CGrElemTree& from)
{
    to.DeleteAll();
    for (POSITION pos = from.GetHeadPosition(); pos;) {
        CGraphicElem* e = from.GetNext(pos);
        if (CGraphicElem* c = CloneElem(e))
            to.AddTail(c);
    }
}

} // namespace

CString Record_EncodeAnnotationText(const CString& text)
{
    std::string s = text.str();
    // Writing the bound as i + 1 < size keeps an empty text from wrapping the unsigned index. "A",
    // CR, LF, "B" becomes the bytes 41 01 02 42 (hex); the length is unchanged, which is why the
    // replacement can be done in place.
    for (size_t i = 0; i + 1 < s.size(); ++i) {
        if (s[i] == '\r' && s[i + 1] == '\n') {
            s[i] = '\x01';
            s[i + 1] = '\x02';
            ++i;
        }
    }
    // The escape runs after the line breaks are replaced, so the only CR or LF bytes it can still
    // meet are lone ones.
    return Record_EncodeText(CString(std::move(s)));
}

// Undoes the two encoding steps in reverse order: the shared escape first, then the line-break
// bytes.
CString Record_DecodeAnnotationText(const CString& value)
{
    const std::string s = Record_DecodeText(value).str();
    std::string out;
    out.reserve(s.size() + 4);
    for (size_t i = 0; i < s.size(); ++i) {
        // The byte 0x01 alone decides; its partner is skipped without being checked. A 0x01 at the
        // very end of the text still gives a full CR LF.
        if (s[i] == '\x01') {
            out += "\r\n";
            if (i + 1 < s.size())
                ++i;  // the byte after 0x01 goes with it
        } else {
            out += s[i];
        }
    }
    return CString(std::move(out));
}

namespace {

struct CachedFont {
    FONTDESIGNMETRICS metrics;
    std::vector<GLYPHCONTOURS> outlines;
};

// Returns a pointer owned by the cache. Entries are never removed and each font sits behind its
// own unique_ptr, so the pointer stays valid while other faces are added. A null face shares the
// entry of the empty name.
const CachedFont* GetCachedFont(const char* face)
{
    static std::map<std::string, std::unique_ptr<CachedFont>> cache;
    const std::string key = face ? face : "";
    auto it = cache.find(key);
    if (it == cache.end()) {
        auto f = std::make_unique<CachedFont>();
        // An em height of 0 or less counts as a failure because the layout divides by it. The
        // failure is cached as a null entry, so a face that cannot be loaded is looked up only
        // once.
        if (!GetFontDesignMetrics(key.c_str(), FALSE, FALSE, &f->metrics, &f->outlines) || f->metrics.emHeight <= 0)
            f.reset();
        it = cache.emplace(key, std::move(f)).first;
    }
    return it->second.get();
}

} // namespace

const FONTDESIGNMETRICS* GetTextFontMetrics(const char* face)
{
    const CachedFont* f = GetCachedFont(face);
    return f ? &f->metrics : nullptr;
}

// The length is measured along each stroke, not along the shaft, and the angle is in radians. With
// the tip at (0, 0), direction (-10, 0), length 3 and an angle of 30 degrees (0.5236), the strokes
// end at about (-2.6, -1.5) and (-2.6, 1.5). The direction therefore has to point from the tip
// back along the shaft. The tree owns the new segments.
void AddArrowHeadStrokes(CGrElemTree* tree, const CVector& tip, CVector direction, double length)
{
    const double angle = GetAnnotationSettings().arrowAngle;
    if (!tree || std::fabs(length) < GEOM_TOL || std::fabs(angle) < GEOM_TOL)
        return;
    if (direction.Length() < 1e-12)
        return;
    direction.SetLength(length);
    for (const double a : {angle, -angle}) {
        CVector v = direction;
        v.RotateXY(std::cos(a), std::sin(a));
        tree->AddTail(new CSegment_type(tip, tip + v));
    }
}

// The height starts at 0, which ComputeOutlines and DrawGDI treat as nothing to lay out or draw
// until a height is set.
CText_type::CText_type()
    : m_Text(),
      m_Position(0.0, 0.0, 0.0),
      m_ArrowPoint(0.0, 0.0, 0.0, kArrowHidden),
      m_Height(0.0),
      m_Angle(0.0),
      m_Justification(0),
      m_Style(0)
{
}

// The text owns the elements of both trees, so they are deleted here.
CText_type::~CText_type()
{
    m_ArrowElems.DeleteAll();
    m_FrameElems.DeleteAll();
}

void CText_type::SetArrowPoint(const CVector& p)
{
    m_ArrowPoint.SetPosition(p.x, p.y, p.z);
    InvalidateBox();
}

void CText_type::ShowArrowHead(bool show)
{
    m_ArrowPoint.SetKind(show ? kArrowShown : kArrowHidden);
}

// Horizontal font values are fractions of the em and scale with the height; vertical ones are in
// font units and scale with height / em. On an early return (empty text, zero height, no font)
// none of the outputs is written, so callers must initialise them. An empty text or zero height
// also leaves the old frame and arrow elements in place.
void CText_type::ComputeOutlines(CTextPath* target, CTextLayoutRect* rect, double* lineHeight)
{
    if (m_Text.IsEmpty() || std::fabs(m_Height) < GEOM_TOL)
        return;
    // A call with a target is a drawing pass and keeps the existing elements, including any
    // transformation already applied to them.
    if (!target) {
        m_ArrowElems.DeleteAll();
        m_FrameElems.DeleteAll();
    }
    const FONTDESIGNMETRICS* fm = GetTextFontMetrics("Arial");
    if (!fm)
        return;

    // Lines split at CR LF.
    std::vector<std::string> lines(1);
    const std::string& s = m_Text.str();
    for (size_t i = 0; i < s.size(); ++i) {
        // Only the pair CR LF breaks a line; a lone CR or LF stays in the line as an ordinary
        // character. Starting with one line means a trailing CR LF adds an empty last line, which
        // still counts in the height.
        if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n') {
            lines.emplace_back();
            ++i;
        } else {
            lines.back() += s[i];
        }
    }
    const int nLines = static_cast<int>(lines.size());

    const double A = fm->ascent, D = fm->descent, S = fm->lineSpacing, E = fm->emHeight;
    // G is the extra gap between lines. It is added once above the first line and is also part of
    // each line step. With ascent 1800, descent 400, spacing 2300, em 2000 and height 10: G = 100,
    // k = 0.005, the baselines lie at 9.5 and 21, and two lines give a box height of 23.5.
    const double G = S - A - D;
    const double k = m_Height / E;
    const bool underline = (m_Style & TEXT_UNDERLINED) != 0;
    if (target) {
        target->glyphs.clear();
        target->emSize = m_Height;
        target->underline = underline;
    }

    // Horizontal bounds of the ink (and underlines) of all lines, each line placed by the
    // alignment about the origin.
    double minX = DBL_MAX, maxX = -DBL_MAX;
    for (int i = 0; i < nLines; ++i) {
        const std::string& line = lines[static_cast<size_t>(i)];
        double width = 0;
        // The cast to unsigned char keeps characters above 127 from indexing the table with a
        // negative number.
        for (char ch : line)
            width += fm->advance[static_cast<unsigned char>(ch)];
        // The whole line is shifted about the origin by its advance width: for a width of 4 em,
        // code 1 (centred) starts at -2 and code 2 (right) at -4; other codes start at 0.
        double start = 0;
        if (m_Justification == 1)
            start = -width / 2;
        else if (m_Justification == 2)
            start = -width;
        double pen = start;
        const double baseline = (G + i * S + A) * k;
        for (char ch : line) {
            const unsigned char c = static_cast<unsigned char>(ch);
            // A glyph whose left ink edge lies beyond its right one has no ink, such as a blank:
            // it moves the pen but does not widen the box.
            if (fm->inkLeft[c] <= fm->inkRight[c]) {
                minX = std::min(minX, pen + fm->inkLeft[c]);
                maxX = std::max(maxX, pen + fm->inkRight[c]);
            }
            if (target)
                target->glyphs.push_back({c, pen * m_Height, baseline});
            pen += fm->advance[c];
        }
        // The underline spans the full advance width, so leading and trailing blanks count here
        // although they have no ink.
        if (underline && width > 0) {
            minX = std::min(minX, start);
            maxX = std::max(maxX, start + width);
        }
    }
    CTextLayoutRect r;
    // Without ink or underline the bounds are still reversed (minimum above maximum), and the
    // width stays 0 instead of becoming a huge negative number.
    if (minX <= maxX) {
        r.x = minX * m_Height;
        r.width = (maxX - minX) * m_Height;
    }
    r.y = G * k;
    r.height = (nLines * S + G) * k;
    if (m_Style & TEXT_FRAMED) {
        // The frame margin is added at the left and right only: height 10 gives 1.2 on each side,
        // so the width grows by 2.4 and the box height is unchanged.
        const double m = 0.12 * m_Height;
        r.x -= m;
        r.width += 2 * m;
    }
    if (rect)
        *rect = r;
    if (lineHeight)
        *lineHeight = k * S;

    const double W = r.width, H = r.height;
    // Distances from the anchor to the two vertical sides, measured along the baseline. For W = 30
    // they are right 30 and left 0 when left-justified, 15 and 15 when centred, 0 and 30 when
    // right-justified.
    double right = W, left = 0;
    if (m_Justification == 1) {
        right = W / 2;
        left = W / 2;
    } else if (m_Justification == 2) {
        right = 0;
        left = W;
    }

    // The segments are built even when the framed style is off, because picking, the box and
    // drawing depend on them. A drawing pass creates them only if they are missing.
    if (!target || m_FrameElems.IsEmpty()) {
        m_FrameElems.DeleteAll();
        const CVector u(std::cos(m_Angle), std::sin(m_Angle), 0.0);
        // Here u runs along the baseline and d down the text. The layout rectangle has Y down
        // while the element has Y up: at angle 0, d is (0, -1), so the anchor lies on the top edge
        // and the lines grow downwards.
        const CVector d(std::sin(m_Angle), -std::cos(m_Angle), 0.0);
        const CVector bottom = m_Position + d * H;
        const CVector bottomRight = bottom + u * right;
        const CVector bottomLeft = bottom - u * left;
        const CVector topRight = bottomRight - d * H;
        const CVector topLeft = bottomLeft - d * H;
        // The order and direction of the four segments matter: DrawGDI takes their start points as
        // upper left, upper right, lower right and lower left, and PickDistance walks them as a
        // closed outline.
        m_FrameElems.AddTail(new CSegment_type(topLeft, topRight));
        m_FrameElems.AddTail(new CSegment_type(topRight, bottomRight));
        m_FrameElems.AddTail(new CSegment_type(bottomRight, bottomLeft));
        m_FrameElems.AddTail(new CSegment_type(bottomLeft, topLeft));
    }
    // The arrow comes last because its starting point is chosen on the frame segments just built.
    if (!target && (m_Style & TEXT_ARROW))
        BuildArrow();
}

// Connects the arrow point to the nearest candidate on the frame. Four sides give nine candidates:
// the first start point, then the point at parameter 0.5 and the end point of each side, so the
// first corner appears twice. Elements are appended, so the arrow tree must have been emptied
// beforehand.
void CText_type::BuildArrow()
{
    std::vector<CVector> candidates;
    bool first = true;
    for (POSITION pos = m_FrameElems.GetHeadPosition(); pos;) {
        CGeometrie* g = dynamic_cast<CGeometrie*>(m_FrameElems.GetNext(pos));
        if (!g)
            continue;
        CVector p;
        if (first) {
            g->GetStartPoint(p.x, p.y, p.z);
            candidates.push_back(p);
            first = false;
        }
        g->GetPointAt(0.5, &p);
        candidates.push_back(p);
        g->GetEndPoint(p.x, p.y, p.z);
        candidates.push_back(p);
    }
    if (candidates.empty())
        return;
    const CVector tip = m_ArrowPoint.GetPosition();
    size_t best = 0;
    // The strict comparison keeps the earlier candidate when two are equally near, so the choice
    // does not vary between calls.
    for (size_t i = 1; i < candidates.size(); ++i)
        if (candidates[i].Dist2(tip) < candidates[best].Dist2(tip))
            best = i;
    const CVector from = candidates[best];
    m_ArrowElems.AddTail(new CSegment_type(from, tip));
    // The direction runs from the tip back to the text, so the two strokes open towards the shaft.
    // If the tip coincides with the chosen point, no strokes are added.
    AddArrowHeadStrokes(&m_ArrowElems, tip, from - tip, GetAnnotationSettings().arrowLength);
}

// The frame and arrow elements are cloned rather than laid out again, so a copy keeps the position
// and rotation that Transform gave them.
void CText_type::CopyFrom(const CText_type& other)
{
    m_Position = other.m_Position;
    const CVector& a = other.m_ArrowPoint.GetPosition();
    m_ArrowPoint.Set(a.x, a.y, a.z, other.m_ArrowPoint.GetKind());
    m_Text = other.m_Text;
    m_Height = other.m_Height;
    m_Angle = other.m_Angle;
    m_Justification = other.m_Justification;
    m_Style = other.m_Style;
    CloneTree(m_ArrowElems, other.m_ArrowElems);
    CloneTree(m_FrameElems, other.m_FrameElems);
    CopyBase(other);
}

CText_type* CText_type::Duplicate()
{
    CText_type* t = new CText_type();
    t->CopyFrom(*this);
    return t;
}

bool CText_type::IsEqual(const CText_type& other) const
{
    // Height and angle are compared exactly; only the points below have a tolerance, applied to
    // squared distances.
    if (m_Text != other.m_Text || m_Height != other.m_Height || m_Angle != other.m_Angle
        || m_Justification != other.m_Justification || m_Style != other.m_Style)
        return false;
    if (m_Position.Dist2(other.m_Position) >= GEOM_TOL2)
        return false;
    // The styles are already known to be equal here, so the arrow bit holds for both texts.
    // Without it, differing arrow points do not make the texts unequal.
    if ((m_Style & TEXT_ARROW)
        && m_ArrowPoint.GetPosition().Dist2(other.m_ArrowPoint.GetPosition()) >= GEOM_TOL2)
        return false;
    return true;
}

// Storing writes the definition line, but loading expects it to have been consumed already. The
// arrow point's kind and the derived frame and arrow elements are not part of the record.
void CText_type::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        CString line;
        line.Format("<text definition ID=\"%d\">\n", m_Id);
        ar.WriteString(line);
        ar.WriteString("<version=\"1.0\">\n");
        line.Format("<text_pt x=\"%.18g\" y=\"%.18g\" z=\"%.18g\">\n", m_Position.x, m_Position.y,
                    m_Position.z);
        ar.WriteString(line);
        const CVector& a = m_ArrowPoint.GetPosition();
        line.Format("<text_arrow_head x=\"%.18g\" y=\"%.18g\" z=\"%.18g\">\n", a.x, a.y, a.z);
        ar.WriteString(line);
        line.Format("<text_style ang=\"%.18g\" height=\"%.18g\" just=\"%d\" style=\"%d\">\n", m_Angle,
                    m_Height, m_Justification, m_Style);
        ar.WriteString(line);
        ar.WriteString("<text_value txt=\"");
        ar.WriteString(Record_EncodeAnnotationText(m_Text));
        ar.WriteString("\">\n");
        ar.WriteString("</text>\n");
        return;
    }
    CString raw, line, value;
    while (ar.ReadString(raw)) {
        // Lines for which the split returns 0 are skipped; they do not end the record.
        if (Split_Param_Line(raw, line, value) == 0)
            continue;
        // The array is cleared for each line, so a number missing from the line is taken as 0. The
        // values are used by position: the style line must keep the order angle, height,
        // justification, style.
        double v[10] = {0};
        // Keys are the line's tag, so that a text that holds a key reads as a text.
        if (BeginsWith(line, "<version")) {
            continue;
        } else if (BeginsWith(line, "<text_pt")) {
            Read_Doubles(line, v);
            m_Position.Set(v[0], v[1], v[2]);
        } else if (BeginsWith(line, "<text_arrow_head")) {
            Read_Doubles(line, v);
            m_ArrowPoint.SetPosition(v[0], v[1], v[2]);
        } else if (BeginsWith(line, "<text_style")) {
            Read_Doubles(line, v);
            m_Angle = v[0];
            m_Height = v[1];
            m_Justification = Record_TruncToInt(v[2]);
            m_Style = Record_TruncToInt(v[3]);
        } else if (BeginsWith(line, "<text_value")) {
            CString quoted;
            Read_Quoted(raw, quoted);
            m_Text = Record_DecodeAnnotationText(quoted);
        } else {
            // The first line with another tag ends the record, normally the closing one. That line
            // has been consumed, so the next reader starts after it.
            break;
        }
    }
    InvalidateBox();
}

// An element of another class is ignored and leaves this text unchanged.
void CText_type::CopyGeometry(const CGraphicElem& other)
{
    if (const CText_type* t = dynamic_cast<const CText_type*>(&other))
        CopyFrom(*t);
}

// Goes beyond Duplicate by copying the attributes explicitly.
CGraphicElem* CText_type::Clone()
{
    CText_type* t = Duplicate();
    t->GetAttributes().CopyFrom(m_Attributes);
    return t;
}

// The stored segments move along with the anchor, while the height and angle fields stay as they
// are. After a rotation it is the segments that carry the new orientation, and DrawGDI takes its
// quadrilateral from them.
void CText_type::Transform(const CMatrix44& m)
{
    m_Position.Transform(m);
    m_ArrowPoint.Transform(m);
    for (CGrElemTree* tree : {&m_ArrowElems, &m_FrameElems})
        for (POSITION pos = tree->GetHeadPosition(); pos;)
            tree->GetNext(pos)->Transform(m);
    InvalidateBox();
}

double CText_type::PickDistance(const int pick[2], const CMatrix44* view, CVector* nearest, int pickSize)
{
    CMatrix44 m;
    if (view)
        m = *view;
    // The referential's matrix is combined with the view once, so the frame points and the arrow
    // elements are both tested in the same window coordinates.
    if (CReferentiel* ref = m_Attributes.GetReferential())
        m = ref->GetLocalToWorld() * m;
    std::vector<CVector> polygon;
    for (POSITION pos = m_FrameElems.GetHeadPosition(); pos;) {
        CGeometrie* g = dynamic_cast<CGeometrie*>(m_FrameElems.GetNext(pos));
        if (!g)
            continue;
        CVector s, e;
        g->GetStartPoint(s.x, s.y, s.z);
        g->GetEndPoint(e.x, e.y, e.z);
        s.Transform(m);
        e.Transform(m);
        polygon.push_back(s);
        polygon.push_back(e);
    }
    // Each side contributes its start and end, so corners appear twice. The resulting zero-length
    // edges do no harm: both ends lie on the same side of the pick height and are never counted as
    // a crossing. The same condition keeps the division from having a zero denominator.
    if (polygon.size() >= 3) {
        // Even-odd test of the closed figure through the points in order.
        const double px = pick[0], py = pick[1];
        bool inside = false;
        for (size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
            const CVector& a = polygon[i];
            const CVector& b = polygon[j];
            if ((a.y > py) != (b.y > py) && px < (b.x - a.x) * (py - a.y) / (b.y - a.y) + a.x)
                inside = !inside;
        }
        // A pick anywhere inside the outline counts as distance 0, not just one on a glyph, and
        // reports the anchor as the nearest point. Outside it only the arrow elements are
        // measured; without them the result is DBL_MAX.
        if (inside) {
            if (nearest)
                *nearest = m_Position;
            return 0.0;
        }
    }
    double best = DBL_MAX;
    for (POSITION pos = m_ArrowElems.GetHeadPosition(); pos;) {
        // The arrow elements have no frame of their own: they lie in the text's.
        const double d = m_ArrowElems.GetNext(pos)->PickDistance(pick, &m, nearest, pickSize);
        best = std::min(best, d);
    }
    return best;
}

// The result is 1 only if each arrow and frame element returns 1; the first one that does not
// settles it as 0. With both trees empty the result is also 1.
int CText_type::HitTest(int selMode, const CVector* corners, const CMatrix44* view, CVector* point)
{
    for (CGrElemTree* tree : {&m_ArrowElems, &m_FrameElems})
        for (POSITION pos = tree->GetHeadPosition(); pos;)
            if (tree->GetNext(pos)->HitTest(selMode, corners, view, point) != 1)
                return 0;
    return 1;
}

BYTE CText_type::GetType()
{
    return 14;
}

int CText_type::IsContourElement()
{
    return 0;
}

BYTE CText_type::TestBox(const CVector& min, const CVector& max)
{
    if (!m_BoxValid)
        ComputeBox();
    return static_cast<BYTE>(BoxesOverlap(m_BoxMin, m_BoxMax, min, max));
}

void CText_type::ComputeBox()
{
    // The layout has to run before the box is reset, since the box is built from the segments it
    // creates.
    if (m_FrameElems.IsEmpty())
        ComputeOutlines(nullptr, nullptr, nullptr);
    ResetBox();
    // The anchor is always included, so a text that cannot be laid out still gets a box around
    // that point.
    ExtendBox(m_Position.x, m_Position.y, m_Position.z);
    for (POSITION pos = m_FrameElems.GetHeadPosition(); pos;) {
        CVector a, b;
        m_FrameElems.GetNext(pos)->GetLocalBox(&a, &b);
        ExtendBox(a.x, a.y, a.z);
        ExtendBox(b.x, b.y, b.z);
    }
    if (m_Style & TEXT_ARROW) {
        const CVector& a = m_ArrowPoint.GetPosition();
        ExtendBox(a.x, a.y, a.z);
    }
    m_BoxValid = 1;
}

namespace {

// Projective map of the rectangle (x, y, w, h) onto the quadrilateral ul, ur, lr, ll.
struct RectWarp {
    double a, b, c, d, e, f, g, h;
    double x0, y0, w, hgt;

    // Finds the eight coefficients that send the unit square to the quadrilateral; Map first
    // scales the rectangle to that square. If both sums are nearly 0 the quadrilateral is a
    // parallelogram and g = h = 0 makes the map affine. For corners (0,0), (10,0), (10,5), (0,5):
    // a = 10, e = 5, the other coefficients are 0, and the rectangle's centre maps to (5, 2.5),
    // rounded to (5, 3).
    RectWarp(const CTextLayoutRect& r, const CVector& ul, const CVector& ur, const CVector& lr, const CVector& ll)
        : x0(r.x), y0(r.y), w(r.width), hgt(r.height)
    {
        // Unit square (0,0) ul, (1,0) ur, (1,1) lr, (0,1) ll.
        const double sx = ul.x - ur.x + lr.x - ll.x, sy = ul.y - ur.y + lr.y - ll.y;
        if (std::fabs(sx) < 1e-12 && std::fabs(sy) < 1e-12) {
            a = ur.x - ul.x;
            b = ll.x - ul.x;
            c = ul.x;
            d = ur.y - ul.y;
            e = ll.y - ul.y;
            f = ul.y;
            g = h = 0;
        } else {
            const double dx1 = ur.x - lr.x, dx2 = ll.x - lr.x, dy1 = ur.y - lr.y, dy2 = ll.y - lr.y;
            const double den = dx1 * dy2 - dx2 * dy1;
            g = den != 0 ? (sx * dy2 - dx2 * sy) / den : 0;
            h = den != 0 ? (dx1 * sy - sx * dy1) / den : 0;
            a = ur.x - ul.x + g * ur.x;
            b = ll.x - ul.x + h * ll.x;
            c = ul.x;
            d = ur.y - ul.y + g * ur.y;
            e = ll.y - ul.y + h * ll.y;
            f = ul.y;
        }
    }
    POINT Map(double px, double py) const
    {
        // A rectangle without width or height maps onto its left or top edge instead of dividing
        // by zero.
        const double u = w != 0 ? (px - x0) / w : 0, v = hgt != 0 ? (py - y0) / hgt : 0;
        double q = g * u + h * v + 1;
        // The divisor is kept away from 0, which a strongly tapered quadrilateral could otherwise
        // reach.
        if (std::fabs(q) < 1e-12)
            q = 1e-12;
        POINT p;
        p.x = static_cast<LONG>(std::lround((a * u + b * v + c) / q));
        p.y = static_cast<LONG>(std::lround((d * u + e * v + f) / q));
        return p;
    }
};

} // namespace

bool GetTextPathBounds(const CTextPath& path, const char* face, CTextLayoutRect* bounds)
{
    const CachedFont* font = GetCachedFont(face);
    if (!font)
        return false;
    double x0 = DBL_MAX, y0 = DBL_MAX, x1 = -DBL_MAX, y1 = -DBL_MAX;
    for (const CTextPath::Glyph& gl : path.glyphs)
        for (const std::vector<POINTFLOAT>& contour : font->outlines[gl.code])
            for (const POINTFLOAT& p : contour) {
                // Outline points are fractions of the em with Y up, while the path has Y down,
                // hence the subtraction from the baseline.
                const double x = gl.x + p.x * path.emSize, y = gl.baseline - p.y * path.emSize;
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
    // With no outline points the limits still hold their starting values, so x0 exceeds x1 and the
    // path is reported as having no bounds.
    if (!(x0 <= x1))
        return false;
    if (bounds) {
        bounds->x = x0;
        bounds->y = y0;
        bounds->width = x1 - x0;
        bounds->height = y1 - y0;
    }
    return true;
}

void DrawTextPathGDI(CDC* dc, const CTextPath& path, const char* face, const CTextLayoutRect& rect,
                     const CVector& ul, const CVector& ur, const CVector& lr, const CVector& ll,
                     COLORREF outline, int outlineWidth, COLORREF fill)
{
    const CachedFont* font = GetCachedFont(face);
    if (!dc || !font)
        return;
    const RectWarp warp(rect, ul, ur, lr, ll);
    std::vector<POINT> points;
    std::vector<int> counts;
    for (const CTextPath::Glyph& gl : path.glyphs) {
        for (const std::vector<POINTFLOAT>& contour : font->outlines[gl.code]) {
            // Fewer than three points enclose no area, so such contours add neither points nor a
            // count; the two arrays must stay in step for PolyPolygon.
            if (contour.size() < 3)
                continue;
            for (const POINTFLOAT& p : contour)
                points.push_back(warp.Map(gl.x + p.x * path.emSize, gl.baseline - p.y * path.emSize));
            counts.push_back(static_cast<int>(contour.size()));
        }
    }
    CPen outlinePen(PS_SOLID, outlineWidth, outline);
    CBrush brush(fill);
    CPen* before = dc->SelectObject(&outlinePen);
    CBrush* oldBrush = dc->SelectObject(&brush);
    // All contours go into one call under the winding rule: an inner contour running against the
    // outer one leaves a hole, as in an "o", while overlapping glyphs with the same direction stay
    // filled.
    const int oldMode = dc->SetPolyFillMode(WINDING);
    if (!counts.empty())
        dc->PolyPolygon(points.data(), counts.data(), static_cast<int>(counts.size()));
    // The previous objects are selected back before the local pen and brush are destroyed, as GDI
    // objects must not be deleted while selected.
    dc->SetPolyFillMode(oldMode);
    dc->SelectObject(oldBrush);
    dc->SelectObject(before);
}

void CText_type::DrawGDI(CDocDrawState*, CDC* dc, const CMatrix44* view, int drawType)
{
    if (!dc || m_Text.IsEmpty() || std::fabs(m_Height) < GEOM_TOL)
        return;
    // The document's feedback pen colours.
    const COLORREF red = RGB(255, 0, 0), wide = RGB(200, 0, 0), yellow = RGB(255, 255, 0), dark = RGB(0, 0, 75);
    COLORREF outline = RGB(0, 0, 75), fill = RGB(255, 255, 0);
    // Width 0 means that no pen is created below; the colours then come from the line-style pen or
    // stay at their defaults.
    int penWidth = 0;
    COLORREF penColour = 0;
    const int role = m_Attributes.GetDisplayRole();
    int handedOn = drawType;
    CPen* stylePrevious = nullptr;
    switch (drawType) {
    case 0:
    case 11:
        handedOn = 0;
        // For normal drawing the display role takes precedence over the marker, and the marker
        // over the element's own colour.
        if (role == 2 || role == 21) {
            penColour = red;
            penWidth = 1;
        } else if (role == 20) {
            penColour = wide;
            penWidth = 3;
        } else if (m_Marker != ELEM_MARKER_NONE) {
            penColour = static_cast<COLORREF>(m_Marker);
            penWidth = 1;
        } else {
            // The element's own pen, with the colour of the layer row "Cotes" as fallback.
            const int fallback = static_cast<int>(GetDimensionsLayerColor());
            int colour = m_Attributes.GetColor();
            // A colour of -1 means none is set: the layer's colour is used, or the fallback when
            // there is no layer either.
            if (colour == -1)
                colour = m_Attributes.GetLayer() != -1 ? static_cast<int>(GetLayerColor(m_Attributes.GetLayer())) : fallback;
            if (CDocDrawState* doc = GetCurrentUsinagesDoc()) {
                if (CPen* previous = doc->GetLineStyles().SelectPen(m_Attributes, dc, fallback)) {
                    stylePrevious = previous;
                    if (colour != -1)
                        outline = fill = static_cast<COLORREF>(colour);
                }
            } else if (colour != -1) {
                penColour = static_cast<COLORREF>(colour);
                penWidth = 1;
            }
        }
        break;
    case 20:
        penColour = wide;
        penWidth = 3;
        break;
    case 1:
        penColour = yellow;
        penWidth = 1;
        break;
    case 2:
        penColour = red;
        penWidth = 1;
        break;
    case 3:
        penColour = dark;
        penWidth = 1;
        break;
    default:
        break;
    }
    CPen pen;
    CPen* oldPen = nullptr;
    if (penWidth) {
        pen.CreatePen(PS_SOLID, penWidth, penColour);
        oldPen = dc->SelectObject(&pen);
        outline = fill = penColour;
    }

    CTextPath path;
    CTextLayoutRect rect;
    // Passing a path keeps the existing frame segments and fills them in only when there are none,
    // so the quadrilateral below reflects earlier transformations.
    ComputeOutlines(&path, &rect, nullptr);
    const CachedFont* font = GetCachedFont("Arial");
    if (font && m_FrameElems.GetCount() >= 4) {
        CMatrix44 m;
        if (view)
            m = *view;
        if (CReferentiel* ref = m_Attributes.GetReferential())
            m = ref->GetLocalToWorld() * m;
        // The corners are the start points of the first four frame segments, which yields the
        // order ul, ur, lr, ll that DrawTextPathGDI expects.
        CVector corner[4];
        POSITION pos = m_FrameElems.GetHeadPosition();
        for (int i = 0; i < 4 && pos; ++i) {
            CGeometrie* g = dynamic_cast<CGeometrie*>(m_FrameElems.GetNext(pos));
            if (g)
                g->GetStartPoint(corner[i].x, corner[i].y, corner[i].z);
            corner[i].Transform(m);
        }
        DrawTextPathGDI(dc, path, "Arial", rect, corner[0], corner[1], corner[2], corner[3], outline, 2, fill);
    }
    if (m_Style & TEXT_ARROW) {
        for (POSITION pos = m_ArrowElems.GetHeadPosition(); pos;)
            m_ArrowElems.GetNext(pos)->DrawGDI(nullptr, dc, view, 8);
        m_ArrowPoint.DrawGDI(nullptr, dc, view, handedOn);
    }
    // Role 21 draws the frame with a wide grey pen even if the framed style is off. That pen is
    // deselected before the block ends and destroys it.
    if ((m_Style & TEXT_FRAMED) || role == 21) {
        CPen grey(PS_SOLID, 6, RGB(127, 127, 127));
        CPen* before = role == 21 ? dc->SelectObject(&grey) : nullptr;
        for (POSITION pos = m_FrameElems.GetHeadPosition(); pos;)
            m_FrameElems.GetNext(pos)->DrawGDI(nullptr, dc, view, 8);
        if (before)
            dc->SelectObject(before);
    }
    // At most one of the two was set: the pen created here or the line-style pen. The saved pen
    // goes back before the local one is destroyed on return.
    if (oldPen)
        dc->SelectObject(oldPen);
    else if (stylePrevious)
        dc->SelectObject(stylePrevious);
}
