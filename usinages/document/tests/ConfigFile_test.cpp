// Mivo's start-up configuration file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "base/filesys.h"
#include "base/msgbox.h"
#include "base/profile.h"
#include "document/AppPaths.h"
#include "document/ConfigFile.h"
#include "controls/PropertyList.h"
#include "ui/Controls.h"
#include "ui/UiTest.h"
#include "ScratchHome.h"

namespace {

// Writes small configuration files, lets CConfig read them, and checks the folders, choices,
// colours and message boxes that result. A value travels from the file text to m_strStored as
// typed, and from there to a resolved member such as m_strUsiFolder. On the way back FillRows puts
// editable texts in m_strRowValue, and StoreRows writes them to the file, applies them and drops
// the rows. The ConfigDialog tests go the same way through the real dialog, with a step queued
// before DoModal that plays the user. The name below is also spelled out in the fixture's paths
// and in the expected strings, so they must change together.
const char* const kApp = "FbCfgTest";

// A scratch home (the root of drive C:) holding the application's data folder
// C:\FbCfgTest_DATAS, its own registry store, and recorded message boxes.
class ConfigFile : public ::testing::Test {
protected:
    // Makes only the conf folder, neither the configuration file nor the temp folder, so tests can
    // tell what a read creates by itself. Message boxes are recorded and answered with IDOK
    // instead of being shown.
    void SetUp() override
    {
        scratch = std::make_unique<ScratchHome>("configfile");
        home = scratch->path();
        std::filesystem::create_directories(DataDir() + "/conf");
        previous = SetMessageBoxHandler([this](const MessageBoxRequest& r) {
            boxes.push_back(r);
            return IDOK;
        });
        config.m_strAppName = kApp;
    }
    // The handler captures this fixture, so the earlier one must be put back before the fixture
    // goes away.
    void TearDown() override
    {
        SetMessageBoxHandler(previous);
        scratch.reset();
    }
    // The real path of the folder that the code under test sees as C:\FbCfgTest_DATAS.
    std::string DataDir() const { return home + "/FbCfgTest_DATAS"; }
    std::string CfgPath() const { return DataDir() + "/conf/FbCfgTest.cfg"; }
    // Replaces the whole file. Binary mode keeps the line ends exactly as the test gives them.
    void WriteCfg(const std::string& lines)
    {
        std::ofstream(CfgPath(), std::ios::binary) << lines;
    }
    // Binary mode again, so the \r\n line ends of the writer can be compared. A file that does not
    // exist gives an empty string.
    std::string ReadCfg() const
    {
        std::ifstream in(CfgPath(), std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Reads a file made of the header and these lines into a fresh record.
    void Read(const std::string& lines, BYTE* library = nullptr)
    {
        // The header has to come first because the first line of the file is skipped without being
        // looked at as a key.
        WriteCfg("<Mivo_Configuration_file V=\"1.0\">\n" + lines + "</Mivo_Configuration_file>\n");
        // A new record keeps settings of an earlier read in the same test from showing through. It
        // also loses the application name, from which the file and folder names are formed, so
        // that is set again before reading.
        config = CConfig();
        config.m_strAppName = kApp;
        config.ReadConfigFile(library);
    }

    std::unique_ptr<ScratchHome> scratch;
    std::string home;
    // Filled in the order the boxes appear and not cleared by Read, so its size counts the boxes
    // of the whole test.
    std::vector<MessageBoxRequest> boxes;
    MessageBoxHandler previous;
    CConfig config;
};

// With no keys at all, every folder is derived from the data folder and the choices take their
// defaults.
TEST_F(ConfigFile, HeaderOnlyGivesTheLocatedFolders)
{
    Read("");
    EXPECT_EQ(config.m_strConfigFile, "C:\\FbCfgTest_DATAS\\conf\\FbCfgTest.cfg");
    EXPECT_EQ(config.m_strDataFolder, "C:\\FbCfgTest_DATAS");
    EXPECT_EQ(config.m_strUsiFolder, "C:\\FbCfgTest_DATAS\\data");
    EXPECT_EQ(config.m_strCyclesFolder, "C:\\FbCfgTest_DATAS\\cycles");
    EXPECT_EQ(config.m_strPositionsFolder, "C:\\FbCfgTest_DATAS\\positions");
    EXPECT_EQ(config.m_strMachineDatabase, "C:\\FbCfgTest_DATAS\\conf\\machines.mch");
    EXPECT_EQ(config.m_strTempFolder, "C:\\FbCfgTest_DATAS\\temp");
    // The read itself made this folder, as SetUp creates only conf.
    EXPECT_TRUE(std::filesystem::is_directory(DataDir() + "/temp"));
    EXPECT_EQ(config.m_nActiveMachine, 1);
    EXPECT_EQ(config.m_nGraphicLibrary, CConfig::GRAPHIC_GDI);
    EXPECT_EQ(config.m_nDrawingUnits, CConfig::UNITS_MM);
    EXPECT_EQ(config.m_nCheckForUpdates, 1);
    EXPECT_EQ(config.m_BkgColor1, RGB(0, 0, 64));
    EXPECT_EQ(config.m_BkgColor2, RGB(0, 64, 128));
    // Derived defaults are not noted as stored texts; a key missing from the file stays
    // distinguishable from one that was typed.
    for (const CString& s : config.m_strStored)
        EXPECT_TRUE(s.IsEmpty());
    EXPECT_TRUE(boxes.empty());
    // No KALDO key yet: nothing is recorded in the registry.
    EXPECT_EQ(ReadDataFolderRegistry(), "");
}

// A read records the data folder only where the key already exists, so the test creates it first.
// The handle is closed at once, since only the key's existence matters.
TEST_F(ConfigFile, DataFolderIsRecordedInAnExistingKaldoKey)
{
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "SOFTWARE\\KALDO", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                             nullptr),
              ERROR_SUCCESS);
    RegCloseKey(key);
    Read("");
    EXPECT_EQ(ReadDataFolderRegistry(), "C:\\FbCfgTest_DATAS");
}

TEST_F(ConfigFile, RelativeAndAbsoluteSubFolders)
{
    Read("<usi_folder=\"./mydocs\"/>\n"
         "<positions_folder=\"E:\\pos\\\"/>\n"
         "<machine_database_name=\"\"/>\n");
    EXPECT_EQ(config.m_strUsiFolder, "C:\\FbCfgTest_DATAS\\mydocs");
    EXPECT_EQ(config.m_strStored[CConfig::CFGKEY_USI_FOLDER], "./mydocs");
    EXPECT_EQ(config.m_strPositionsFolder, "E:\\pos");
    // A key given empty takes its relative default.
    EXPECT_EQ(config.m_strMachineDatabase, "C:\\FbCfgTest_DATAS\\conf/machines.mch");
    // This key is not in the file, so the located default stays.
    EXPECT_EQ(config.m_strCyclesFolder, "C:\\FbCfgTest_DATAS\\cycles");
}

// A data folder given late in the file moves the folders that were still derived from it, but not
// the cycles folder, which a line before it had set. The resolved path loses its trailing
// back-slash; the stored one keeps it.
TEST_F(ConfigFile, SystemFilesFolderAfterAFolderKey)
{
    std::filesystem::create_directories(home + "/other");
    Read("<cycles_folder=\"C:\\mycycles\"/>\n"
         "<system_files_folder=\"D:\\other\\\"/>\n");
    EXPECT_EQ(config.m_strDataFolder, "D:\\other");
    EXPECT_EQ(config.m_strStored[CConfig::CFGKEY_SYSTEM_FILES_FOLDER], "D:\\other\\");
    EXPECT_EQ(config.m_strUsiFolder, "D:\\other\\data");
    EXPECT_EQ(config.m_strPositionsFolder, "D:\\other\\positions");
    EXPECT_EQ(config.m_strMachineDatabase, "D:\\other\\conf\\machines.mch");
    EXPECT_EQ(config.m_strCyclesFolder, "C:\\mycycles");
    EXPECT_EQ(config.m_strTempFolder, "D:\\other\\temp");
    // The configuration file stays the one that was read.
    EXPECT_EQ(config.m_strConfigFile, "C:\\FbCfgTest_DATAS\\conf\\FbCfgTest.cfg");
}

TEST_F(ConfigFile, SystemFilesFolderForms)
{
    // Relative: against the program's folder; from a drive root: the
    // program's drive; empty: the default data folder.
    std::filesystem::create_directories(home + "/root_data");
    // The folder is made beforehand so that its temp sub-folder can be created inside it.
    Read("<system_files_folder=\"\\root_data\"/>\n");
    EXPECT_EQ(config.m_strDataFolder, "C:\\root_data");
    EXPECT_EQ(config.m_strUsiFolder, "C:\\root_data\\data");

    // Unlike the sub-folder keys, which go against the data folder, this one goes against the
    // program's folder.
    Read("<system_files_folder=\"./sys\"/>\n");
    EXPECT_EQ(config.m_strDataFolder.str(), std::string(GetProgramFolder().GetString()) + "\\sys");

    Read("<system_files_folder=\"\"/>\n");
    EXPECT_EQ(config.m_strDataFolder, "C:\\FbCfgTest_DATAS");
    EXPECT_EQ(config.m_strStored[CConfig::CFGKEY_SYSTEM_FILES_FOLDER], "");
}

// The old keys fill the slots of the new ones: data_folder sets the documents folder and
// main_folder the data folder. With main_folder the trailing back-slash is kept in
// m_strDataFolder, yet the temp folder still gets a single separator.
TEST_F(ConfigFile, OlderKeys)
{
    std::filesystem::create_directories(home + "/old");
    Read("<data_folder=\"C:\\olddocs\"/>\n<main_folder=\"C:\\old\"/>\n");
    // A main_folder line after it leaves the old documents folder alone, whereas
    // system_files_folder in the second part replaces it.
    EXPECT_EQ(config.m_strUsiFolder, "C:\\olddocs");
    EXPECT_EQ(config.m_strStored[CConfig::CFGKEY_USI_FOLDER], "C:\\olddocs");
    EXPECT_EQ(config.m_strDataFolder, "C:\\old\\");
    EXPECT_EQ(config.m_strStored[CConfig::CFGKEY_SYSTEM_FILES_FOLDER], "C:\\old");
    EXPECT_EQ(config.m_strTempFolder, "C:\\old\\temp");

    // The old documents key does not hold against a later data folder.
    Read("<data_folder=\"C:\\olddocs\"/>\n<system_files_folder=\"C:\\old\"/>\n");
    EXPECT_EQ(config.m_strUsiFolder, "C:\\old\\data");
}

TEST_F(ConfigFile, ChoiceKeys)
{
    // One line of the file and the values expected after reading it. The other two settings of
    // each case must stay at their defaults: 0 for GDI, 0 for mm, 1 for checking updates.
    struct Case {
        const char* line;
        int library;
        int units;
        int updates;
    } cases[] = {
        {"<check_for_updates=\"non\"/>\n", 0, 0, 0},
        {"<check_for_updates=\"NON\"/>\n", 0, 0, 0},
        {"<check_for_updates=\"Oui\"/>\n", 0, 0, 1},
        {"<check_for_updates=\"\"/>\n", 0, 0, 1},
        {"<check_for_updates=\" non\"/>\n", 0, 0, 1},
        {"<graphic_library=\"opengl\"/>\n", 1, 0, 1},
        {"<graphic_library=\"DirectX 9\"/>\n", 2, 0, 1},
        {"<graphic_library=\"GDI\"/>\n", 0, 0, 1},
        {"<drawing_units=\"inch\"/>\n", 0, 1, 1},
        {"<drawing_units=\"Inches\"/>\n", 0, 1, 1},
        {"<drawing_units=\"mm\"/>\n", 0, 0, 1},
        {" <check_for_updates=\"Non\"/>\n", 0, 0, 1},
        {"<CHECK_FOR_UPDATES=\"Non\"/>\n", 0, 0, 1},
    };
    // Only the word non, in any letter case, turns the update check off; an empty value or a
    // leading blank leaves it on. Library and unit values may carry more text, as in DirectX 9 or
    // Inches. A line with a blank before its bracket, or with the key in capitals, is not
    // recognised and the default stays.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // 99 is no library number, so it shows whether the read wrote to the variable. Starting
        // from 0 would hide the GDI case, whose value is 0.
        BYTE library = 99;
        Read(c.line, &library);
        EXPECT_EQ(config.m_nGraphicLibrary, c.library);
        // The output parameter is written only when the file has a graphic_library line; otherwise
        // the caller's value is left alone.
        EXPECT_EQ(library, std::string(c.line).find("graphic") != std::string::npos ? c.library : 99);
        EXPECT_EQ(config.m_nDrawingUnits, c.units);
        EXPECT_EQ(config.m_nToolUnits, c.units);
        // Both formats follow the units: four decimals for inches, three for millimetres.
        EXPECT_EQ(config.GetCoordFormat(), c.units ? "%9.4f" : "%9.3f");
        EXPECT_EQ(config.GetCoordFormat2(), c.units ? "%9.4f" : "%9.3f");
        EXPECT_EQ(config.m_nCheckForUpdates, c.updates);
    }
}

