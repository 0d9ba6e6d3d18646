// What the document tests share: a scratch installation (data folder, settings), operations
// defined here with their own record, a recording message-box handler, and helpers to write a
// document into a file and read files into new documents.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ScratchHome.h"
#include "base/CArchive.h"
#include "base/CFile.h"
#include "base/msgbox.h"
#include "document/AppState.h"
#include "document/Autosave.h"
#include "document/DocumentHost.h"
#include "document/UsinagesDoc.h"
#include "expressions/RecordReaders.h"
#include "geometry/Goto_type.h"
#include "geometry/GrElemTree.h"
#include "geometry/Tech_infos_type.h"
#include "operations/OneUsinage.h"
#include "tools/DefUsi.h"
#include "../../operations/tests/OperationTestKind.h"

namespace docfix {

// An operation of the tests, on the operations' test kind: a kind, the tool index of its
// definition, a time (a pause record in its path), and a record "<test_op>",
// " <data .../>", "</test_op>" that stores its name, kind, strategy, state, group and origin.
class TestOp : public CTestOperation {
public:
    explicit TestOp(int kind = 1, int tool = -1, double minutes = 0, const char* name = "")
        : CTestOperation(1, kind), m_Name(name), m_Minutes(minutes)
    {
        strategy = 0;   // a machining
        defUsi = new CDefUsi;
        defUsi->tool_index = tool;
        if (minutes > 0)
            path->AddTail(new CTech_infos_type(TECH_PAUSE, minutes));
    }
    void SetTool(int tool) { defUsi->tool_index = tool; }
    void Serialize(CArchive& ar) override;

    CString m_Name;
    double m_Minutes;
    signed char writtenState = -1;
};

inline COneUsinage* NewTestOp() { return new TestOp; }

inline void TestOp::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        writtenState = state;
        CString line;
        ar.WriteString("<test_op>\n");
        line.Format(" <data name=\"%s\" kind=\"%d\" strategy=\"%d\" state=\"%d\" group=\"%d\" origin=\"%s\" time=\"%g\"/>\n",
                    m_Name.GetString(), kind, strategy, state, group, originName.GetString(), m_Minutes);
        ar.WriteString(line);
        ar.WriteString("</test_op>\n");
        return;
    }
    // The opening line was read by the document.
    CString line;
    if (!ar.ReadString(line))
        return;
    CString q[8];
    Read_Quoted_List(line, q);
    m_Name = q[0];
    kind = std::atoi(q[1]);
    strategy = static_cast<signed char>(std::atoi(q[2]));
    state = static_cast<signed char>(std::atoi(q[3]));
    group = std::atoi(q[4]);
    originName = q[5];
    m_Minutes = std::atof(q[6]);
    if (m_Minutes > 0)
        path->AddTail(new CTech_infos_type(TECH_PAUSE, m_Minutes));
    // defs="A B": the definitions of the operations read before under those names join this
    // operation's definition list.
    auto* doc = dynamic_cast<CUsinagesDoc*>(GetCurrentUsinagesDoc());
    if (doc && !q[7].IsEmpty()) {
        std::istringstream names(q[7].GetString());
        std::string n;
        while (names >> n)
            for (POSITION pos = doc->m_Usinages.GetHeadPosition(); pos;)
                if (auto* t = dynamic_cast<TestOp*>(doc->m_Usinages.GetNext(pos)); t && t->m_Name == n.c_str())
                    GetDefUsiList()->AddTail(t->GetDefUsi());
    }
    if (!ar.ReadString(line) || line != "</test_op>")
        return;   // not added: the record is refused
    if (doc)
        doc->AddUsinage(this);
}

// Message boxes: their texts are kept, the answers come from a queue (default button else).
struct Boxes {
    Boxes()
    {
        previous = SetMessageBoxHandler([this](const MessageBoxRequest& r) {
            texts.push_back(std::string(Cp1252ToUtf8(r.text.GetString())));
            if (!answers.empty()) {
                const int a = answers.front();
                answers.erase(answers.begin());
                return a;
            }
            return MessageBoxDefaultAnswer(r.type);
        });
    }
    // The handler that was there before (the toolkit's) comes back.
    ~Boxes() { SetMessageBoxHandler(previous); }
    MessageBoxHandler previous;
    bool Any(const std::string& part) const
    {
        for (const std::string& t : texts)
            if (t.find(part) != std::string::npos)
                return true;
        return false;
    }
    std::vector<std::string> texts;
    std::vector<int> answers;
};

inline std::string ReadBytes(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

inline void WriteBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream f(path, std::ios::binary);
    f << bytes;
}

// The file without its preview block (line 2 up to "</PREVIEW_DATA>" and its line end).
inline std::string WithoutPreview(const std::string& bytes)
{
    const size_t start = bytes.find("<PREVIEW_DATA");
    if (start == std::string::npos)
        return bytes;
    const std::string end = "</PREVIEW_DATA>\n";
    const size_t stop = bytes.find(end, start);
    if (stop == std::string::npos)
        return bytes;
    return bytes.substr(0, start) + bytes.substr(stop + end.size());
}

// A scratch installation: data folder with conf/, the machine database of the installation,
// the autosave folder.
class DocTest : public ::testing::Test {
protected:
    // The machine database of the installation, found from the tests folder upwards whatever its depth.
    static std::filesystem::path InstalledMachineDatabase()
    {
        std::filesystem::path dir = std::filesystem::path(MIVO_TEST_SOURCE_DIR);
        for (int up = 0; up < 6 && !dir.empty(); ++up, dir = dir.parent_path()) {
            const std::filesystem::path candidate = dir / "app" / "conf" / "machines.mch";
            if (std::filesystem::exists(candidate))
                return candidate;
        }
        return std::filesystem::path(MIVO_TEST_SOURCE_DIR) / ".." / ".." / "app" / "conf" / "machines.mch";
    }
    void SetUp() override
    {
        home = std::make_unique<ScratchHome>("mivodoc");
        data = home->path() + "/Mivo_DATAS";
        std::filesystem::create_directories(data + "/conf");
        std::filesystem::create_directories(data + "/data");
        std::filesystem::copy_file(InstalledMachineDatabase(), data + "/conf/machines.mch");
        CMivoSettings& s = MivoSettings();
        s = CMivoSettings();
        s.systemFilesFolder = data.c_str();
        s.machineDatabase = (data + "/conf/machines.mch").c_str();
        s.programFolder = home->path().c_str();
        CAutosave::SetFolder((home->path() + "/autosave").c_str());
        CUsinagesDoc::RegisterOperationBlock("<test_op", false, &NewTestOp);
        UsinagesDoc_ResetInternalErrorCount();
    }
    void TearDown() override
    {
        doc.reset();
        SetDocumentHost(nullptr);
        home.reset();
    }
    CUsinagesDoc& NewDoc()
    {
        doc.reset();
        doc = std::make_unique<CUsinagesDoc>();
        EXPECT_TRUE(doc->OnNewDocument());
        return *doc;
    }
    std::string Save(CUsinagesDoc& d, const std::string& name)
    {
        const std::string path = home->path() + "/" + name;
        EXPECT_TRUE(d.OnSaveDocument(path.c_str()));
        return ReadBytes(path);
    }
    std::string Path(const std::string& name) const { return home->path() + "/" + name; }
    // Adds a test operation to the document.
    TestOp* Add(CUsinagesDoc& d, TestOp* op)
    {
        d.AddUsinage(op);
        return op;
    }

    std::unique_ptr<ScratchHome> home;
    std::string data;
    std::unique_ptr<CUsinagesDoc> doc;
};

}  // namespace docfix
