// The tool holder described by the tool's support text: revolved groups of diameter,
// radius, height and angle steps, and rectangular boxes in the XZ plane.
#include <cctype>
#include <cmath>
#include <string>

#include "expressions/FormulaValue.h"
#include "tools/Tool.h"
#include "tools/ToolShape.h"
#include "tools/ToolShapeBuild.h"

using namespace toolshape;

namespace {

constexpr const char* kNumberChars = "-+0123456789.";

// Empty text gives 0 without going through the formula evaluator.
double Evaluate(const std::string& s)
{
    if (s.empty())
        return 0.0;
    CFormulaValue v;
    v.SetText(s.c_str());
    return v.GetValue();
}

// The number within part: from its first character of firstChars over the number characters.
double NumberIn(const std::string& part, const char* firstChars)
{
    // Text before the number is skipped, so the opening parenthesis of a box does no harm: "(12.5"
    // gives 12.5. A part without a number gives 0.
    const size_t b = part.find_first_of(firstChars);
    if (b == std::string::npos)
        return 0.0;
    size_t e = part.find_first_not_of(kNumberChars, b);
    if (e == std::string::npos)
        e = part.size();
    return Evaluate(part.substr(b, e - b));
}

// Reads a box at text[i] (just after "rect_xz"); false when one of its five numbers has no
// end, which stops the whole reading.
bool ReadBox(const std::string& text, size_t& i, CTool& tool)
{
    double v[5];
    size_t j = i;
    // The values are x, z, width, height and thickness. In "rect_xz(0,10,20,5,30);" the first four
    // ends are commas and the last is the parenthesis; a semicolon met before the fifth end
    // rejects the box.
    for (double& value : v) {
        const size_t end = text.find_first_of(",);", j);
        if (end == std::string::npos || text[end] == ';')
            return false;
        value = NumberIn(text.substr(j, end - j), kNumberChars);
        j = end + 1;
    }
    const double x = v[0], z = v[1], w = v[2], h = v[3], t = v[4];
    const CVector corners[4] = {CVector(x, -0.1, z), CVector(x + w, -0.1, z), CVector(x + w, -0.1, z + h),
                                CVector(x, -0.1, z + h)};
    std::vector<CGeometrie*> box;
    // A side for which Segment returns null is left out, so the box can hold fewer than four.
    for (int k = 0; k < 4; ++k)
        if (CGeometrie* s = Segment(corners[k], corners[(k + 1) % 4]))
            box.push_back(s);
    if (std::fabs(t) >= kTol) {
        const double dy = -ConvertValue(t);
        // The count is fixed before the loop because box grows inside it. Four sides give four
        // shifted copies and four joining edges, twelve elements in all.
        const size_t sides = box.size();
        for (size_t k = 0; k < sides; ++k) {
            CGeometrie* moved = box[k]->Duplicate();
            moved->Translate(0, dy, 0);
            CVector a, b;
            box[k]->GetEndPoint(a.x, a.y, a.z);
            moved->GetEndPoint(b.x, b.y, b.z);
            box.push_back(moved);
            if (CGeometrie* join = Segment(a, b, false))
                box.push_back(join);
        }
    }
    for (CGeometrie* e : box)
        tool.shape_wire.AddTail(e);
    const size_t semi = text.find(';', j);
    // Whatever stands between the box and its semicolon is ignored; without a semicolon the
    // reading ends here.
    i = semi == std::string::npos ? text.size() : semi + 1;
    return true;
}

// One profile segment in the making, from A to B, with x as radius and z as height. The first
// radius of a group sets both ends, a second one only B: "d20h10;" is a cylinder of radius 10,
// "d20d30h10;" a cone from 10 to 15.
struct Groups {
    CVector A, B;
    bool first = true;
    bool angle = false;
    double half = 0.0;

