// The post-processing run and the global matrix of an operation in a frame.
#include "pp_host/PpRun.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <set>
#include <vector>

#include "base/dynlib.h"
#include "base/filesys.h"
#include "base/msgbox.h"
#include "base/strtable.h"
#include "fleetbank/MachineRecords.h"
#include "geometry/Arc_type.h"
#include "geometry/GrElemTree.h"
#include "geometry/Goto_IJK_type.h"
#include "geometry/Goto_type.h"
#include "geometry/PolylineIJK_type.h"
#include "geometry/Referentiel.h"
#include "geometry/Tech_infos_type.h"
#include "operations/OneUsinage.h"
#include "pp_host/PpDocument.h"
#include "pp_host/PpInterface.h"
#include "tools/Tool.h"
#include "ui/CommonDialogs.h"

const char* const Pp_Entry_Names[PP_ENTRY_COUNT] = {
    "Pp_Init",        "Pp_Ask",          "Pp_Begin_Prog",    "Pp_End_Prog",         "Pp_Begin_Tool",
    "Pp_End_Tool",    "Pp_Begin_Shape",  "Pp_End_Shape",     "Pp_End",              "Pp_Goto",
    "Pp_Segment",     "Pp_Arc",          "Pp_Spline",        "Pp_Set_Feed",         "Pp_Set_Spindle",
    "Pp_Begin_Sub",   "Pp_End_Sub",      "Pp_Call_Sub",      "Pp_Set_Cutcom",       "Pp_Tool_Change",
    "Pp_Func",        "Pp_Change_Origin", "Pp_Tech_Infos",   "Pp_Pause",            "Pp_Comment",
    "Pp_Rot_Tables",  "Pp_Version",      "Pp_Stop",          "Pp_Get_Output_Units", "Pp_Begin_Cycle",
    "Pp_End_Cycle",   "Pp_Polyline",     "Pp_PolylineIJK",   "Pp_Set_Coolant",      "Pp_SetTurretBrake",
};

namespace {

// Indexes into Pp_Entry_Names.
enum Entry {
    E_Init, E_Ask, E_Begin_Prog, E_End_Prog, E_Begin_Tool,
    E_End_Tool, E_Begin_Shape, E_End_Shape, E_End, E_Goto,
    E_Segment, E_Arc, E_Spline, E_Set_Feed, E_Set_Spindle,
    E_Begin_Sub, E_End_Sub, E_Call_Sub, E_Set_Cutcom, E_Tool_Change,
    E_Func, E_Change_Origin, E_Tech_Infos, E_Pause, E_Comment,
    E_Rot_Tables, E_Version, E_Stop, E_Get_Output_Units, E_Begin_Cycle,
    E_End_Cycle, E_Polyline, E_PolylineIJK, E_Set_Coolant, E_SetTurretBrake,
};

typedef BYTE (*PpEntry)();

enum { IDS_PP_TOO_OLD = 105, IDS_CANNOT_OPEN = 111 };

void RegisterStrings()
{
    static std::once_flag once;
    std::call_once(once, [] {
        static const StringTableRow rows[] = {
            {IDS_PP_TOO_OLD, "ERREUR: Le Post-processeur (.dll) a une version trop ancienne."},
            {IDS_CANNOT_OPEN, "Impossible d'ouvrir:"},
        };
        RegisterStringTable(rows, sizeof rows / sizeof rows[0]);
    });
}

// The plug-in file a name stands for: the file itself, or, for a name written on Windows
// ("x.dll"), the file of the same base name with this platform's extension. Empty when
// neither exists.
CString PluginFile(const CString& path)
{
    if (PathFileExists(path))
        return path;
    const int dot = path.ReverseFind('.');
    const int slash = std::max(path.ReverseFind('/'), path.ReverseFind('\\'));
    if (dot > slash && path.Mid(dot).CompareNoCase(".dll") == 0) {
        const CString so = path.Left(dot) + ".so";
        if (PathFileExists(so))
            return so;
    }
    return CString();
}

CString FileNameOf(const CString& path)
{
    const int slash = std::max(path.ReverseFind('/'), path.ReverseFind('\\'));
    return path.Mid(slash + 1);
}

// Every element of the first three rows and of the translation times the factor.
CMatrix44 Scaled(CMatrix44 m, double factor)
{
    if (factor != 1.0) {
        for (int i = 0; i < 15; ++i)
            if (i % 4 != 3)
                m.m[i] *= factor;
    }
    return m;
}

bool HasOriginNumber(const CReferentiel* frame)
{
    return frame && !frame->GetDefinition().m_OrigNumber.GetText().IsEmpty();
}

int TruncatedInt(double v)
{
    return (v == v) ? static_cast<int>(std::clamp(v, -2147483648.0, 2147483647.0)) : 0;
}

// A geometry element of the run's path with the feed in force where it stands.
struct PpPathItem {
    CGraphicElem* e;
    double feed;
};

// One run, from the bound plug-in to its last call.
class CPpRun {
public:
    CPpRun(CPpDocument& doc, PpEntry* entries) : m_Doc(doc), m_E(entries) {}

