// A document for the post-processing host's tests, operations of test kinds, builders of
// tool paths, and the log of the recording plug-in.
#pragma once

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "RecPp.h"
#include "base/filesys.h"
#include "base/msgbox.h"
#include "document/AppState.h"
#include "document/UsinagesDoc.h"
#include "drilling_turning/holes/Percage_dialog.h"
#include "fleetbank/MachineRecords.h"
#include "geometry/ProgramOriginElem.h"
#include "geometry/Arc_type.h"
#include "geometry/Goto_IJK_type.h"
#include "geometry/GrElemTree.h"
#include "geometry/PolylineIJK_type.h"
#include "geometry/Referentiel.h"
#include "geometry/Segment_type.h"
#include "geometry/Spline_type.h"
#include "geometry/Tech_infos_type.h"
#include "operations/OneUsinage.h"
#include "operations/tests/OperationTestKind.h"
#include "pp_host/PpDocument.h"
#include "pp_host/PpInterface.h"
#include "pp_host/PpRun.h"
#include "tools/DefUsi.h"
#include "tools/Tool.h"
#include "tools/ToolList.h"
#include "ui/UiTest.h"

// An operation of a kind the test chooses, with the path and the shape record it is given.
class PpTestOperation : public CTestOperation {
public:
    PpTestOperation(int kindCode, int toolIndex) : CTestOperation(0, kindCode)
    {
        strategy = 0;
        if (toolIndex != -1) {
            defUsi = new CDefUsi;
            defUsi->tool_index = toolIndex;
        }
    }
    ~PpTestOperation() override
    {
        definitions.RemoveAll();
        delete holes;
    }
    CPercage_dialog* GetHoleSet() const override { return holes; }
    int GetTreeInfo(PP_Mivo_SHAPE_INFOS* r) override
    {
        r->Kind = static_cast<char>(kind);
        std::strncpy(r->Text, text.c_str(), sizeof r->Text - 1);
        r->Text[sizeof r->Text - 1] = 0;
        r->Strategy = strategy;
        r->Ref_X = reference.x;
        r->Ref_Y = reference.y;
        r->Ref_Z = reference.z;
        r->Origin_Name = originName;
        return 0;
    }

    std::string text = "Test Shape";
    CVector reference{0, 0, 0};
    CPercage_dialog* holes = nullptr;
};

// True while the library is loaded in the process.
inline bool IsLoaded(const char* path)
{
    void* h = dlopen(path, RTLD_NOW | RTLD_NOLOAD);
    if (!h)
        return false;
    dlclose(h);
    return true;
}

// A frame placed by a matrix, with or without an origin-number text.
inline std::unique_ptr<CReferentiel> MakeFrame(const CMatrix44& placement, const char* originNumber,
                                               const char* name = "Face")
{
    auto f = std::make_unique<CReferentiel>();
    f->SetDefinitionMatrix(placement);
    f->UpdateMatrices();
    f->GetDefinition().m_Name = name;
    f->GetDefinition().m_OrigNumber = originNumber;
    return f;
}

// A frame at (x, y, z) turned about Z by the angle (degrees).
inline CMatrix44 Placement(double x, double y, double z, double degreesAboutZ = 0)
{
    CMatrix44 m;
    m.SetRotation(2, DegToRad(degreesAboutZ));
    m.SetTranslation(x, y, z);
    return m;
}

// The settings the document reads, as a test sets them, put back afterwards.
class PpSettingsScope {
public:
    PpSettingsScope() : m_Saved(MivoSettings())
    {
        MivoSettings().systemFilesFolder = MIVO_BINARY_DIR "/tests";
        MivoSettings().programFolder = "";
        MivoSettings().units = 0;
        // The machine database has no machine 1: the document says so while it is built.
        SetMessageBoxHandler([](const MessageBoxRequest&) { return IDOK; });
    }
    ~PpSettingsScope()
    {
        MivoSettings() = m_Saved;
        SetMessageBoxHandler(nullptr);
    }

private:
    CMivoSettings m_Saved;
};

// The machining document, the operations, the tools and the recording plug-in of one test.
class PpDocTest : public ::testing::Test {
protected:
    PpDocTest() : owner(std::make_unique<CUsinagesDoc>()), doc(*owner) {}

