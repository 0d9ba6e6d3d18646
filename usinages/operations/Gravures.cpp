/*
 * Lays out an engraved text as geometry and computes the toolpath of its machinings. The same
 * class plays two roles, told apart by IsGeometryItem: the item builds its lists from the text
 * record in BuildGeometry, and a machining made from it by MakeMachining runs ComputeToolpath with
 * its definition. The record also feeds the list text, the post-processor's information and the
 * fingerprint. Moves and pattern steps of an independent item change the reference point in the
 * record.
 */
#include "operations/Gravures.h"

#include <cmath>
#include <cstdio>
#include <memory>

#include "base/strtable.h"
#include "drilling_turning/Transformation.h"
#include "geometry/Matrix44.h"
#include "milling/EngravingPath.h"
#include "milling/PathContext.h"
#include "geometry/Geometrie.h"
#include "geometry/GrElemTree.h"
#include "operations/EngravingText.h"
#include "operations/RecordGroups.h"
#include "pp_host/PpInterface.h"
#include "tools/Cycles_fraisage.h"
#include "tools/DefUsi.h"
#include "tools/Gravure_dialog.h"
#include "tools/Tool.h"
#include "tools/ToolList.h"

namespace {

constexpr UINT IDS_ENGRAVING = 29249;

const CShapeOperation::BlockForm kTextForm = {"<text_shape>", "</text_shape>", "TEXT SHAPE END",
                                              "TEXT SHAPE PARAMETERS", "TEXT_SHAPE_PARAMETERS", true};

CString Text(UINT id, const char* utf8)
{
    return LoadStringOrRegister(id, utf8);
}

// Trimming removes any padding that the coordinate format adds, so the number sits directly behind
// its axis letter.
CString Number(double v)
{
    CString s;
    s.Format(Tool_GetCoordFormat().GetString(), v);
    s.Trim();
    return s;
}

// At most 254 bytes and a terminating zero: the post-processors read the fields as strings.
void CopyField(char (&field)[255], const CString& text)
{
    std::snprintf(field, sizeof field, "%.254s", text.GetString());
}

}  // namespace

// The base constructor must have stored the record first, as BuildGeometry reads it. A virtual
// call made in a constructor runs this class's own version.
CGravures::CGravures(CGravure_dialog* record, int groupNumber) : CShapeOperation(record, groupNumber)
{
    BuildGeometry();
}

// The cast is unchecked, so m_Record must only ever hold a CGravure_dialog; NewRecord creates that
// type, and MakeItem and MakeMachining cast to it as well.
CGravure_dialog* CGravures::GetRecord() const { return static_cast<CGravure_dialog*>(m_Record); }

const CShapeOperation::BlockForm& CGravures::Form() const { return kTextForm; }

CPocket_dialog* CGravures::NewRecord() { return new CGravure_dialog(nullptr, this); }

void CGravures::CopyRecord(CPocket_dialog& to, const CPocket_dialog& from)
{
    static_cast<CGravure_dialog&>(to).CopyParams(static_cast<const CGravure_dialog&>(from));
}

CShapeOperation* CGravures::MakeItem(CPocket_dialog* record, int groupNumber)
{
    return new CGravures(static_cast<CGravure_dialog*>(record), groupNumber);
}

// Uses the inherited constructor, not the one above that lays out the text, and hands over the
// lists that the item has already built.
CShapeOperation* CGravures::MakeMachining(CPocket_dialog* record, CDefUsi* definition, int groupNumber, int order,
                                          COneUsinage& item)
{
    return new CGravures(static_cast<CGravure_dialog*>(record), definition, groupNumber, order, item.geometry,
                         item.walls, item.secondContour, item.machinedGeometry, item.machinedSecondContour, nullptr,
                         item.draftAngles, item.draftTypes, item.draftOverlaps, item.tabs);
}

// Does nothing for a machining or when the record or geometry list is absent. PrepareLists runs
// last because it works on the lists just filled.
void CGravures::BuildGeometry()
{
    CGravure_dialog* rec = GetRecord();
    if (!IsGeometryItem() || !rec || !geometry)
        return;
    Engraving_Build_Path(rec, geometry, secondContour, walls, false);
    PrepareLists();
}