    // False when a call answered 0.
    bool Run();

private:
    BYTE Call(Entry e) { return m_E[e](); }
    bool Operation(POSITION pos, COneUsinage* op);
    // False when a call answered 0.
    bool TechRecord(const CTech_infos_type* tech, COneUsinage* op);
    bool Element(CGraphicElem* e);
    int NextToolIndex(POSITION pos);
    // The factor from the unit the document holds its lengths in to the unit asked.
    double UnitFactor(BYTE asked) const;

    CPpDocument& m_Doc;
    PpEntry* m_E;
    CGrElemTree m_Path;  // the run's path list; holds the elements without owning them
    int m_PrevTool = -1;
    int m_CurTool = -1;
    const CReferentiel* m_PrevFrame = nullptr;
    const CReferentiel* m_OpFrame = nullptr;
    // The outcome for the previous frame: adopted, or refused with the frame that stayed current.
    bool m_FrameAdopted = false;
    const CReferentiel* m_RefusedCurrent = nullptr;
    signed char m_LastOrigin = 0;
    bool m_CentrePath = false;  // the operation's path is the tool centre's (corrector 1)
    bool m_Skipping = false;
    double m_Factor = 1.0;
    // Subprogram bodies by number, as their start records delimit them in the run's paths, and
    // the call and end records of calls whose elements are no copy of the body they call.
    std::map<int, std::vector<PpPathItem>> m_Bodies;
    std::set<const CGraphicElem*> m_InlineCalls;
    void FindInlineCalls();
};

namespace {

bool Near(const CVector& a, const CVector& b)
{
    return a.Dist(b) < 1e-6 * (1 + std::max(a.Length(), b.Length()));
}

// The call's geometry is the body's moved by one translation: the same elements in the same
// order and sense, at the same feeds (records that only repeat the feed in force may differ).
bool SameMovedPath(const std::vector<PpPathItem>& body, const std::vector<PpPathItem>& call)
{
    if (body.size() != call.size())
        return false;
    if (body.empty())
        return true;
    const CVector T = Elem_StartPoint(*static_cast<CGeometrie*>(call[0].e)) -
                      Elem_StartPoint(*static_cast<CGeometrie*>(body[0].e));
    for (size_t i = 0; i < body.size(); ++i) {
        CGraphicElem* x = body[i].e;
        CGraphicElem* y = call[i].e;
        const int type = x->GetType();
        if (type != y->GetType() || std::fabs(body[i].feed - call[i].feed) > 1e-9)
            return false;
        auto* g = static_cast<CGeometrie*>(x);
        auto* h = static_cast<CGeometrie*>(y);
        if (!Near(Elem_StartPoint(*g) + T, Elem_StartPoint(*h)) || !Near(Elem_EndPoint(*g) + T, Elem_EndPoint(*h)) ||
            std::fabs(g->GetLength() - h->GetLength()) > 1e-6 * (1 + g->GetLength()))
            return false;
        if (type == PP_ELEM_ARC) {
            auto* c = static_cast<CArc_type*>(x);
            auto* d = static_cast<CArc_type*>(y);
            if (!Near(c->GetMiddle() + T, d->GetMiddle()) || std::fabs(c->GetRadius() - d->GetRadius()) > 1e-9)
                return false;
        }
        if (type == PP_ELEM_MOVE) {
            auto* m = static_cast<CGoto_type*>(x);
            auto* n = static_cast<CGoto_type*>(y);
            if (m->GetMoveType() != n->GetMoveType() || std::fabs(m->GetSpeed() - n->GetSpeed()) > 1e-9)
                return false;
        }
    }
    return true;
}

} // namespace

// A call whose elements do not repeat the body it names (another order, another sense, other
// elements or feeds) would have the plug-in cut the body where the path runs otherwise: its
// records are passed over and its elements go out as they are.
void CPpRun::FindInlineCalls()
{
    m_InlineCalls.clear();
    // The path's records and geometry in order, each geometry element with its feed.
    struct Step {
        CGraphicElem* e;
        int kind;  // the record's kind, -1 for geometry
        int number;
        double feed;
    };
    std::vector<Step> steps;
    double feed = Pp.Feed;
    for (POSITION p = m_Path.GetHeadPosition(); p;) {
        CGraphicElem* e = m_Path.GetNext(p);
        if (e->GetType() == PP_ELEM_TECH) {
            const auto* t = static_cast<const CTech_infos_type*>(e);
            const int kind = t->GetKind();
            if (kind == TECH_FEED)
                feed = t->GetValue();
            if (kind == TECH_SUB_BEGIN || kind == TECH_SUB_CALL || kind == TECH_SUB_END)
                steps.push_back({e, kind, static_cast<int>(std::trunc(t->GetValue())), feed});
            continue;
        }
        steps.push_back({e, -1, 0, feed});
    }
    for (size_t i = 0; i < steps.size(); ++i) {
        const Step& s = steps[i];
        if (s.kind != TECH_SUB_BEGIN && s.kind != TECH_SUB_CALL)
            continue;
        // The geometry up to the end record of the same number (nested ones counted).
        std::vector<PpPathItem> items;
        const CGraphicElem* end = nullptr;
        int depth = 0;
        for (size_t j = i + 1; j < steps.size() && !end; ++j) {
            const Step& t = steps[j];
            if (t.kind == -1)
                items.push_back({t.e, t.feed});
            else if (t.kind != TECH_SUB_END)
                ++depth;
            else if (depth == 0 && t.number == s.number)
                end = t.e;
            else if (depth > 0)
                --depth;
        }
        if (!end)
            continue;
        if (s.kind == TECH_SUB_BEGIN) {
            m_Bodies[s.number] = std::move(items);
            continue;
        }
        const auto body = m_Bodies.find(s.number);
        if (body == m_Bodies.end() || !SameMovedPath(body->second, items)) {
            m_InlineCalls.insert(s.e);
            m_InlineCalls.insert(end);
        }
    }
}

bool CPpRun::Run()
{
    Pp_SetRunUnitFactor(1.0);
    if (!Call(E_Init) || !Call(E_Ask) || !Call(E_Begin_Prog))
        return false;
    Pp.Shape_Num = 0;
    Pp.Tool_Num = 0;
    CPpUsinageList& order = m_Doc.GetMachiningOrder();
    for (POSITION pos = order.GetHeadPosition(); pos;) {
        const POSITION here = pos;
        COneUsinage* op = order.GetNext(pos);
        if (m_CurTool != -1)
            m_PrevTool = m_CurTool;
        Pp.Set_Pos_Usi(here);
        if (!op || op->GetState() == 1)
            continue;
        if (!Operation(here, op))
            return false;
    }
    Pp_SetRunUnitFactor(1.0);
    if (Call(E_End_Prog))
        Call(E_End);
    return true;
}

bool CPpRun::Operation(POSITION pos, COneUsinage* op)
{
    // The path list: the opening sequence (links, tool change, approach), the first path,
    // then the part-profile list when it is a list of its own, else the second path.
    m_Path.CGraphicElemList::RemoveAll();
    Pp.Set_Pos_Path(nullptr);
    m_Path.CGraphicElemList::AddTail(&op->linkMoves);
    if (op->path)
        m_Path.CGraphicElemList::AddTail(op->path);
    CGrElemTree* second =
        (op->partProfilePath && op->partProfilePath != op->secondPath) ? op->partProfilePath : op->secondPath;
    if (second && second != op->path)
        m_Path.CGraphicElemList::AddTail(second);
    m_Doc.SetCurrentPathList(&m_Path);

    CMatrix44 m = op->placement;
    Pp.Set_GlobMat(m);
    Pp.Set_Usi(op);

    m_CurTool = op->GetToolIndex();
    const bool newTool = m_CurTool != -1 && m_CurTool != m_PrevTool;
    if (newTool)
        Pp.Tool_Num = m_CurTool;
    // A milling operation whose corrector is the tool centre path (1) carries a path already
    // offset by the tool's radius: its compensation records are not handed on, or the
    // controller would take the radius a second time.
    {
        PP_Mivo_SHAPE_INFOS shape{};
        op->GetTreeInfo(&shape);
        m_CentrePath = shape.Kind != 3 && shape.Kind != 9 && shape.Mill.Corrector_On == 1;
    }
    if (!Call(E_Begin_Shape))
        return false;
    if (newTool && !Call(E_Begin_Tool))
        return false;

    const CReferentiel* frame = op->attributes.GetReferential();
    if (!frame)
        frame = m_Doc.GetDefaultRef();
    m_OpFrame = frame;
    Pp.Set_GlobCurRef(const_cast<CReferentiel*>(frame));
    // A frame is offered once; every operation in it is output as the first one was.
    if (frame != m_PrevFrame) {
        m_LastOrigin = static_cast<signed char>(Call(E_Change_Origin));
        m_FrameAdopted = m_LastOrigin != 0 && HasOriginNumber(frame);
        m_RefusedCurrent = m_PrevFrame;
    }
    if (m_FrameAdopted) {
        m = Build_Usi_GlobMat(m_LastOrigin, op, frame);
        Pp.Set_GlobMat(m);
    } else {
        Pp.Set_GlobCurRef(const_cast<CReferentiel*>(m_RefusedCurrent));
    }
    m_PrevFrame = frame;

    m_Factor = UnitFactor(Call(E_Get_Output_Units));
    Pp_SetRunUnitFactor(m_Factor);
    m = Scaled(m, m_Factor);
    Pp.Set_GlobMat(m);

    // The holes' calls stay: the plug-ins count the holes by them.
    if (op->GetKind() != 3)
        FindInlineCalls();
    Pp.Elem_Count = m_Path.GetCount();
    Pp.Elem_Num = 0;
    for (POSITION e = m_Path.GetHeadPosition(); e;) {
        Pp.Set_Pos_Path(e);
        CGraphicElem* elem = m_Path.GetNext(e);
        if (!Element(elem))
            return false;
        ++Pp.Elem_Num;
    }
    if (!Call(E_End_Cycle))
        return false;
    if (m_CurTool != -1 && m_CurTool != NextToolIndex(pos) && !Call(E_End_Tool))
        return false;
    if (!Call(E_End_Shape))
        return false;
    ++Pp.Shape_Num;
    return true;
}

int CPpRun::NextToolIndex(POSITION pos)
{
    CPpUsinageList& order = m_Doc.GetMachiningOrder();
    order.GetNext(pos);
    while (pos) {
        const COneUsinage* op = order.GetNext(pos);
        if (op && op->GetState() != 1 && op->GetToolIndex() != -1)
            return op->GetToolIndex();
    }
    return -1;
}

double CPpRun::UnitFactor(BYTE asked) const
{
    if (asked == 0)
        return 1.0;
    const int unit = asked - 1;
    const int held = m_Doc.GetUnitSetting();
    if (unit == 1 && held == 0)
        return 1.0 / 25.4;
    if (unit == 0 && held == 1)
        return 25.4;
    return 1.0;
}

bool CPpRun::Element(CGraphicElem* e)
{
    const int type = e->GetType();
    if (type == PP_ELEM_TECH && !TechRecord(static_cast<const CTech_infos_type*>(e), static_cast<COneUsinage*>(Pp.Usi)))
        return false;
    Entry entry;
    switch (type) {
    case PP_ELEM_SEGMENT:
        entry = E_Segment;
        break;
    case PP_ELEM_ARC:
        if (IsEqual(static_cast<CArc_type*>(e)->GetRadius(), 0.0))
            return true;
        entry = E_Arc;
        break;
    case PP_ELEM_POLYLINE:
        entry = E_Polyline;
        break;
    case PP_ELEM_MOVE:
    case PP_ELEM_MOVE_IJK:
        entry = E_Goto;
        break;
    case PP_ELEM_SPLINE:
        entry = E_Spline;
        break;
    case PP_ELEM_POLYLINE_IJK:
        entry = E_PolylineIJK;
        break;
    default:
        return true;
    }
    if (!m_Skipping && !Call(entry))
        return false;
    // The rotary-axes conversion of a tool axis leaves the position as it is, so the
    // current point is the element's end in machine coordinates for every type.
    CVector end;
    if (type == PP_ELEM_MOVE_IJK)
        static_cast<CGoto_IJK_type*>(e)->ComputePosition(end.x, end.y, end.z, nullptr);
    else
        end = Elem_EndPoint(*static_cast<CGeometrie*>(e));
    Pp.Local2Machine(end, &end);
    Pp.Cur_X = end.x;
    Pp.Cur_Y = end.y;
    Pp.Cur_Z = end.z;
    return true;
}

bool CPpRun::TechRecord(const CTech_infos_type* tech, COneUsinage* op)
{
    const double value = tech->GetValue();
    const int kind = tech->GetKind();
    const MachMecaProperties& meca = m_Doc.GetMecaProperties();
    auto unlessSkipping = [&](Entry e) { return m_Skipping || Call(e) != 0; };
    // A call that is not its body's path, and its end: its elements go out where they stand.
    if ((kind == TECH_SUB_CALL || kind == TECH_SUB_END) && !m_InlineCalls.empty() && m_InlineCalls.count(tech))
        return true;
    switch (kind) {
    case TECH_FEED: {
        // A feed per revolution (a lathe tool's) keeps to the machine's feeds per minute at the
        // spindle speed in force (0.3 per revolution is not raised to a minimum of 1 per
        // minute); at a cutting speed, whose revolutions vary, it goes out as it is.
        const CTool* tool = op ? Pp_OperationTool(Pp, op) : nullptr;
        if (tool && tool->cut_conditions.units == 1) {
            const double n = Pp.Spindle_Speed;
            Pp.Feed = n > 0.0005 && std::fabs(value) >= 0.0005 ? MachMeca_LimitFeed(meca, value * n) / n : value;
        } else {
            Pp.Feed = MachMeca_LimitFeed(meca, value);
        }
        return unlessSkipping(E_Set_Feed);
    }
    case TECH_SUB_BEGIN: {
        Pp.Sub_Num = TruncatedInt(value);
        const BYTE r = Call(E_Begin_Sub);
        if (r == 2)
            m_Skipping = true;
        return r != 0;
    }
    case TECH_SUB_END: {
        Pp.Sub_Num = TruncatedInt(value);
        const BYTE r = Call(E_End_Sub);
        m_Skipping = false;
        return r != 0;
    }
    case TECH_SUB_CALL: {
        Pp.Sub_Num = TruncatedInt(value);
        const BYTE r = Call(E_Call_Sub);
        m_Skipping = r != 2;
        return r != 0;
    }
    case TECH_SPINDLE_STOP:
    case TECH_SPINDLE_CW:
    case TECH_SPINDLE_CCW:
        Pp.Spindle_Speed = MachMeca_LimitSpindle(meca, value);
        Pp.Spindle_Dir = static_cast<char>(kind - 6);
        return unlessSkipping(E_Set_Spindle);
    case TECH_CUTCOM_LEFT:
    case TECH_CUTCOM_RIGHT:
    case TECH_CUTCOM_OFF:
        if (m_CentrePath)
            return true;
        Pp.Cutcom_Side = static_cast<char>(kind - 9);
        Pp.Cutcom_Value = value;
        return unlessSkipping(E_Set_Cutcom);
    case TECH_CYCLE_BEGIN:
        return Call(E_Begin_Cycle) != 0;
    case TECH_TOOL_CHANGE:
        return m_CurTool == m_PrevTool || unlessSkipping(E_Tool_Change);
    case TECH_FUNCTION:
        return unlessSkipping(E_Func);
    case TECH_TURN_PROFILE:
    case TECH_TURN_THREAD:
        return Call(E_Tech_Infos) != 0;
    case TECH_PAUSE:
        return unlessSkipping(E_Pause);
    case TECH_COMMENT:
        return unlessSkipping(E_Comment);
    case TECH_STOP:
        return unlessSkipping(E_Stop);
    case TECH_COOLANT:
        return unlessSkipping(E_Set_Coolant);
    case TECH_ROT_TABLES:
        return unlessSkipping(E_Rot_Tables);
    case TECH_FRAME_SILENT:
        if (!m_Skipping) {
            const CReferentiel* g = tech->GetLinkedFrame();
            Pp.Set_GlobMat(Scaled(Build_Usi_GlobMat(m_LastOrigin, op, g), m_Factor));
            Pp.Set_GlobCurRef(const_cast<CReferentiel*>(g));
        }
        return true;
    case TECH_BLOCK_BEGIN:
    case TECH_BLOCK_BEGIN2: {
        const BYTE r = Call(E_Tech_Infos);
        if (r == 2)
            m_Skipping = true;
        return r != 0;
    }
    case TECH_BLOCK_END:
    case TECH_BLOCK_END2: {
        const BYTE r = Call(E_Tech_Infos);
        if (r == 2)
            m_Skipping = false;
        return r != 0;
    }
    case TECH_BLOCK_END_ALWAYS:
        m_Skipping = false;
        return Call(E_Tech_Infos) != 0;
    case TECH_TURRET_BRAKE:
        return unlessSkipping(E_SetTurretBrake);
    case TECH_FRAME_CHANGE:
        if (!m_Skipping) {
            const CReferentiel* g = tech->GetLinkedFrame();
            Pp.Set_GlobMat(Scaled(Build_Usi_GlobMat(3, op, g), m_Factor));
            Pp.Set_GlobCurRef(const_cast<CReferentiel*>(g));
            if (g != m_OpFrame)
                Call(E_Change_Origin);
        }
        return true;
    default:
        return true;
    }
}

// Loads the plug-in of the document's machine; null when the run ends here. path receives
// the path that names the configuration.
HMODULE LoadPlugin(CPpDocument& doc, CString& path)
{
    const CString name = doc.GetMecaProperties().postprocessor;
    if (!name.IsEmpty() && name != "DEFAULT") {
        path = name.SpanExcluding("|");
        doc.ResolveDataPath(path);
    } else {
        path.Format("%s\\pps\\*.dll", doc.GetProgramFolder().GetString());
    }
    CString load = PluginFile(path);
    if (load.IsEmpty()) {
        load.Format("%s\\pps\\%s", doc.GetProgramFolder().GetString(), FileNameOf(path).GetString());
        const CString found = PluginFile(load);
        if (!found.IsEmpty())
            load = found;
    }
    if (HMODULE lib = LoadLibrary(load))
        return lib;

    CFileDialog dialog(TRUE, nullptr, load, OFN_HIDEREADONLY | OFN_ENABLESIZING,
                       "Extention d'application (*.DLL)|*.dll||");
    const int slash = std::max(load.ReverseFind('/'), load.ReverseFind('\\'));
    dialog.m_ofn.strInitialDir = slash >= 0 ? load.Left(slash) : CString();
    if (dialog.DoModal() != IDOK)
        return nullptr;
    path = dialog.GetPathName();
    const CString chosen = PluginFile(path);
    HMODULE lib = LoadLibrary(chosen.IsEmpty() ? path : chosen);
    if (!lib) {
        CString text = LoadString(IDS_CANNOT_OPEN);
        text += path;
        text += " Erreur: ";
        text += GetLastErrorText();
        AfxMessageBox(text, MB_OK);
    }
    return lib;
}

} // namespace