TEST_F(ConfigFile, NumbersAndColours)
{
    Read("<active_machine_number=\"3\"/>\n<bkg_color_1=\"RGB(10,20,30)\"/>\n<bkg_color_2=\"RGB(300,0,1)\"/>\n");
    EXPECT_EQ(config.m_nActiveMachine, 3);
    EXPECT_EQ(config.m_BkgColor1, RGB(10, 20, 30));
    // Only the low byte of a component is kept: 300 - 256 = 44.
    EXPECT_EQ(config.m_BkgColor2, RGB(44, 0, 1));
    // Each read starts again from machine 1.
    config.m_strAppName = kApp;
    // Written directly rather than through Read, which would replace the record and hide that
    // ReadConfigFile itself goes back to machine 1. The closing tag is not needed either.
    WriteCfg("<Mivo_Configuration_file V=\"1.0\">\n");
    config.ReadConfigFile();
    EXPECT_EQ(config.m_nActiveMachine, 1);
}

// Both lines are valid keys, yet only the second takes effect: the first is skipped whatever it
// holds.
TEST_F(ConfigFile, FirstLineIsNeverAKey)
{
    WriteCfg("<usi_folder=\"./first\"/>\n<cycles_folder=\"./second\"/>\n");
    config.ReadConfigFile();
    EXPECT_EQ(config.m_strUsiFolder, "C:\\FbCfgTest_DATAS\\data");
    EXPECT_EQ(config.m_strCyclesFolder, "C:\\FbCfgTest_DATAS\\second");
}