    void Apply(char letter, double v)
    {
        switch (letter) {
        case 'd':
            B.x = v / 2.0;
            if (first)
                A.x = v / 2.0;
            first = false;
            break;
        case 'r':
            B.x = v;
            if (first)
                A.x = v;
            first = false;
            break;
        case 'h':
            // A height without a radius before it continues at the radius where the previous group
            // ended.
            if (first)
                A.x = B.x;
            first = false;
            B.z = A.z + v;
            break;
        case 'a':
            // The angle is only noted here and applied in Close, so it may stand before or after
            // the height.
            angle = true;
            half = v / 2.0;
            break;
        default: // 'f' and anything else: no effect
            break;
        }
    }

    void Close(ElemList& profile)
    {
        // The angle overrides B's radius and narrows the profile upwards: "d40h10a90;" goes from
        // radius 20 to 20 - tan(45) * 10 = 10.
        if (angle)
            B.x = A.x - std::tan(half * kDeg) * (B.z - A.z);
        // A group without extent, such as "d20;", adds no segment, but its radius stays in B for
        // the next group.
        if (A.Dist(B) > kTol)
            profile.Add(Segment(A, B));
        first = true;
        angle = false;
        A.z = B.z;
    }
};

// Reads groups from text[i] to the end of the text.
void ReadGroups(const std::string& text, size_t i, Groups& g, ElemList& profile)
{
    char letter = text[i];
    size_t pos = i;
    for (;;) {
        // The number of a letter runs to the next letter or semicolon. A group enters the profile
        // only at its semicolon.
        const size_t k = text.find_first_of("dhrfa;", pos + 1);
        if (k == std::string::npos)
            return;
        // The start set has no signs, so a leading minus is skipped and "h-5" counts as 5.
        g.Apply(letter, NumberIn(text.substr(pos + 1, k - pos - 1), "0123456789."));
        if (text[k] != ';') {
            letter = text[k];
            pos = k;
            continue;
        }
        g.Close(profile);
        if (k + 1 >= text.size())
            return;
        // The character after the semicolon is taken as a letter whatever it is; a space there has
        // no effect, and the search goes on to the real letter.
        letter = text[k + 1];
        pos = k + 1;
    }
}

} // namespace

void Tool_Shape_Holder(CTool& tool, double z0)
{
    std::string text(tool.support.GetString());
    // The cast matters because tolower is undefined for negative char values, which accented
    // letters can have.
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));

    Groups g;
    g.A = g.B = CVector(0, 0, z0);
    ElemList profile;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
            ++i;
        if (i >= text.size())
            break;
        // Must be tested before the group letters, since "rect_xz" also begins with the group
        // letter 'r'.
        if (text.compare(i, 7, "rect_xz") == 0) {
            i += 7;
            if (!ReadBox(text, i, tool))
                break;
            continue;
        }
        if (std::string("dharf").find(text[i]) != std::string::npos) {
            // Takes the rest of the text, so a box is recognised only before the first group.
            ReadGroups(text, i, g, profile);
            break;
        }
        ++i;
    }
    if (profile.items.empty())
        return;

    for (CGeometrie* e : profile.items)
        tool.shape_wire.AddTail(e->Duplicate());
    // With the unrotated profile above, these copies give outlines at 0, 90, 180 and 270 degrees.
    for (int k = 1; k <= 3; ++k) {
        CMatrix44 rot;
        rot.SetRotation(2, k * 90.0 * kDeg);
        for (CGeometrie* e : profile.items) {
            CGeometrie* copy = e->Duplicate();
            copy->Transform(rot);
            tool.shape_wire.AddTail(copy);
        }
    }
    CVector p;
    // One circle at the start of the profile and one at the end of each segment, so n segments ask
    // for n + 1 circles.
    profile.items.front()->GetStartPoint(p.x, p.y, p.z);
    Add(tool.shape_wire, CircleThrough(p, false));
    for (CGeometrie* e : profile.items) {
        e->GetEndPoint(p.x, p.y, p.z);
        Add(tool.shape_wire, CircleThrough(p, false));
    }
}
