// Finding, loading and binding the machine's post-processor plug-in.
#include <filesystem>
#include <fstream>

#include "PpDocTestUtil.h"
#include "ui/CommonDialogs.h"

namespace {

namespace fs = std::filesystem;

// Paths with "\\" separators written as "/".
std::string Slashes(std::string s)
{
    for (char& c : s)
        if (c == '\\')
            c = '/';
    return s;
}

// Gives each test its own empty data folder, so a plug-in is found there only if the test placed
// it. The pps folder is the program's real one and is shared, which is why files put there are
// tracked one by one.
class PpLoadTest : public PpDocTest {
protected:
    void SetUp() override
    {
        PpDocTest::SetUp();
        UiTestReset();
        // mkdtemp replaces the X characters in place, so the pattern has to be a writable array.
        char pattern[] = "/tmp/pp_load_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        data = pattern;
        SetDataFolder(data.c_str());
        pps = std::string(::GetProgramFolder().GetString()) + "/pps";
    }
    void TearDown() override
    {
        // A test may already have removed a placed file itself; fs::remove then just returns
        // false. The pps folder must stay, so only the copies go.
        for (const std::string& f : placed)
            fs::remove(f);
        fs::remove_all(data);
        PpDocTest::TearDown();
    }
    // Puts a copy of the recording plug-in at the path, removed after the test.
    void Place(const std::string& path)
    {
        // copy_file does not create folders: a subfolder must exist before a plug-in is placed in
        // it.
        fs::copy_file(MIVO_PP_REC_PLUGIN, path, fs::copy_options::overwrite_existing);
        placed.push_back(path);
    }
    std::string data;
    std::string pps;
    std::vector<std::string> placed;
};

TEST_F(PpLoadTest, DefaultOrNoNameOpensTheDialogOnThePpsFolder)
{
    for (const char* name : {"DEFAULT", ""}) {
        SCOPED_TRACE(name);
        RecPp_Log()->Clear();
        UiTestReset();
        doc.m_Meca.postprocessor = name;
        // The answer has to be queued before the run, which asks for it while looking for the
        // plug-in. FALSE stands for Cancel.
        UiTestPushFileDialogAnswer("", FALSE);
        Run();
        ASSERT_EQ(UiTestFileDialogs().size(), 1u);
        const UiTestFileDialogRecord& d = UiTestFileDialogs()[0];
        EXPECT_TRUE(d.open);
        EXPECT_STREQ(d.filter, "Extention d'application (*.DLL)|*.dll||");
        EXPECT_EQ(std::string(d.fileName.GetString()), std::string(::GetProgramFolder().GetString()) + "\\pps\\*.dll");
        EXPECT_EQ(std::string(d.initialDir.GetString()), std::string(::GetProgramFolder().GetString()) + "\\pps");
        EXPECT_TRUE(d.flags & OFN_HIDEREADONLY);
        // Cancel: nothing called, nothing said.
        EXPECT_TRUE(RecPp_Log()->calls.empty());
        EXPECT_TRUE(boxes.empty());
    }
}

TEST_F(PpLoadTest, ChosenInTheDialog)
{
    doc.m_Meca.postprocessor = "DEFAULT";
    UiTestPushFileDialogAnswer(MIVO_PP_REC_PLUGIN);
    Run();
    EXPECT_EQ(Names().back(), "Pp_End");
    EXPECT_EQ(RecPp_Log()->texts["config"], MIVO_PP_REC_PLUGIN);
}

TEST_F(PpLoadTest, NameFromTheDataFolderThenThePpsFolder)
{
    // The part from the bar on does not belong to the file name: the configuration path expected
    // below ends in mypost.dll. That path also keeps the .dll extension although the file loaded
    // is mypost.so.
    doc.m_Meca.postprocessor = "mypost.dll|-x";
    const std::string dataPath = data + "/mypost.dll";
    // In the data folder, under this platform's extension.
    Place(data + "/mypost.so");
    Run();
    EXPECT_EQ(Names().back(), "Pp_End");
    EXPECT_EQ(Slashes(RecPp_Log()->texts["config"]), dataPath);
    EXPECT_TRUE(UiTestFileDialogs().empty());

    // Not in the data folder: the program's pps folder, the configuration name unchanged.
    fs::remove(data + "/mypost.so");
    // The copy in the data folder had to go first, since that folder is searched before pps. The
    // configuration path still names the data folder although the library now comes from pps.
    Place(pps + "/mypost.so");
    RecPp_Log()->Clear();
    Run();
    EXPECT_EQ(Names().back(), "Pp_End");
    EXPECT_EQ(Slashes(RecPp_Log()->texts["config"]), dataPath);
    EXPECT_FALSE(IsLoaded((pps + "/mypost.so").c_str()));

    // A relative folder goes behind the data folder too.
    fs::create_directory(data + "/sub");
    Place(data + "/sub/other.so");
    doc.m_Meca.postprocessor = "sub/other.so";
    RecPp_Log()->Clear();
    Run();
    EXPECT_EQ(Slashes(RecPp_Log()->texts["config"]), data + "/sub/other.so");
    EXPECT_TRUE(boxes.empty());
}

TEST_F(PpLoadTest, MissingEntryPointsAreNamedAndNothingIsCalled)
{
    doc.m_Meca.postprocessor = MIVO_PP_REC_PLUGIN_MISSING;
    Run();
    // The search goes on after the first missing routine, so each gets its own box. An empty call
    // log means that not even Pp_Version was called.
    EXPECT_EQ(boxes, (std::vector<std::string>{"Routine not found:Pp_PolylineIJK", "Routine not found:Pp_Set_Coolant"}));
    EXPECT_TRUE(RecPp_Log()->calls.empty());
    EXPECT_FALSE(IsLoaded(MIVO_PP_REC_PLUGIN_MISSING));
}

TEST_F(PpLoadTest, AnOldVersionIsRefused)
{
    for (int version : {0, 255 /* -1 as a signed byte */}) {
        RecPp_Log()->Clear();
        boxes.clear();
        Answer("Pp_Version", version);
        Run();
        // The version is asked before any other entry point, so a refused plug-in has had no
        // chance to initialise or write anything.
        EXPECT_EQ(Names(), std::vector<std::string>{"Pp_Version"});
        EXPECT_EQ(boxes, std::vector<std::string>{"ERREUR: Le Post-processeur (.dll) a une version trop ancienne."});
        EXPECT_FALSE(IsLoaded(MIVO_PP_REC_PLUGIN));
    }
}

TEST_F(PpLoadTest, AFileThatIsNoLibrary)
{
    const std::string bad = data + "/bad.so";
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the run opens it.
    std::ofstream(bad) << "not a library\n";
    doc.m_Meca.postprocessor = "bad.dll";
    // The load fails, the dialog offers the file again; chosen, it fails with its reason.
    UiTestPushFileDialogAnswer(bad.c_str());
    Run();
    // There is one dialog for two failed loads: the first failure opens it without a message, the
    // second ends the attempt with a box.
    ASSERT_EQ(UiTestFileDialogs().size(), 1u);
    EXPECT_EQ(Slashes(UiTestFileDialogs()[0].fileName.GetString()), bad);
    ASSERT_EQ(boxes.size(), 1u);
    const std::string prefix = "Impossible d'ouvrir:" + bad + " Erreur: ";
    EXPECT_EQ(boxes[0].substr(0, prefix.size()), prefix);
    // The reason is the system loader's own wording, so the test asks only that it names the file
    // and is not empty.
    EXPECT_NE(boxes[0].find("bad.so"), std::string::npos);
    EXPECT_GT(boxes[0].size(), prefix.size());
    EXPECT_TRUE(RecPp_Log()->calls.empty());

    // A name that exists nowhere: the dialog, then Cancel.
    boxes.clear();
    UiTestReset();
    doc.m_Meca.postprocessor = "nowhere.dll";
    UiTestPushFileDialogAnswer("", FALSE);
    Run();
    ASSERT_EQ(UiTestFileDialogs().size(), 1u);
    // A name found in neither folder is proposed under pps, whereas bad.so above, which exists,
    // was proposed at its place in the data folder.
    EXPECT_EQ(std::string(UiTestFileDialogs()[0].fileName.GetString()),
              std::string(::GetProgramFolder().GetString()) + "\\pps\\nowhere.dll");
    EXPECT_TRUE(boxes.empty());
}

} // namespace