TEST_F(ConfigFile, LongLinesAreReadWhole)
{
    // The path makes a line of over 300 characters. The short key after it shows that the tail of
    // the long line is not mistaken for a line of its own.
    const std::string folder = "C:\\" + std::string(280, 'd');
    Read("<machine_database_name=\"" + folder + "\\m.mch\"/>\n<active_machine_number=\"2\"/>\n");
    EXPECT_EQ(config.m_strMachineDatabase.str(), folder + "\\m.mch");
    EXPECT_EQ(config.m_nActiveMachine, 2);
}

// SetUp leaves no configuration file, and reading without one is no error: the defaults are
// located as usual and no box appears.
TEST_F(ConfigFile, MissingFileKeepsTheDefaults)
{
    config.ReadConfigFile();
    EXPECT_EQ(config.m_strUsiFolder, "C:\\FbCfgTest_DATAS\\data");
    EXPECT_EQ(config.m_nCheckForUpdates, 1);
    EXPECT_TRUE(boxes.empty());
}

// Neither missing nor deep exists, so temp has no parent to be made in. The failure is reported
// once and the path is kept in the record all the same.
TEST_F(ConfigFile, TemporaryFolderThatCannotBeMade)
{
    Read("<system_files_folder=\"C:\\missing\\deep\"/>\n");
    EXPECT_EQ(config.m_strTempFolder, "C:\\missing\\deep\\temp");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Erreur, Impossible de creer le dossier temporaire C:\\missing\\deep\\temp");
    EXPECT_EQ(boxes[0].type & MB_TYPEMASK, MB_OK);
    // Reading went on.
    EXPECT_EQ(config.m_strUsiFolder, "C:\\missing\\deep\\data");
}

