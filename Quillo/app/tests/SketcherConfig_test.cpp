// Quillo.cfg: where it is found, what its key lines set, the file written whole with its
// values encoded, and the dialog's rows, sizes and answers.
#include "QuilloTestKit.h"

#include "Quillo/app/SketcherConfig.h"

#include "controls/PropertyList.h"
#include "document/KaldoApp.h"

#include <cstdlib>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A data folder named by the profile's DirData, in a test home of its own.
struct ConfigTest : ::testing::Test {
    // Root holds all that a test writes: the data folder under d and the profile under home. SetUp
    // builds both and turns XDG_CONFIG_HOME to the test's home, so a CSketcherConfig made
    // afterwards finds this profile and not the user's. TearDown undoes it.
    std::string root, data;
    std::string savedConfigHome;
    void SetUp() override
    {
        // The process number keeps test runs going on at the same time out of each other's
        // folders.
        root = testing::TempDir() + "/quillo_config_" + std::to_string(getpid());
        data = root + "/d";
        ASSERT_EQ(std::system(("rm -rf " + root + " && mkdir -p " + data + "/conf " + root + "/home/mivo/registry").c_str()), 0);
        const char* h = std::getenv("XDG_CONFIG_HOME");
        // Copied at once, since setenv may invalidate the pointer. An empty string stands for a
        // variable that was not set.
        savedConfigHome = h ? h : "";
        setenv("XDG_CONFIG_HOME", (root + "/home").c_str(), 1);
        WriteAll(root + "/home/mivo/registry/software.kaldo.reg", "[Software\\KALDO]\nDirData=sz:" + data + "/\n");
    }
    void TearDown() override
    {
        if (savedConfigHome.empty())
            unsetenv("XDG_CONFIG_HOME");
        else
            setenv("XDG_CONFIG_HOME", savedConfigHome.c_str(), 1);
        std::system(("rm -rf " + root).c_str());
    }
};

TEST_F(ConfigTest, TheProfilesDataFolderNamesTheFileAndTheFolderOfSketches)
{
    CSketcherConfig c;
    // The conf folder exists but has no file in it, so the path is still worked out and the
    // settings keep their defaults.
    c.ReadConfigFile();
    EXPECT_EQ(std::string(c.m_strConfigPath.GetString()), data + "/conf/Quillo.cfg");
    EXPECT_EQ(std::string(c.data_folder.GetString()), data + "/data");
    EXPECT_EQ(c.bkg_color_1, RGB(0, 0, 64));
    EXPECT_EQ(c.bkg_color_2, RGB(0, 64, 128));
}

TEST_F(ConfigTest, AQuilloCfgBesideTheProgramIsTakenAndTheProfileIsNotRead)
{
    // Made only to learn the program's folder, where the file has to lie.
    CKaldoApp probe;
    const std::string beside = std::string(probe.m_strProgramFolder.GetString()) + "/Quillo.cfg";
    WriteAll(beside, "<Quillo_Configuration_file V=\"1.0\">\r\n</Quillo_Configuration_file>\r\n");
    CString path, folder;
    setenv("ALLUSERSPROFILE", root.c_str(), 1);
    ::mkdir((root + "/Mivo").c_str(), 0700);
    FindConfigAndDataFolder("Mivo", "Quillo", path, folder);
    // Removed right after the call: a file left beside the program would be taken by the other
    // tests in place of the profile's.
    std::remove(beside.c_str());
    unsetenv("ALLUSERSPROFILE");
    EXPECT_EQ(std::string(path.GetString()), beside);
    EXPECT_EQ(std::string(folder.GetString()), root + "/Mivo") << "the all-users folder, not DirData";
}

TEST_F(ConfigTest, KeyLinesSetTheSettingsAndBadLinesLeaveTheDefaults)
{
    struct Case {
        std::string text;
        std::string folder;
        COLORREF top, bottom;
    };
    const std::string head = "<Quillo_Configuration_file V=\"1.0\">\r\n";
    const std::string longFolder(10000, 'x');
    // A key that is present changes its own setting only. The folder of 10001 characters shows
    // that no fixed length cuts it. An empty file, a key line broken off and stray bytes leave the
    // defaults. The stray bytes need an explicit length, because they begin with a zero byte.
    const Case cases[] = {
        {head + "<bkg_color_2=\"RGB(255,0,0)\"/>\r\n", data + "/data", RGB(0, 0, 64), RGB(255, 0, 0)},
        {head + "<data_folder=\"/srv/esquisses\"/>\r\n<bkg_color_1=\"RGB(1,2,3)\"/>\r\n", "/srv/esquisses", RGB(1, 2, 3),
         RGB(0, 64, 128)},
        {head + "<data_folder=\"/" + longFolder + "\"/>\r\n", "/" + longFolder, RGB(0, 0, 64), RGB(0, 64, 128)},
        {"", data + "/data", RGB(0, 0, 64), RGB(0, 64, 128)},
        {head + "<data_fol", data + "/data", RGB(0, 0, 64), RGB(0, 64, 128)},
        {std::string("\x00\xff\x01<bkg\r\n\xfe", 9), data + "/data", RGB(0, 0, 64), RGB(0, 64, 128)},
    };
    for (const Case& k : cases) {
        WriteAll(data + "/conf/Quillo.cfg", k.text);
        // A new object for each case, so no setting is carried over from the one before.
        CSketcherConfig c;
        c.ReadConfigFile();
        EXPECT_EQ(std::string(c.data_folder.GetString()), k.folder);
        EXPECT_EQ(c.bkg_color_1, k.top);
        EXPECT_EQ(c.bkg_color_2, k.bottom);
    }
}