// Seven elements forming a rectangle and then a triangle give (0, 4) and (4, 3): element 3 returns
// to the first start, so the count is 3 - 0 + 1 and the next contour starts at 4. Null entries
// still advance the index, so the results remain valid positions in the tree.
std::vector<std::pair<int, int>> Outline_Closed_Contours(const CGrElemTree& outlines)
{
    std::vector<std::pair<int, int>> runs;
    int first = 0, index = 0;
    CVector start;
    for (POSITION pos = outlines.GetHeadPosition(); pos; ++index) {
        auto* g = dynamic_cast<CGeometrie*>(outlines.GetNext(pos));
        if (!g)
            continue;
        // The first element of a contour is never compared with its own start.
        if (index == first) {
            start = Elem_StartPoint(*g);
            continue;
        }
        if (Elem_EndPoint(*g).Dist(start) < GEOM_TOL) {
            runs.emplace_back(first, index - first + 1);
            first = index + 1;
        }
    }
    return runs;
}

// Runs only for a machining that has a definition. In the engraving context the tool follows the
// text through Engraving_Path; otherwise closed outlines are built and handed to the general
// strategy computation. A cycle that is not a milling cycle gives a zero plunge vector.
void CGravures::ComputeToolpath()
{
    CGravure_dialog* rec = GetRecord();
    if (IsGeometryItem() || !rec || !defUsi)
        return;
    CToolListPage tools(CToolListPage::IDD_DOCUMENT);
    CTool* tool = tools.GetToolOf(defUsi->tool_index, defUsi->use_tool_cut_condition, defUsi->cut_conditions);
    auto* mill = dynamic_cast<CCycles_fraisage*>(defUsi->cycle);
    double A = 0, X = 0, Y = 0, Z = 0, D = 0;
    GetReferences(&A, &X, &Y, &Z, &D);
    const CVector plunge = mill ? CVector(mill->plunge_x, mill->plunge_y, mill->plunge_z) : CVector(0, 0, 0);
    auto context = std::make_unique<CPathContext>(this, defUsi, plunge, D, Z);
    if (rec->m_Context == CCycles_fraisage::CONTEXT_ENGRAVING_SYSTEM) {
        if (tool)
            Engraving_Path(*context, *tool);
        return;
    }
    // Outlines built for the path stand in the machined lists for the computation.
    CGrElemTree outlines, copies, sides;
    Engraving_Build_OutlineText(rec, &outlines, &copies, &sides, true);
    if (!outlines.IsEmpty()) {
        // The three members point at local lists until they are put back below. Nothing in between
        // may return early, or they would be left pointing at destroyed lists.
        CGrElemTree* saved[3] = {machinedGeometry, machinedSecondContour, walls};
        machinedGeometry = &outlines;
        machinedSecondContour = &copies;
        walls = &sides;
        for (const auto& run : Outline_Closed_Contours(outlines))
            context->profileSet.AddChain(outlines, mill ? static_cast<BYTE>(mill->island_geometry) : 0, run.first,
                                         run.second);
        if (mill) {
            // These two settings are written into the definition's own cycle and remain after the
            // computation, unlike the lists, which are restored.
            mill->plunge_position = 1;
            mill->retract_position = 1;
        }
        Compute_Strategy_Path(path, *context, &linkMoves, &secondPath);
        machinedGeometry = saved[0];
        machinedSecondContour = saved[1];
        walls = saved[2];
    }
    // The temporary elements are deleted only after the members have their own lists back, and
    // also when no outline was produced.
    DeleteElems(&outlines);
    DeleteElems(&copies);
    DeleteElems(&sides);
}

CString CGravures::GetListText()
{
    CString text = state == USI_STATE_DISABLED ? "XX " : "";
    text += Text(IDS_ENGRAVING, "Gravure");
    if (CGravure_dialog* rec = GetRecord()) {
        // A copy is trimmed, so the record keeps its leading and trailing blanks.
        CString t = rec->m_Text;
        t.Trim();
        text += "  " + t + " X" + Number(rec->m_RefX.GetValue()) + " Y" + Number(rec->m_RefY.GetValue()) + " Z" +
                Number(rec->m_RefZ.GetValue());
    }
    return text;
}