TEST_F(ConfigFile, WriterWritesTheRows)
{
    // Without the dialog's rows nothing is written.
    config.ReadConfigFile();
    // Writing needs the texts FillRows prepares; without them the call must not leave a file
    // behind.
    config.WriteConfigFile();
    EXPECT_FALSE(std::filesystem::exists(CfgPath()));

    Read("<usi_folder=\"./mydocs\"/>\n<graphic_library=\"GDI\"/>\n<check_for_updates=\"Non\"/>\n");
    // Folder rows take the stored text, not the resolved path, so an empty row means the key was
    // not given. Machine, colours and units are filled from the current values even when the file
    // lacks them.
    config.FillRows();
    ASSERT_TRUE(config.HasRows());
    EXPECT_EQ(config.m_strRowValue[CConfig::CFGKEY_SYSTEM_FILES_FOLDER], "");
    EXPECT_EQ(config.m_strRowValue[CConfig::CFGKEY_USI_FOLDER], "./mydocs");
    EXPECT_EQ(config.m_strRowValue[CConfig::CFGKEY_ACTIVE_MACHINE_NUMBER], "1");
    EXPECT_EQ(config.m_strRowValue[CConfig::CFGKEY_BKG_COLOR_2], "RGB(0,64,128)");
    EXPECT_EQ(config.m_strRowValue[CConfig::CFGKEY_GRAPHIC_LIBRARY], "GDI");
    EXPECT_EQ(config.m_strRowValue[CConfig::CFGKEY_DRAWING_UNITS], "mm");
    EXPECT_EQ(config.m_strRowValue[CConfig::CFGKEY_CHECK_FOR_UPDATES], "Non");

    config.m_strRowValue[CConfig::CFGKEY_CYCLES_FOLDER] = "C:\\cyc\\";
    // Text that is no number is written to the file as typed, but counts as machine 0 in the
    // record, both now and after reading it back.
    config.m_strRowValue[CConfig::CFGKEY_ACTIVE_MACHINE_NUMBER] = "deux";
    config.m_strRowValue[CConfig::CFGKEY_BKG_COLOR_1] = "RGB(1,2,3)";
    config.m_strRowValue[CConfig::CFGKEY_GRAPHIC_LIBRARY] = "OPENGL";
    config.m_strRowValue[CConfig::CFGKEY_DRAWING_UNITS] = "Inch";
    // Writes the file, applies the rows and empties them. The box appears because the library went
    // from GDI to OPENGL.
    config.StoreRows();
    EXPECT_FALSE(config.HasRows());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "La modification sera effective au prochain d\xE9marrage de l'application.");
    EXPECT_EQ(boxes[0].type & MB_ICONMASK, MB_ICONEXCLAMATION);
    // The running views keep their library; colours and units apply at once.
    EXPECT_EQ(config.m_nGraphicLibrary, CConfig::GRAPHIC_GDI);
    EXPECT_EQ(config.m_BkgColor1, RGB(1, 2, 3));
    EXPECT_EQ(config.m_nDrawingUnits, CConfig::UNITS_INCH);
    EXPECT_EQ(config.m_nToolUnits, CConfig::UNITS_INCH);
    EXPECT_EQ(config.m_nActiveMachine, 0);
    EXPECT_EQ(config.m_strCyclesFolder, "C:\\cyc");

    // All eleven keys are written in fixed order with \r\n ends, those without a value as empty
    // texts. The cycles folder has already lost its trailing back-slash.
    EXPECT_EQ(ReadCfg(), "<Mivo_Configuration_file V=\"1.0\">\r\n"
                         "<system_files_folder=\"\"/>\r\n"
                         "<usi_folder=\"./mydocs\"/>\r\n"
                         "<cycles_folder=\"C:\\cyc\"/>\r\n"
                         "<positions_folder=\"\"/>\r\n"
                         "<machine_database_name=\"\"/>\r\n"
                         "<active_machine_number=\"deux\"/>\r\n"
                         "<bkg_color_1=\"RGB(1,2,3)\"/>\r\n"
                         "<bkg_color_2=\"RGB(0,64,128)\"/>\r\n"
                         "<graphic_library=\"OPENGL\"/>\r\n"
                         "<drawing_units=\"Inch\"/>\r\n"
                         "<check_for_updates=\"Non\"/>\r\n"
                         "</Mivo_Configuration_file>\r\n");

    // What was written reads back.
    BYTE library = 0;
    // Read into a new record, so the library now comes from the file as OPENGL while the running
    // record above had kept GDI.
    config = CConfig();
    config.m_strAppName = kApp;
    config.ReadConfigFile(&library);
    EXPECT_EQ(library, CConfig::GRAPHIC_OPENGL);
    EXPECT_EQ(config.m_strCyclesFolder, "C:\\cyc");
    EXPECT_EQ(config.m_strUsiFolder, "C:\\FbCfgTest_DATAS\\mydocs");
    EXPECT_EQ(config.m_strPositionsFolder, "C:\\FbCfgTest_DATAS\\positions");
    EXPECT_EQ(config.m_nActiveMachine, 0);
    EXPECT_EQ(config.m_nCheckForUpdates, 0);
    EXPECT_EQ(config.GetCoordFormat(), "%9.4f");
}