CMatrix44 Build_Usi_GlobMat(signed char originResult, const COneUsinage* operation, const CReferentiel* frame)
{
    const CMatrix44 placement = operation ? operation->placement : CMatrix44();
    const CMatrix44 framePlacement = frame ? frame->GetPlacement() : CMatrix44();
    if (originResult == 0 || !HasOriginNumber(frame))
        return placement * framePlacement;
    switch (originResult) {
    case 1:
        return placement;
    case 2: {
        const CDialogReferentiel& def = frame->GetDefinition();
        const int s = def.m_SelSolution == 1 ? 1 : 0;
        CMatrix44 rotary;
        if (CPpDocument* doc = static_cast<CPpDocument*>(Pp.Handle))
            doc->RotaryAxesMatrix(rotary, def.m_RotAngles[s], def.m_RotAngles[2 + s]);
        return placement * framePlacement * rotary;
    }
    case 3: {
        CMatrix44 m = placement;
        CVector origin(0, 0, 0);
        origin.Transform(framePlacement);
        m.AddTranslation(origin.x, origin.y, origin.z);
        return m;
    }
    default:
        return placement;
    }
}

void RunPostProcessor()
{
    CPpDocument* doc = static_cast<CPpDocument*>(Pp.Handle);
    if (!doc)
        return;
    RegisterStrings();
    CString path;
    HMODULE lib = LoadPlugin(*doc, path);
    if (!lib)
        return;

    PpEntry entries[PP_ENTRY_COUNT] = {};
    bool missing = false;
    for (int i = 0; i < PP_ENTRY_COUNT; ++i) {
        entries[i] = reinterpret_cast<PpEntry>(GetProcAddress(lib, Pp_Entry_Names[i]));
        if (!entries[i]) {
            missing = true;
            AfxMessageBox(CString("Routine not found:") + Pp_Entry_Names[i], MB_OK);
        }
    }
    if (missing) {
        FreeLibrary(lib);
        return;
    }
    if (static_cast<signed char>(entries[E_Version]()) < 1) {
        AfxMessageBox(LoadString(IDS_PP_TOO_OLD), MB_OK);
        FreeLibrary(lib);
        return;
    }
    Pp.Set_GlobMat(CMatrix44());
    Pp.Set_GlobCurRef(nullptr);
    Pp.Set_Config_Name(path);
    Pp.Init();
    {
        PpRotTablesScope rotTables;
        CPpRun run(*doc, entries);
        run.Run();
        doc->SetCurrentPathList(nullptr);
        Pp.Set_Pos_Path(nullptr);
    }
    FreeLibrary(lib);
}