// Returns 0 on every path, so the result does not tell whether the structure was filled. The Ref
// fields are written only if the path has a start, and the cycle name only if there is a cycle;
// otherwise they keep what the caller put there.
int CGravures::GetTreeInfo(PP_Mivo_SHAPE_INFOS* r)
{
    CGravure_dialog* rec = GetRecord();
    if (!r || !rec)
        return 0;
    r->Kind = 4;
    std::snprintf(r->Text, sizeof r->Text, "%s", "Gravures");
    r->Strategy = strategy;
    double x = 0, y = 0, z = 0;
    if (GetPathStart(&x, &y, &z)) {
        r->Ref_X = x;
        r->Ref_Y = y;
        r->Ref_Z = z;
    }
    GetOriginName(&r->Origin_Name);
    // The user's comment on the cycle takes precedence over the strategy's name.
    if (CCyclesUsi* cycle = defUsi ? defUsi->cycle : nullptr)
        r->Cycle_Name = !cycle->comment.IsEmpty() ? cycle->comment : Strategy_Name(cycle->strategy);
    r->Pos_X = rec->m_RefX.GetValue();
    r->Pos_Y = rec->m_RefY.GetValue();
    r->Pos_Z = rec->m_RefZ.GetValue();
    PP_Mivo_SHAPE_TEXT_AREA& e = r->Engraving;
    e.Radius_Or_Slant = rec->m_Value.GetValue();
    e.Depth_D = rec->m_RefD.GetValue();
    e.Height = rec->m_Height.GetValue();
    e.Width = rec->m_Width.GetValue();
    CopyField(e.Font_Name, rec->m_FontName);
    CopyField(e.Text, rec->m_Text);
    CopyField(e.Char_Spacing, rec->m_CharSpacing);
    CopyField(e.Line_Spacing, rec->m_LineSpacing);
    e.Justification = static_cast<char>(rec->m_Justification);
    e.Strikeout = static_cast<char>(rec->m_Strikeout);
    e.Underlined = static_cast<char>(rec->m_Underline);
    e.Superscript = static_cast<char>(rec->m_Superscript);
    e.On_Radius = static_cast<char>(rec->m_TextOnArc);
    Shape_FillMillTech(r->Mill, defUsi);
    return 0;
}

// The record's two values are crossed over, b into the first result and a into the second. Without
// a record both count as 0, leaving only the operation's own fields.
void CGravures::GetFingerprint(int* first, int* second)
{
    int a = 0, b = 0;
    if (CGravure_dialog* rec = GetRecord())
        rec->GetFingerprint(a, b);
    *first = static_cast<int>(strategy) ^ group ^ b;
    *second = static_cast<int>(materialSide) ^ orderNumber ^ a;
}

void CGravures::ApplyPatternStep(CTransformation* t, int i, int j)
{
    CGravure_dialog* rec = GetRecord();
    if (!t || !IsGeometryItem() || !rec)
        return;
    CVector P(rec->m_RefX.GetValue(), rec->m_RefY.GetValue(), rec->m_RefZ.GetValue());
    Pattern_StepPoint(*t, &P, i, j);
    rec->m_RefX.SetValue(P.x);
    rec->m_RefY.SetValue(P.y);
    rec->m_RefZ.SetValue(P.z);
    // The slant grows with the first index only: 15 with a pattern angle of 10 and i = 2 becomes
    // 35. The step adds to the record's current values, so calling this twice on the same record
    // moves it twice.
    if (rec->m_Slanted)
        rec->m_Value.SetValue(rec->m_Value.GetValue() + t->GetAngle() * i);
}

// Only the point goes through the matrix. A quarter turn about Z takes (10, 0) to (0, 10), yet the
// angle and depth are written back as they were read.
void CGravures::MoveReference(const CMatrix44& m)
{
    double a = 0, x = 0, y = 0, z = 0, d = 0;
    GetReferences(&a, &x, &y, &z, &d);
    CVector p(x, y, z);
    p.Transform(m);
    SetReferences(a, p.x, p.y, p.z, d);
}

void CGravures::MoveBy(const CMatrix44& m)
{
    if (IsDependent() || !IsGeometryItem())
        COneUsinage::MoveBy(m);
    else
        MoveReference(m);
}

void CGravures::RotateTo(const CMatrix44& m)
{
    if (IsDependent() || !IsGeometryItem())
        COneUsinage::RotateTo(m);
    else
        MoveReference(m);
}

// Unlike MoveBy and RotateTo, the base version runs in every case, and an independent geometry
// item then has its reference point mirrored as well.
void CGravures::Mirror(const CMatrix44& m)
{
    COneUsinage::Mirror(m);
    if (IsGeometryItem() && !IsDependent())
        MoveReference(m);
}