// Storing rows that name the library already in use must not ask for a restart. A file without the
// update key shows as Oui, the default.
TEST_F(ConfigFile, UnchangedLibraryGivesNoWarning)
{
    Read("<graphic_library=\"OPENGL\"/>\n");
    config.FillRows();
    EXPECT_EQ(config.m_strRowValue[CConfig::CFGKEY_GRAPHIC_LIBRARY], "OPENGL");
    EXPECT_EQ(config.m_strRowValue[CConfig::CFGKEY_CHECK_FOR_UPDATES], "Oui");
    config.StoreRows();
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(config.m_nGraphicLibrary, CConfig::GRAPHIC_OPENGL);
}

// The dialog, driven as the user drives it.
class ConfigDialog : public ConfigFile {
protected:
    // This override hides the fixture's own SetUp, so it is called explicitly; the scratch home
    // and the box recorder are needed here too.
    void SetUp() override
    {
        ConfigFile::SetUp();
        UiTestReset();
    }
    // Runs the dialog with the step; its result.
    INT_PTR Run(std::function<void(CConfig&, CPropertyList&)> step)
    {
        // Queued before DoModal, which does not return until the dialog is closed, so the step has
        // to end by clicking OK or Cancel. The step is captured by value because it runs later,
        // and the cast holds because the dialog opened below is config itself.
        UiTestPushDialogStep([&, step](CDialog& dlg) {
            auto& c = static_cast<CConfig&>(dlg);
            CPropertyList* list = c.GetPropertyList();
            ASSERT_NE(list, nullptr);
            step(c, *list);
        });
        return config.DoModal();
    }
};