    void SetUp() override
    {
        RecPp_Log()->Clear();
        Tool_DocumentList().DeleteTools();
        doc.m_Meca.postprocessor = MIVO_PP_REC_PLUGIN;
        // Pp as a run leaves it before its first operation.
        Pp.Set_GlobMat(CMatrix44());
        Pp.Set_GlobCurRef(nullptr);
        Pp.Set_Usi(nullptr);
        Pp.Set_Pos_Usi(nullptr);
        Pp.Set_Pos_Path(nullptr);
        Pp.Shape_Num = 0;
        Pp.Elem_Num = 0;
        SetMessageBoxHandler([this](const MessageBoxRequest& r) {
            boxes.push_back(r.text.GetString());
            return IDOK;
        });
        CPp::Word_Spacing_On = 0;
    }
    void TearDown() override
    {
        SetMessageBoxHandler(nullptr);
        ClearOps();
        Tool_DocumentList().DeleteTools();
        Pp.Init();
        RecPp_Log()->Clear();
        CPp::Word_Spacing_On = 0;
    }

    // The data folder, the unit setting and the program origin of the document.
    static void SetDataFolder(const std::string& folder) { MivoSettings().systemFilesFolder = folder.c_str(); }
    static void SetUnits(int units) { MivoSettings().units = units; }
    void SetProgramOrigin(const CVector& p) { doc.m_ProgramOrigin->SetStartPoint(p.x, p.y, p.z); }
    // Deletes every operation.
    void ClearOps()
    {
        while (!doc.m_Usinages.IsEmpty())
            delete doc.m_Usinages.RemoveHead();
        doc.m_SortedUsinages.RemoveAll();
    }

    PpTestOperation* AddOp(int tool = -1, int kind = 5, signed char state = 0)
    {
        auto* op = new PpTestOperation(kind, tool);
        op->state = state;
        doc.m_Usinages.AddTail(op);
        doc.m_SortedUsinages.AddTail(op);
        return op;
    }
    // A tool of the document's tool list; the index it got.
    int AddTool(int family, int type, double diameter, const char* description = "")
    {
        CTool* t = new CTool;
        t->Family = family;
        t->type = type;
        t->diameter.SetValue(diameter);
        t->description = description;
        Tool_DocumentList().AddTail(t);
        return Tool_DocumentList().GetCount() - 1;
    }
    // Tools 0 to 3 of the milling family, so that index 3 exists.
    void AddFourTools()
    {
        for (int i = 0; i < 4; ++i)
            AddTool(TOOL_FAMILY_MILL, 0, 6 + i);
    }
    static CTech_infos_type* Tech(COneUsinage* op, int kind, double value = 0)
    {
        auto* t = new CTech_infos_type(static_cast<signed char>(kind), value, 0, 0, 0);
        op->path->AddTail(t);
        return t;
    }
    static CSegment_type* Segment(COneUsinage* op, CVector a, CVector b)
    {
        auto* s = new CSegment_type(a, b);
        op->path->AddTail(s);
        return s;
    }
    static CGoto_type* Move(COneUsinage* op, double x, double y, double z, double feed = 0)
    {
        auto* g = new CGoto_type(0, x, y, z, feed);
        op->path->AddTail(g);
        return g;
    }

    void Run() { RunPostProcessor(); }
    std::vector<std::string> Names() const { return RecPp_Log()->Names(); }
    // The calls of one entry point, in order.
    std::vector<RecPpCall> CallsOf(const char* name) const
    {
        std::vector<RecPpCall> out;
        for (const RecPpCall& c : RecPp_Log()->calls)
            if (c.name == name)
                out.push_back(c);
        return out;
    }
    // The names recorded from the first call of `first` to the first `last` after it.
    std::vector<std::string> Between(const char* first, const char* last) const
    {
        std::vector<std::string> out;
        bool in = false;
        for (const RecPpCall& c : RecPp_Log()->calls) {
            if (c.name == first)
                in = true;
            if (in)
                out.push_back(c.name);
            if (in && c.name == last)
                break;
        }
        return out;
    }
    static void Answer(const char* entry, int result) { RecPp_Log()->results[entry] = result; }

    PpSettingsScope settings;
    std::unique_ptr<CUsinagesDoc> owner;
    CUsinagesDoc& doc;
    std::vector<std::string> boxes;
};