TEST_F(ConfigTest, TheWrittenFileIsItsFiveLinesAndLongOrQuotedFoldersComeBack)
{
    CSketcherConfig c;
    c.ReadConfigFile();
    // The order is that of the dialog's rows: folder, upper colour, lower colour.
    CString values[3] = {"/srv/a", "RGB(0,0,64)", "RGB(255,0,0)"};
    EXPECT_EQ(std::string(c.ConfigText(values).GetString()),
              "<Quillo_Configuration_file V=\"1.0\">\r\n<data_folder=\"/srv/a\"/>\r\n<bkg_color_1=\"RGB(0,0,64)\"/>\r\n"
              "<bkg_color_2=\"RGB(255,0,0)\"/>\r\n</Quillo_Configuration_file>\r\n");
    // A folder of 300 characters, then one with quotes, which also delimit the value in the file.
    // Both must survive writing and reading unchanged.
    for (const std::string folder : {std::string("/") + std::string(299, 'f'), std::string("/srv/un \"dossier\" ici")}) {
        values[0] = folder.c_str();
        WriteAll(c.m_strConfigPath.GetString(), c.ConfigText(values).GetString());
        CSketcherConfig back;
        back.ReadConfigFile();
        EXPECT_EQ(std::string(back.data_folder.GetString()), folder);
    }
}

TEST_F(ConfigTest, TheDialogShowsItsRowsKeepsItsLayoutAndCancelWritesNothing)
{
    UiTestReset();
    const std::string file = data + "/conf/Quillo.cfg";
    // The colour differs from the default, so a file rewritten with defaults would show in the
    // last check.
    WriteAll(file, "<Quillo_Configuration_file V=\"1.0\">\r\n<bkg_color_1=\"RGB(9,9,9)\"/>\r\n");
    CSketcherConfig c;
    std::vector<std::string> names;
    // DoModal does not return until the dialog ends, so the step is queued before it and runs
    // while the dialog is open.
    UiTestPushDialogStep([&](CDialog& d) {
        auto& dlg = static_cast<CSketcherConfig&>(d);
        CPropertyList* list = dlg.GetPropertyList();
        ASSERT_NE(list, nullptr);
        // The names are collected here and compared after DoModal. They are held in code page 1252
        // and converted, as the expected texts are UTF-8.
        for (int i = 0; i < list->GetCount(); ++i)
            names.push_back(Cp1252ToUtf8(list->Row(i)->name.GetString()));
        // The new size makes the dialog lay itself out again. OK must keep its distance of 10 and
        // 8 pixels from the lower right corner, and the list takes the rest with equal margins on
        // both sides.
        dlg.MoveWindow(100, 100, 600, 400);
        CRect client, ok, lr;
        dlg.GetClientRect(&client);
        dlg.GetDlgItem(IDOK)->GetWindowRect(&ok);
        // GetWindowRect gives screen coordinates, so the rectangle is converted before it is
        // compared with the client area.
        dlg.ScreenToClient(&ok);
        list->GetWindowRect(&lr);
        dlg.ScreenToClient(&lr);
        EXPECT_EQ(client.right - ok.right, 10);
        EXPECT_EQ(client.bottom - ok.bottom, 8);
        EXPECT_EQ(lr.Height(), client.Height() - 45);
        EXPECT_EQ(lr.Width(), client.Width() - 2 * lr.left);
        dlg.EndDialog(IDCANCEL);
        dlg.OnCancel();
    });
    c.DoModal();
    ASSERT_EQ(names.size(), 3u);
    EXPECT_EQ(names[0], "Repertoire donnée");
    EXPECT_EQ(names[1], "Couleur du Fond (haut)");
    EXPECT_EQ(names[2], "Couleur du Fond (bas)");
    EXPECT_EQ(ReadAll(file), "<Quillo_Configuration_file V=\"1.0\">\r\n<bkg_color_1=\"RGB(9,9,9)\"/>\r\n");
}

TEST_F(ConfigTest, OkStoresAFolderWithoutItsTrailingSeparator)
{
    UiTestReset();
    CSketcherConfig c;
    UiTestPushDialogStep([&](CDialog& d) {
        auto& dlg = static_cast<CSketcherConfig&>(d);
        // Row 0 is the folder and row 2 the lower colour. Row 1 is left alone.
        dlg.GetPropertyList()->Row(0)->value = "/srv/esquisses/";
        dlg.GetPropertyList()->Row(2)->value = "RGB(255,0,0)";
        dlg.OnOK();
    });
    // ReadConfigFile is not called by this test, so the dialog has to find the path of the file
    // itself.
    c.DoModal();
    // The separator at the end is gone from the setting in memory as well as from the file checked
    // below.
    EXPECT_EQ(std::string(c.data_folder.GetString()), "/srv/esquisses");
    EXPECT_EQ(c.bkg_color_2, RGB(255, 0, 0));
    const std::string text = ReadAll(data + "/conf/Quillo.cfg");
    EXPECT_NE(text.find("<data_folder=\"/srv/esquisses\"/>\r\n"), std::string::npos) << text;
}

}  // namespace