TEST_F(ConfigDialog, OpeningRereadsAndShowsElevenRows)
{
    Read("<usi_folder=\"./mydocs\"/>\n<graphic_library=\"DIRECTX\"/>\n<check_for_updates=\"non\"/>\n");
    config.m_nActiveMachine = 7;   // the opening reads the file again
    // The texts are copied out while the dialog is open and compared after it has closed.
    std::vector<CString> names, values, choices;
    std::vector<int> kinds;
    CString caption, path;
    Run([&](CConfig& dlg, CPropertyList& list) {
        dlg.GetWindowText(caption);
        dlg.GetDlgItemText(CConfig::IDC_FILE_PATH, path);
        for (int i = 0; i < list.GetCount(); ++i) {
            names.push_back(list.Row(i)->name);
            values.push_back(list.Row(i)->value);
            kinds.push_back(list.Row(i)->kind);
            choices.push_back(list.Row(i)->choices);
        }
        UiTestClickButton(&dlg, IDCANCEL);
    });
    EXPECT_EQ(caption, "Configuration des parametres de d\xE9marrage");
    EXPECT_EQ(path, config.m_strConfigFile);
    // Some literals are cut after \xE9 because a hexadecimal escape takes in every hex digit that
    // follows: \xE9 directly before es would swallow the e. Before m or s no cut is needed.
    const std::vector<CString> expectedNames = {
        "Dossier Donn\xE9" "es", "Dossier fichiers USI", "Dossiers cycles (fichiers .cyc)",
        "Dossier Position de percages (fichiers .pts)", "Nom de la base de donn\xE9" "es machines",
        "Numero de machine active au d\xE9marrage", "Couleur du fond (haut)", "Couleur du fond (bas)",
        "Librairie graphique", "Unit\xE9s du dessin", "Verifier automatiquement la pr\xE9sence de mise \xE0 jour"};
    EXPECT_EQ(names, expectedNames);
    EXPECT_EQ(kinds, (std::vector<int>{kPropFolder, kPropFolder, kPropFolder, kPropFolder, kPropFile, kPropEdit,
                                       kPropColour, kPropColour, kPropCombo, kPropCombo, kPropCombo}));
    // DIRECTX is shown although the list offers only GDI and OPENGL, so a value from the file need
    // not be among the choices. The update value non appears in the list's own spelling, Non.
    EXPECT_EQ(values, (std::vector<CString>{"", "./mydocs", "", "", "", "1", "RGB(0,0,64)", "RGB(0,64,128)",
                                            "DIRECTX", "mm", "Non"}));
    EXPECT_EQ(choices[4], "Fichier Base de donn\xE9" "es machine (*.mch)|*.mch||");
    EXPECT_EQ(choices[8], "GDI|OPENGL|");
    EXPECT_EQ(choices[9], "mm|Inch|");
    EXPECT_EQ(choices[10], "Non|Oui|");
    // Cancel: what the re-read gave, nothing written.
    EXPECT_EQ(config.m_nActiveMachine, 1);
    EXPECT_EQ(config.m_nGraphicLibrary, CConfig::GRAPHIC_DIRECTX);
    EXPECT_FALSE(config.HasRows());
    // The writer puts out every key, so the absence of one that Read did not write proves that the
    // file was left alone.
    EXPECT_EQ(ReadCfg().find("<positions_folder"), std::string::npos);
}

TEST_F(ConfigDialog, OkStoresTheRowsAndWarnsOnceForTheLibrary)
{
    Read("<graphic_library=\"GDI\"/>\n");
    const INT_PTR r = Run([&](CConfig& dlg, CPropertyList& list) {
        // A folder typed with a trailing back-slash, the inch units, OPENGL chosen in its list.
        list.Row(CConfig::CFGKEY_CYCLES_FOLDER)->value = "C:\\cyc\\";
        list.Row(CConfig::CFGKEY_DRAWING_UNITS)->value = "Inch";
        // The library row is changed through the mouse to exercise the list's combo editor. The
        // click lands 30 pixels inside the row's right edge, half way down, and index 1 of
        // GDI|OPENGL| is OPENGL. Events are processed after the click and after the choice, so the
        // editor is open before it is used and the row is updated before it is checked.
        CRect row;
        list.GetItemRect(CConfig::CFGKEY_GRAPHIC_LIBRARY, &row);
        const CPoint at(row.right - 30, row.CenterPoint().y);
        UiTestMouse(&list, WM_LBUTTONDOWN, at);
        UiTestMouse(&list, WM_LBUTTONUP, at);
        UiTestProcessEvents();
        ASSERT_TRUE(UiTestChooseComboItem(&list.ComboEditor(), 1));
        UiTestProcessEvents();
        EXPECT_EQ(list.Row(CConfig::CFGKEY_GRAPHIC_LIBRARY)->value, "OPENGL");
        UiTestClickButton(&dlg, IDOK);
    });
    EXPECT_EQ(r, IDOK);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "La modification sera effective au prochain d\xE9marrage de l'application.");
    // The running views keep GDI; the file says OPENGL; the folder has no back-slash.
    EXPECT_EQ(config.m_nGraphicLibrary, CConfig::GRAPHIC_GDI);
    EXPECT_EQ(config.m_strCyclesFolder, "C:\\cyc");
    EXPECT_EQ(config.GetCoordFormat(), "%9.4f");
    const std::string written = ReadCfg();
    EXPECT_NE(written.find("<graphic_library=\"OPENGL\"/>\r\n"), std::string::npos);
    EXPECT_NE(written.find("<cycles_folder=\"C:\\cyc\"/>\r\n"), std::string::npos);
    EXPECT_NE(written.find("<drawing_units=\"Inch\"/>\r\n"), std::string::npos);
    // The new contents go through a file with this suffix, which must not remain after a
    // successful save.
    EXPECT_FALSE(std::filesystem::exists(CfgPath() + ".~new"));
}

// The sub-folder x keeps the blocking folder from being empty, so a plain delete could not free
// the name. A failed save must leave the dialog open with its rows and the old file untouched.
TEST_F(ConfigDialog, AFileThatCannotBeWrittenIsReportedAndKept)
{
    Read("<active_machine_number=\"3\"/>\n");
    const std::string before = ReadCfg();
    // The temporary file's name is taken by a folder: nothing can be written.
    std::filesystem::create_directories(CfgPath() + ".~new/x");
    // Taken between the OK and Cancel clicks, since the window is gone once DoModal returns.
    bool stillOpen = false;
    const INT_PTR r = Run([&](CConfig& dlg, CPropertyList& list) {
        list.Row(CConfig::CFGKEY_ACTIVE_MACHINE_NUMBER)->value = "9";
        UiTestClickButton(&dlg, IDOK);
        stillOpen = dlg.IsWindowVisible() && list.GetCount() == CConfig::CFGKEY_COUNT;
        UiTestClickButton(&dlg, IDCANCEL);
    });
    // IDCANCEL shows that the earlier OK click did not end the dialog.
    EXPECT_EQ(r, IDCANCEL);
    EXPECT_TRUE(stillOpen);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.Find("impossible d'enregistrer le fichier de configuration"), -1);
    EXPECT_EQ(boxes[0].type & MB_ICONMASK, MB_ICONSTOP);
    EXPECT_EQ(ReadCfg(), before);
}

TEST_F(ConfigDialog, ResizingKeepsTheButtonsAndTheListInPlace)
{
    // Every folder is given as text so that the rows are filled in the picture saved at the end.
    Read("<system_files_folder=\"C:\\FbCfgTest_DATAS\"/>\n<usi_folder=\"./data\"/>\n"
         "<cycles_folder=\"./cycles\"/>\n<positions_folder=\"./positions\"/>\n"
         "<machine_database_name=\"./conf/machines.mch\"/>\n<graphic_library=\"OPENGL\"/>\n");
    Run([&](CConfig& dlg, CPropertyList& list) {
        // The second size is smaller than the first, so the layout is checked when shrinking as
        // well.
        for (const auto& size : {std::pair<int, int>{700, 420}, {600, 360}}) {
            dlg.SetWindowPos(nullptr, 0, 0, size.first, size.second, SWP_NOMOVE | SWP_NOZORDER);
            UiTestProcessEvents();
            CRect client, ok, rows;
            dlg.GetClientRect(&client);
            dlg.GetDlgItem(IDOK)->GetWindowRect(&ok);
            // Window rectangles come in screen coordinates; they are converted so that they can be
            // measured against the client area.
            dlg.ScreenToClient(&ok);
            list.GetWindowRect(&rows);
            dlg.ScreenToClient(&rows);
            // OK stays 10 from the right and 8 from the bottom. The list leaves 45 of the height
            // free and has equal side margins: with a left edge at 10, a client width of 600 would
            // give 580.
            EXPECT_EQ(client.right - ok.right, 10);
            EXPECT_EQ(client.bottom - ok.bottom, 8);
            EXPECT_EQ(rows.Height(), client.Height() - 45);
            EXPECT_EQ(rows.Width(), client.Width() - 2 * rows.left);
        }
        // A set size after the loop, so the saved picture does not depend on the sizes tried
        // above.
        dlg.SetWindowPos(nullptr, 0, 0, 640, 330, SWP_NOMOVE | SWP_NOZORDER);
        UiTestProcessEvents();
        EXPECT_TRUE(UiTestSaveWindowImage(
            &dlg, UiTestDocImagePath(std::string(MIVO_TEST_SOURCE_DIR) + "/../../../docs/images", "config_dialog.png").c_str()));
        UiTestClickButton(&dlg, IDCANCEL);
    });
}

} // namespace
