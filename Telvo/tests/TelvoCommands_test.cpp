// The main window's commands in the process, with the application object of the program:
// the options dialog and its file, the machine list and the machine database dialog, the
// About dialog, the menus in both languages and the toolbar, fonts, copy and cut, find and
// replace, the links and the calculator, the tab stops, word wrap and the files the editor
// saves.
#include "MainFrm.h"
#include "ToolsDlg.h"
#include "PadView.h"
#include "TelvoApp.h"
#include "TelvoConfigDlg.h"
#include "TelvoDialogs.h"
#include "TelvoStrings.h"

#include "base/CArchive.h"
#include "base/CFile.h"
#include "base/msgbox.h"
#include "base/profile.h"
#include "base/strtable.h"
#include "controls/ListCtrlEx.h"
#include "controls/PropertyList.h"
#include "controls/TabPages.h"
#include "fleetbank/tests/FleetbankTestUtil.h"
#include "ui/Clipboard.h"
#include "ui/CommonDialogs.h"
#include "ui/FindReplaceDlg.h"
#include "ui/PrintDialog.h"
#include "ui/ToolBar.h"
#include "ui/UiTest.h"
#include "ui/WinApp.h"
#include "ui/WindowPlacement.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <random>
#include <regex>
#include <thread>

namespace {

namespace fs = std::filesystem;

// Handling one message may post another, so a single pass can leave work behind. Five passes let
// short chains of messages finish, but there is no waiting for timers or other threads.
void PumpCommands()
{
    for (int i = 0; i < 5; ++i)
        AfxPumpWaitingMessages();
}

// A missing file gives an empty string just as an empty file does, so a test that has to tell the
// two apart asks fs::exists.
std::string FileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Machine number n is given port number n, so a test can see from the port alone whether the port
// record followed the machine. The ASSERT at the end leaves this function only and not the test
// that called it.
void WriteMachines(const std::string& path, int n)
{
    CFleetbank db;
    db.SetDataBaseName(path.c_str());
    for (int i = 0; i < n; ++i) {
        COneMachine& m = FleetbankTestPeer::Add(db);
        m.m_strName.Format("M%d", i + 1);
        m.m_strDescription.Format("Machine %d", i + 1);
        m.m_pPort->m_nPort = i + 1;
    }
    ASSERT_EQ(FleetbankTestPeer::Write(db), 1);
}

// Builds the program by hand in place of its normal start. frame and view are plain pointers to
// objects owned elsewhere, so a test that opens or closes a document has to fetch view again
// before using it.
class TelvoCommands : public ::testing::Test {
protected:
    void SetUp() override
    {
        UiTestReset();
        root = dir.path();
        fs::create_directories(root + "/conf");
        fs::create_directories(root + "/home");
        // Set before anything reads the profile, so each test starts without stored settings and
        // the user's own stay untouched. Files the program keeps for the user, such as defaut.ren,
        // land under this folder as well.
        setenv("XDG_CONFIG_HOME", (root + "/home").c_str(), 1);
        SetRegistryKey("KALDO");
        TelvoSetLanguage(TELVO_LANGUAGE_FRENCH);
        db = root + "/conf/machines.mch";
        WriteMachines(db, 3);
        cfg = root + "/conf/Telvo.cfg";
        app = std::make_unique<CTelvoApp>(0, nullptr);
        app->m_config.SetConfigPath(cfg.c_str());
        app->m_config.m_strMachDbName = db.c_str();
        // Turns a selection in the configuration into the running state. The database is named
        // first because ActiveMachine looks the number up in it, and the records are copied last,
        // once the machine is the active one. The hook is in place before ReadConfigFile so that
        // no selection made there is lost.
        app->m_config.onMachineSelection = [this](CTelvoConfig& c) {
            app->m_fleetbank.SetDataBaseName(c.m_strMachDbName);
            app->m_fleetbank.ActiveMachine(c.m_nActiveMachine);
            app->CopyMachineRecords(true);
        };
        // The file does not exist yet, so the defaults stay: machine 1 active, the language on
        // automatic, and the other values listed in the options test below.
        app->m_config.ReadConfigFile();
        app->m_pMainFrame = std::make_unique<CMainFrame>();
        frame = app->m_pMainFrame.get();
        app->m_pDocTemplate = std::make_unique<CMultiDocTemplate>(
            2, RUNTIME_CLASS(CPadDoc), []() -> CFrameWnd* { return new CPadFrame; },
            []() -> CView* { return new CPadView; });
        ASSERT_TRUE(frame->CreateMainWindow());
        app->m_pDocTemplate->SetMenu(&frame->m_menuDoc);
        frame->AddDocTemplate(app->m_pDocTemplate.get());
        app->m_pMainWnd = frame;
        // A null name opens a new, empty document, so each test starts with one active editor.
        ASSERT_NE(app->OpenDocumentFile(nullptr), nullptr);
        view = frame->GetActivePadView();
        ASSERT_NE(view, nullptr);
    }
    void TearDown() override
    {
        // The reverse of SetUp: the template, then the frame, then the application object. The
        // queue is pumped in between, so that a message still pending is handled while the objects
        // behind it exist.
        app->m_pDocTemplate.reset();
        PumpCommands();
        app->m_pMainFrame.reset();
        PumpCommands();
        app.reset();
        UiTestReset();
        // Gives the owner full rights on the folder again, so that it can be emptied and removed.
        chmod(root.c_str(), 0700);
    }
    // SendMessage comes back only when the command has finished, a modal dialog it opened
    // included. The step that answers such a dialog therefore has to be queued before this call.
    void Command(UINT id) { frame->SendMessage(WM_COMMAND, id); }
    // The options dialog through its command, the step run on it.
    void Options(std::function<void(CTelvoConfigDlg&, CPropertyList&)> step)
    {
        // The step receives the dialog as its base class, and the cast holds because the options
        // command is the next thing to open one. The ASSERT inside leaves the step alone; the test
        // goes on after the dialog.
        UiTestPushDialogStep([step](CDialog& d) {
            auto& dlg = static_cast<CTelvoConfigDlg&>(d);
            CPropertyList* list = dlg.GetPropertyList();
            ASSERT_NE(list, nullptr);
            step(dlg, *list);
        });
        Command(ID_TELVO_OPTIONS);
    }
    fbtest::TempDir dir;
    std::string root, db, cfg;
    std::unique_ptr<CTelvoApp> app;
    CMainFrame* frame = nullptr;
    CPadView* view = nullptr;
};

TEST_F(TelvoCommands, OptionsOkWritesTheRowsAsShownAndAlwaysAsksForARestart)
{
    Options([&](CTelvoConfigDlg& dlg, CPropertyList& list) {
        CString caption;
        dlg.GetWindowText(caption);
        EXPECT_EQ(Cp1252ToUtf8(caption.GetString()), "Reglages des paramêtres de configuration par defaut");
        EXPECT_EQ(list.GetDlgCtrlID(), CTelvoConfigDlg::IDC_LIST);
        ASSERT_EQ(list.GetCount(), 7);
        // labels and kinds are both indexed by row, so a row added or moved changes both and also
        // the Row(n) numbers used further down. The program's texts are in Windows-1252 and are
        // converted to compare with the UTF-8 of this source.
        const char* labels[] = {"Effacer avant de Recevoir", "Accès aux reglages machine",
                                "Nom de la base de données machines", "Numero de machine active au démarrage",
                                "Force sauvegarde après reception", "Sauve sous: Force ecrasement fichier existant",
                                "Langue interface"};
        const int kinds[] = {kPropCombo, kPropCombo, kPropFile, kPropEdit, kPropCombo, kPropCombo, kPropCombo};
        for (int i = 0; i < 7; ++i) {
            EXPECT_EQ(Cp1252ToUtf8(list.Row(i)->name.GetString()), labels[i]);
            EXPECT_EQ(list.Row(i)->kind, kinds[i]) << i;
        }
        // The choices of a combo row are each closed by a bar. The file row holds a file dialog
        // filter in the same field: pairs of label and pattern, with a double bar at the end.
        EXPECT_STREQ(list.Row(0)->choices.GetString(), "Oui|Non|");
        EXPECT_STREQ(list.Row(2)->choices.GetString(), "Bd Machines (*.MCH)|*.mch|Tous les fichiers (*.*)|*.*||");
        EXPECT_STREQ(list.Row(6)->choices.GetString(), "Automatique|Francais|Anglais|");
        list.Row(5)->value = "Oui";   // as the row's editor leaves it
        UiTestClickButton(&dlg, IDOK);
    });
    // OK rewrites the whole file, rows left alone included, in the order shown and with CR LF. The
    // language is Automatique although SetUp chose French, since that call sets the language in
    // use and not the stored setting.
    const std::string expected = "<Telvo_Configuration_file V=\"1.0\">\r\n"
                                 "<delete_before_receive=\"Non\"/>\r\n"
                                 "<mach_setup_access=\"Oui\"/>\r\n"
                                 "<mach_db_name=\"" + db + "\"/>\r\n"
                                 "<active_machine=\"1\"/>\r\n"
                                 "<ask_for_save_after_reception=\"Non\"/>\r\n"
                                 "<save_over_no_prompt=\"Oui\"/>\r\n"
                                 "<language=\"Automatique\"/>\r\n"
                                 "</Telvo_Configuration_file>\r\n";
    EXPECT_EQ(FileBytes(cfg), expected);
    EXPECT_TRUE(app->m_config.m_bSaveOverNoPrompt) << "applied at once";
    // The list of message texts grows over the whole test, so the first OK makes it one and the
    // unchanged OK at the end makes it two.
    ASSERT_EQ(UiTestMessageBoxTexts().size(), 1u);
    EXPECT_EQ(UiTestMessageBoxTexts()[0], LoadString(IDS_TELVO_RESTART));
    // Read back: the same rows.
    CTelvoConfig again;
    again.SetConfigPath(cfg.c_str());
    ASSERT_TRUE(again.ReadConfigFile());
    // Compared in the form the dialog shows, and up to ROW_COUNT, so that a setting added later is
    // covered without a change here.
    for (int k = 0; k < CTelvoConfig::ROW_COUNT; ++k)
        EXPECT_EQ(again.MakeRow(k).value, app->m_config.MakeRow(k).value) << k;
    // OK again without a change: the message again.
    Options([](CTelvoConfigDlg& dlg, CPropertyList&) { UiTestClickButton(&dlg, IDOK); });
    EXPECT_EQ(UiTestMessageBoxTexts().size(), 2u);
}

TEST_F(TelvoCommands, OptionsCarryTheEditorColoursAndCancelReappliesTheFile)
{
    // Colours of the editor go to the dialog and come back when the file gives none.
    app->m_bkgColor = RGB(1, 2, 3);
    app->m_textColor = RGB(200, 100, 50);
    Options([](CTelvoConfigDlg& dlg, CPropertyList&) { UiTestClickButton(&dlg, IDCANCEL); });
    EXPECT_EQ(app->m_bkgColor, RGB(1, 2, 3));
    EXPECT_EQ(app->m_textColor, RGB(200, 100, 50));
    EXPECT_FALSE(fs::exists(cfg)) << "Cancel writes nothing";
    // The file's machine and colours, re-applied by the dialog's opening even on Cancel.
    std::ofstream(cfg, std::ios::binary) << "<Telvo_Configuration_file V=\"1.0\">\r\n<active_machine=\"2\"/>\r\n"
                                            "<bkg_color=\"RGB(10,20,30)\"/>\r\n<text_color=\"RGB(255,255,0)\"/>\r\n"
                                            "</Telvo_Configuration_file>\r\n";
    // The argument is a row of the list counted from 0, so row 2 makes machine number 3 active
    // while the file names number 2. Without this difference the return to the file's machine
    // could not be seen.
    frame->SelectMachine(2);
    EXPECT_EQ(app->m_machine.number, 3);
    Options([](CTelvoConfigDlg& dlg, CPropertyList& list) {
        EXPECT_STREQ(list.Row(3)->value.GetString(), "2");
        UiTestClickButton(&dlg, IDCANCEL);
    });
    // The dialog was cancelled, yet configuration and machine are back at number 2, so the file
    // was applied before the button was pressed. The tool bar still shows row 2, which is machine
    // 3.
    EXPECT_EQ(app->m_config.m_nActiveMachine, 2);
    EXPECT_EQ(app->m_machine.number, 2);
    EXPECT_EQ(frame->m_wndToolBar.m_combo.GetCurSel(), 2) << "a selection from the file leaves the list's row";
    EXPECT_EQ(app->m_bkgColor, RGB(10, 20, 30));
    EXPECT_EQ(app->m_textColor, RGB(255, 255, 0));
}

TEST_F(TelvoCommands, TheMachineListSelectsAndALaterOkWritesItsNumber)
{
    CComboBox& combo = frame->m_wndToolBar.m_combo;
    ASSERT_EQ(combo.GetCount(), 3);
    CString line;
    combo.GetLBText(1, line);
    EXPECT_STREQ(line.GetString(), "M2 Machine 2");
    // Row 2 is the third machine, so machine record, port record and configuration must all go to
    // 3. The number is looked for in the file only after an OK of the options dialog, which writes
    // it along with the other rows.
    UiTestChooseComboItem(&combo, 2);
    PumpCommands();
    EXPECT_EQ(app->m_machine.number, 3);
    EXPECT_EQ(app->m_port.number, 3);
    EXPECT_EQ(app->m_config.m_nActiveMachine, 3);
    Options([](CTelvoConfigDlg& dlg, CPropertyList&) { UiTestClickButton(&dlg, IDOK); });
    EXPECT_NE(FileBytes(cfg).find("<active_machine=\"3\"/>\r\n"), std::string::npos);
}

TEST_F(TelvoCommands, TheMachineDatabaseCommandOpensTheSerialPagesAndItsOkActivates)
{
    UiTestPushDialogStep([](CDialog& d) {
        auto& f = static_cast<CFleetbank&>(d);
        CTabCtrlPages* tabs = f.GetTabs();
        ASSERT_NE(tabs, nullptr);
        std::vector<std::string> titles;
        for (int i = 0; i < tabs->GetItemCount(); ++i) {
            // GetItem copies the title into the caller's buffer, so the buffer and its size are
            // set up again for every tab.
            char text[64] = {};
            TCITEM item{};
            item.mask = TCIF_TEXT;
            item.pszText = text;
            item.cchTextMax = sizeof text;
            tabs->GetItem(i, &item);
            titles.push_back(text);
        }
        EXPECT_EQ(titles, (std::vector<std::string>{"Propri\xE9t\xE9s", "Ports", "Reception", "Emission", "Dossier"}));
        CListCtrlEx* list = f.GetList();
        // Sets or clears the selection of each row, so that row 1, machine number 2, is the only
        // one selected when the activate button is pressed.
        for (int r = 0; r < list->GetItemCount(); ++r)
            list->SetItemState(r, r == 1 ? LVIS_SELECTED : 0, LVIS_SELECTED);
        UiTestClickButton(&f, CFleetbank::IDC_ACTIVATE);
        UiTestClickButton(&f, IDOK);
    });
    Command(ID_TELVO_MACHINE_DB);
    EXPECT_EQ(app->m_machine.number, 2);
    EXPECT_EQ(app->m_port.number, 2);
    EXPECT_EQ(app->m_config.m_nActiveMachine, 2);
    // Unlike a selection read from the configuration file, activating in this dialog also moves
    // the tool bar's list, here to row 1 for machine 2.
    EXPECT_EQ(frame->m_wndToolBar.m_combo.GetCurSel(), 1);
    EXPECT_TRUE(UiTestUnansweredDialogs().empty());
    // Without access to the machine settings the command is greyed and does nothing.
    std::ofstream(cfg, std::ios::binary)
        << "<Telvo_Configuration_file V=\"1.0\">\r\n<mach_setup_access=\"Non\"/>\r\n</Telvo_Configuration_file>\r\n";
    app->m_config.ReadConfigFile();
    EXPECT_FALSE(frame->CommandEnabled(ID_TELVO_MACHINE_DB));
    // No step is queued here. Had the command opened a dialog, it would be found among the
    // unanswered ones, so the empty list shows that nothing opened.
    Command(ID_TELVO_MACHINE_DB);
    EXPECT_TRUE(UiTestUnansweredDialogs().empty()) << "no dialog opened";
}

// Every item and id of the menus, in both languages.
std::vector<std::pair<UINT, std::string>> Items(CMenu& bar)
{
    // Flattens a menu bar into pairs of id and text. A title is entered with id 0, followed by the
    // entries of its popup; separators also have id 0 and are left out, so a 0 in the result is
    // always a title.
    std::vector<std::pair<UINT, std::string>> out;
    for (int i = 0; i < bar.GetMenuItemCount(); ++i) {
        CString title;
        bar.GetMenuString(static_cast<UINT>(i), title, MF_BYPOSITION);
        out.emplace_back(0, Cp1252ToUtf8(title.GetString()));
        CMenu* popup = bar.GetSubMenu(i);
        for (int k = 0; popup && k < popup->GetMenuItemCount(); ++k) {
            CString text;
            popup->GetMenuString(static_cast<UINT>(k), text, MF_BYPOSITION);
            const UINT id = popup->GetMenuItemID(k);
            if (id != 0)
                out.emplace_back(id, Cp1252ToUtf8(text.GetString()));
        }
    }
    return out;
}

TEST(TelvoMenus, ResourcesOneAndTwoInFrenchAndEnglish)
{
    // The expected texts are those of the resource to the letter, with the ampersand before the
    // access key and the tab before the shortcut. A changed label, a moved entry or a new one
    // therefore makes the comparison fail.
    UiTestReset();
    const std::vector<std::pair<UINT, std::string>> french2 = {
        {0, "&Fichier"}, {57600, "&Nouveau\tCtrl+N"}, {57601, "&Ouvrir...\tCtrl+O"}, {57602, "&Fermer"},
        {57603, "&Enregistrer\tCtrl+S"}, {57604, "En&registrer sous...."}, {57607, "&Imprimer...\tCtrl+P"},
        {57609, "Appercu a&vant impression"}, {30001, "&Mise en page..."}, {57606, "Ré&glage impression..."},
        {57616, "Fichier récent"}, {57665, "&Quitter\tAlt+F4"},
        {0, "&Edition"}, {57643, "Annuler\tCtrl+Z"}, {57635, "Couper\tCtrl+X"}, {57634, "Copier\tCtrl+C"},
        {57637, "Coller\tCtrl+V"}, {57632, "Détruire\tDel"}, {57636, "R&echercher... \tCtrl + F"},
        {57640, "Rechercher le &Suivant\tF3"}, {57641, "&Remplacer..."}, {30034, "Aller au &début"},
        {30035, "Aller à la &fin"}, {57642, "Selectionner &tout"},
        {0, "&Utilitaires"}, {30010, "Aller &Ligne N°"}, {30012, "Recherche &block N° ?"},
        {30014, "Recherche &outil N° ?"}, {30015, "Aller au prochain &F"}, {30016, "Aller au prochain &S"},
        {30030, "Aller au prochain &T"}, {30045, "Inserer des espaces"}, {30044, "Supprimer les espaces"},
        {30046, "Enlever les lignes vides"}, {30018, "Edition des fins de lignes"}, {30043, "&Nettoyage fichier"},
        {30017, "Re&numérotation"}, {30052, "Renumerotation des outils"}, {30038, "Ajuster avance"},
        {30039, "Ajuster Vitesses broche"}, {30040, "Statisti&ques"}, {30033, "Calculatrice Windows"},
        {0, "Téléchargements"}, {30005, "&Emission"}, {30007, "&Reception"}, {30009, "Reglages Machines"},
        {0, "&Configuration"}, {59392, "Barre d'&outil"}, {59393, "Barre d'&etat"}, {1005, "Set Ta&b Stops..."},
        {1004, "&Police..."}, {30002, "Set &Printer Font..."}, {104, "&Mirror Display Font"},
        {30041, "Réglages Configuration"},
        {0, "&Fenêtre"}, {57650, "&Cascade"}, {57651, "&Tile"}, {57649, "&Arrange Icons"},
        {0, "&Aide"}, {30000, "&A propos de Telvo"}, {30025, "Ecrire à l'auteur"},
        {30026, "Recommander Telvo à un ami"}, {30027, "Telvo sur le Web"},
    };
    CMenu fr2, en2, fr1, en1;
    BuildTelvoMenu(fr2, 2, TELVO_LANGUAGE_FRENCH);
    EXPECT_EQ(Items(fr2), french2);
    // English: the same ids in the same places, without the tool renumbering.
    BuildTelvoMenu(en2, 2, TELVO_LANGUAGE_ENGLISH);
    // The titles take part as zeros, so an entry that slipped into a neighbouring popup shows up
    // even if the sequence of the other ids is the same.
    std::vector<UINT> frIds, enIds;
    for (const auto& it : french2)
        if (it.first != 30052)
            frIds.push_back(it.first);
    for (const auto& it : Items(en2))
        enIds.push_back(it.first);
    EXPECT_EQ(enIds, frIds);
    EXPECT_EQ(Items(en2)[0].second, "&File");
    // Resource 1: File, the bars, Help; the English Help holds About only.
    BuildTelvoMenu(fr1, 1, TELVO_LANGUAGE_FRENCH);
    BuildTelvoMenu(en1, 1, TELVO_LANGUAGE_ENGLISH);
    std::vector<UINT> fr1Ids, en1Ids;
    for (const auto& it : Items(fr1))
        fr1Ids.push_back(it.first);
    for (const auto& it : Items(en1))
        en1Ids.push_back(it.first);
    EXPECT_EQ(fr1Ids, (std::vector<UINT>{0, 57600, 57601, 30001, 57606, 57616, 57665, 0, 59392, 59393, 0, 30000,
                                         30025, 30026, 30027}));
    EXPECT_EQ(en1Ids, (std::vector<UINT>{0, 57600, 57601, 30001, 57606, 57616, 57665, 0, 59392, 59393, 0, 30000}));
    // Index 7 is the second title: File is at 0 and its six entries take 1 to 6.
    EXPECT_EQ(Items(en1)[7].second, "&View");
}

TEST_F(TelvoCommands, TheMenuOfTheFrameIsResourceOneWhileNoDocumentIsOpen)
{
    // Seven is the number of titles in the document menu, from the file menu to help. Resource 1
    // has three.
    EXPECT_EQ(frame->GetMenu()->GetMenuItemCount(), 7);
    // Closes the only document, so view must not be used after this line.
    app->m_pDocTemplate->CloseDocument(view->GetDocument());
    PumpCommands();
    EXPECT_EQ(frame->GetMenu()->GetMenuItemCount(), 3);
}

TEST_F(TelvoCommands, ToolbarPlacesAndTheirTips)
{
    // A 0 is a separator, and 30042 is the place kept for the machine list, itself a separator
    // with the combo box over it. Of the 25 places seven are 0 and one is the list, which leaves
    // the 17 buttons counted below.
    const UINT ids[25] = {57600, 57601, 57603, 0, 57635, 57634, 57637, 0, 57607, 30000, 0, 30035, 30034,
                          30015, 30016, 30030, 30012, 0, 30017, 0, 30005, 30007, 0, 30042, 0};
    CToolBar& bar = frame->m_wndToolBar;
    ASSERT_EQ(bar.GetCount(), 25);
    for (int i = 0; i < 25; ++i) {
        UINT id = 0, style = 0;
        int image = 0;
        bar.GetButtonInfo(i, id, style, image);
        EXPECT_EQ(id, ids[i]) << "place " << i;
        EXPECT_EQ((style & TBBS_SEPARATOR) != 0, ids[i] == 0 || ids[i] == 30042) << "place " << i;
        if (ids[i] != 0 && ids[i] != 30042) {
            const CString prompt = LoadString(ids[i]);
            // The string of a command holds the status bar text, a line feed and then the tip.
            // Asking for a position above 0 demands both the line feed and some text before it.
            EXPECT_GT(prompt.Find('\n'), 0) << "place " << i << " has a tip";
        }
    }
    EXPECT_EQ(frame->m_wndToolBar.m_combo.GetDlgCtrlID(), 30042);
    // Each button a picture of its own, drawn in several colours, and its tip under the mouse.
    const std::vector<UiTestToolBarButton> buttons = UiTestToolBarButtons(bar);
    ASSERT_EQ(buttons.size(), 17u);
    for (size_t i = 0; i < buttons.size(); ++i) {
        const UiTestToolBarButton& b = buttons[i];
        SCOPED_TRACE(testing::Message() << "command " << b.id);
        EXPECT_TRUE(HasToolbarPicture(b.id));
        // More than four colours rules out an empty or two-coloured picture. The inner loop looks
        // only at the buttons before this one, so each pair is compared once.
        EXPECT_GT(std::set<COLORREF>(b.picture.begin(), b.picture.end()).size(), 4u);
        for (size_t j = 0; j < i; ++j)
            EXPECT_NE(b.picture, buttons[j].picture) << "same picture as " << buttons[j].id;
        const CString prompt = LoadString(b.id);
        EXPECT_FALSE(b.tip.IsEmpty());
        EXPECT_EQ(b.tip, prompt.Mid(prompt.Find('\n') + 1));
    }
}

TEST_F(TelvoCommands, CommandEnablingFollowsTheActiveView)
{
    // All of these need some text, and copy and cut need a selection on top, so with an empty
    // editor each of them is off.
    for (UINT id : std::initializer_list<UINT>{ID_TELVO_SEND, ID_TELVO_GOTO_LINE, ID_TELVO_FIND_BLOCK, ID_TELVO_FIND_TOOL, ID_TELVO_NEXT_F,
                    ID_TELVO_NEXT_S, ID_TELVO_NEXT_T, ID_TELVO_RENUMBER, ID_TELVO_TOOL_RENUMBER, ID_TELVO_GO_END,
                    ID_EDIT_FIND, ID_EDIT_REPLACE, ID_EDIT_COPY, ID_EDIT_CUT})
        EXPECT_FALSE(frame->CommandEnabled(id)) << id << " on an empty view";
    for (UINT id : std::initializer_list<UINT>{ID_FILE_NEW, ID_FILE_OPEN, ID_TELVO_ABOUT, ID_TELVO_OPTIONS, ID_TELVO_MACHINE_DB,
                    ID_TELVO_CALCULATOR, ID_TELVO_WEB, ID_TELVO_MAIL, ID_TELVO_RECOMMEND, ID_TELVO_FONT,
                    ID_TELVO_PRINTER_FONT, ID_TELVO_MIRROR_FONT, ID_TELVO_TAB_STOPS})
        EXPECT_TRUE(frame->CommandEnabled(id)) << id;
    // The line holds no F word, yet the search for the next F is enabled: the state depends on
    // there being text and not on a match. Copy and cut are missing from the list that follows
    // because nothing has been selected.
    view->SetEditText("N10 G1 X1\r\n");
    for (UINT id : std::initializer_list<UINT>{ID_TELVO_GOTO_LINE, ID_TELVO_FIND_BLOCK, ID_TELVO_FIND_TOOL, ID_TELVO_NEXT_F, ID_TELVO_GO_END,
                    ID_EDIT_FIND, ID_EDIT_REPLACE})
        EXPECT_TRUE(frame->CommandEnabled(id)) << id;
}

TEST_F(TelvoCommands, AboutShowsTheMemoryAndTheTrueFreeSpace)
{
    // The checks run inside the modal dialog, while its controls exist. The step ends the dialog
    // itself, otherwise Command would not come back.
    UiTestPushDialogStep([](CDialog& d) {
        CString caption, memory, disk;
        d.GetWindowText(caption);
        d.GetDlgItemText(CAboutDlg::IDC_MEMORY, memory);
        d.GetDlgItemText(CAboutDlg::IDC_DISK, disk);
        EXPECT_STREQ(caption.GetString(), "A propos de Telvo");
        // Against the kernel's own figures.
        std::ifstream meminfo("/proc/meminfo");
        std::string key;
        unsigned long total = 0;
        // The first line of /proc/meminfo is the key MemTotal: followed by the number in kB, so
        // two reads are enough.
        meminfo >> key >> total;
        EXPECT_EQ(key, "MemTotal:");
        unsigned long shown = 0;
        ASSERT_EQ(std::sscanf(memory.GetString(), "%lu KB", &shown), 1) << memory.GetString();
        EXPECT_NEAR(static_cast<double>(shown), static_cast<double>(total), 1024.0);
        unsigned long free = 0;
        ASSERT_EQ(std::sscanf(disk.GetString(), "%lu KB Disponible", &free), 1) << disk.GetString();
        const fs::space_info space = fs::space(".");
        // Both figures are in KB. Other programs may write to the disk between the two readings,
        // so a difference of 64 * 1024 KB, that is 64 MB, is allowed.
        EXPECT_NEAR(static_cast<double>(free), static_cast<double>(space.available / 1024), 64.0 * 1024);
        // Tried only where more than 5 GB are free. 4 * 1024 * 1024 KB are 4 GB, the point at
        // which a byte count held in 32 bits would start again from 0.
        if (space.available > (5ull << 30)) {
            EXPECT_GT(free, 4ul * 1024 * 1024) << "more than 4 GB free shows as such";
        }
        d.EndDialog(IDOK);
    });
    Command(ID_TELVO_ABOUT);
    EXPECT_TRUE(UiTestUnansweredDialogs().empty());
    // A folder that cannot be read has no figure.
    EXPECT_STREQ(Telvo_DiskText("/no/such/folder").GetString(), "Indisponible");
}

TEST_F(TelvoCommands, FontsAreStoredInTheProfileAndThePrinterFontNeedsAPrinter)
{
    UiTestPushFontDialogAnswer("DejaVu Sans Mono", 120, TRUE, FALSE);
    Command(ID_TELVO_FONT);
    // The font is a static member shared by the views, not a property of one window. It would
    // outlive the test, which is why it is reset at the end.
    EXPECT_STREQ(CPadView::s_displayFont.lfFaceName, "DejaVu Sans Mono");
    EXPECT_EQ(CPadView::s_displayFont.lfWeight, FW_BOLD);
    // Written at the end as the profile's "Font", read at the next start.
    const LOGFONT none = [] {
        LOGFONT lf{};
        return lf;
    }();
    CPadView::WriteFontSetting("Font", CPadView::s_displayFont, none);
    // Starts zeroed, so the name, height and weight checked below can only have come from the
    // profile.
    LOGFONT read{};
    CPadView::ReadFontSetting("Font", read);
    EXPECT_STREQ(read.lfFaceName, "DejaVu Sans Mono");
    EXPECT_EQ(read.lfHeight, CPadView::s_displayFont.lfHeight);
    EXPECT_EQ(read.lfWeight, FW_BOLD);
    // A new view starts with it.
    ASSERT_NE(app->OpenDocumentFile(nullptr), nullptr);
    CPadView* second = frame->GetActivePadView();
    ASSERT_NE(second, view);
    // No printer in the test machine: message 4001, nothing changed.
    if (GetDefaultPrinterName().IsEmpty()) {
        Command(ID_TELVO_PRINTER_FONT);
        ASSERT_EQ(UiTestMessageBoxTexts().size(), 1u);
        EXPECT_EQ(UiTestMessageBoxTexts()[0], LoadString(IDS_TELVO_NO_PRINTER_DEFAULTS));
    }
    // The 40 plays the part of a printer font chosen earlier. A height of 0 is how the view notes
    // that there is none, and the mirror command goes back to that.
    CPadView::s_printFont.lfHeight = 40;
    Command(ID_TELVO_MIRROR_FONT);
    EXPECT_EQ(CPadView::s_printFont.lfHeight, 0) << "printing with the display font again";
    CPadView::s_displayFont = LOGFONT{};
}

TEST_F(TelvoCommands, CopyAndCutPutPlainTextOnTheClipboard)
{
    // Offsets used below: the first line has 9 characters and CR LF, so the second starts at 11.
    // Its first 9 characters, up to the closing bracket, end at 20. \xE9 is the accented e in
    // Windows-1252, one byte.
    const char* text = "N10 G1 X1\r\nN20 (\xE9t\xE9) Y2\r\nM30";
    view->SetEditText(text);
    view->SetSel(0, -1);
    Command(ID_EDIT_COPY);
    std::string got;
    ASSERT_TRUE(GetClipboardText(&got));
    EXPECT_EQ(got, text) << "the whole text, CR LF and accented bytes kept";
    view->SetSel(11, 20);
    Command(ID_EDIT_COPY);
    ASSERT_TRUE(GetClipboardText(&got));
    EXPECT_EQ(got, "N20 (\xE9t\xE9)");
    // Cleared first, so that the flag checked further down can only have been set by the cut.
    view->GetDocument()->SetModifiedFlag(FALSE);
    Command(ID_EDIT_CUT);
    ASSERT_TRUE(GetClipboardText(&got));
    EXPECT_EQ(got, "N20 (\xE9t\xE9)");
    // Only the selected part is gone: the blank before Y2 stays, and so do the line ends on both
    // sides.
    EXPECT_STREQ(view->GetEditText().GetString(), "N10 G1 X1\r\n Y2\r\nM30");
    EXPECT_TRUE(view->GetDocument()->IsModified());
    // Nothing selected: Cut and Copy are greyed and do nothing.
    view->SetSel(3, 3);
    EXPECT_FALSE(frame->CommandEnabled(ID_EDIT_COPY));
}

TEST_F(TelvoCommands, FindNextAndReplaceThroughTheirDialogs)
{
    view->SetEditText("N10 G1 X1\r\nN20 g1 X2\r\nN30 G1 X3\r\n");
    view->SetSel(0, 0);
    Command(ID_EDIT_FIND);
    CFindReplaceDialog* find = view->GetFindReplaceDialog();
    ASSERT_NE(find, nullptr);
    EXPECT_TRUE(find->IsFindOnly());
    UiTestTypeText(find, CFindReplaceDialog::IDC_FR_FIND, "G1");
    UiTestClickButton(find, IDOK);
    EXPECT_STREQ(view->GetSelText().GetString(), "G1");
    int a, b;
    view->GetSel(a, b);
    // Each line is 11 characters long with its CR LF, so the three words stand at 4, 15 and 26.
    // Every search goes on from the current selection, which is why pressing the button again
    // moves to the next one.
    EXPECT_EQ(a, 4);
    // Without case: "g1" of line 2 is next; F3 repeats it.
    UiTestClickButton(find, IDOK);
    view->GetSel(a, b);
    EXPECT_EQ(a, 15);
    UiTestClickButton(find, IDCANCEL);
    EXPECT_EQ(view->GetFindReplaceDialog(), nullptr);
    // The dialog has been closed and its pointer is null, so the repeat has to work from a search
    // text and options kept outside it.
    Command(ID_EDIT_REPEAT);
    view->GetSel(a, b);
    EXPECT_EQ(a, 26);
    // Case respected: only the capitals, replaced all at once.
    Command(ID_EDIT_REPLACE);
    CFindReplaceDialog* replace = view->GetFindReplaceDialog();
    ASSERT_NE(replace, nullptr);
    EXPECT_FALSE(replace->IsFindOnly());
    UiTestTypeText(replace, CFindReplaceDialog::IDC_FR_FIND, "G1");
    UiTestTypeText(replace, CFindReplaceDialog::IDC_FR_REPLACE, "G01");
    replace->CheckDlgButton(CFindReplaceDialog::IDC_FR_MATCHCASE, BST_CHECKED);
    UiTestClickButton(replace, CFindReplaceDialog::IDC_FR_REPLACE_ALL);
    EXPECT_STREQ(view->GetEditText().GetString(), "N10 G01 X1\r\nN20 g1 X2\r\nN30 G01 X3\r\n");
    EXPECT_TRUE(view->GetDocument()->IsModified());
    // Replace: the found text, then the next one selected.
    UiTestTypeText(replace, CFindReplaceDialog::IDC_FR_FIND, "X");
    UiTestTypeText(replace, CFindReplaceDialog::IDC_FR_REPLACE, "Y");
    view->SetSel(0, 0);
    // The first button finds and selects an X from the caret at 0; the next one replaces that
    // selection and looks further.
    UiTestClickButton(replace, IDOK);
    UiTestClickButton(replace, CFindReplaceDialog::IDC_FR_REPLACE_ONE);
    EXPECT_STREQ(view->GetEditText().GetString(), "N10 G01 Y1\r\nN20 g1 X2\r\nN30 G01 X3\r\n");
    view->GetSel(a, b);
    // The first line has grown to N10 G01 Y1, 10 characters and CR LF, so the second starts at 12.
    // Its X is 7 characters in, which gives 19.
    EXPECT_EQ(a, 19) << "the next X selected";
    UiTestClickButton(replace, IDCANCEL);
}

// A recording program first in PATH: its arguments one a line.
struct RecordingProgram {
    // Builds a small shell script that takes the place of a real program. The log's name is
    // settled before the script is written, since the script carries it in its text.
    RecordingProgram(const std::string& folder, const std::string& name) : log(folder + "/" + name + ".log")
    {
        const std::string path = folder + "/" + name;
        // The arguments go to a .tmp file that is then renamed. Wait only looks for the log's
        // existence, so it can never read one that is half written.
        std::ofstream(path) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done >\"" << log << ".tmp\"\n"
                            << "mv \"" << log << ".tmp\" \"" << log << "\"\n";
        chmod(path.c_str(), 0755);
    }
    // The program runs as a process of its own, so its log is awaited for up to 100 times 50 ms, 5
    // seconds. The log is removed after reading, so that the next call sees only the next start.
    std::vector<std::string> Wait() const
    {
        for (int i = 0; i < 100 && !fs::exists(log); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        std::vector<std::string> out;
        std::ifstream in(log);
        std::string line;
        while (std::getline(in, line))
            out.push_back(line);
        fs::remove(log);
        return out;
    }
    std::string log;
};

TEST_F(TelvoCommands, LinksGoToTheShellsOpenAsOneArgumentAndTheCalculatorIsStartedByName)
{
    const std::string bin = root + "/bin";
    fs::create_directories(bin);
    RecordingProgram open(bin, "xdg-open");
    RecordingProgram calc(bin, "galculator");
    const std::string savedPath = getenv("PATH") ? getenv("PATH") : "";
    // The folder goes in front of the old value and does not replace it, because the scripts still
    // need the system's mv. PATH belongs to the whole process, so it is put back at the end.
    setenv("PATH", (bin + ":" + savedPath).c_str(), 1);
    Command(ID_TELVO_WEB);
    // The log has one line for each argument, so a vector with a single element shows that the
    // link arrived in one piece.
    EXPECT_EQ(open.Wait(), std::vector<std::string>{"https://www.tornvale.example/fr/telvo"});
    Command(ID_TELVO_MAIL);
    EXPECT_EQ(open.Wait(), std::vector<std::string>{"mailto:telvo@tornvale.example"});
    Command(ID_TELVO_RECOMMEND);
    // The link is percent-encoded inside subject and body, so that the ampersands left bare are
    // the ones that part the fields.
    EXPECT_EQ(open.Wait(), std::vector<std::string>{
                               "mailto:?subject=a%20propos%20de%20https%3A%2F%2Fwww.tornvale.example%2Ffr%2Ftelvo"
                               "&cc=telvo@tornvale.example&body=https%3A%2F%2Fwww.tornvale.example%2Ffr%2Ftelvo"});
    EXPECT_TRUE(UiTestMessageBoxTexts().empty());
    // The calculator: none set, a message; set, started by its name alone; not found, a message.
    Command(ID_TELVO_CALCULATOR);
    ASSERT_EQ(UiTestMessageBoxTexts().size(), 1u);
    EXPECT_EQ(UiTestMessageBoxTexts()[0], LoadString(IDS_TELVO_CALCULATOR_NONE));
    WriteProfileString("Settings", "Calculator", "galculator");
    Command(ID_TELVO_CALCULATOR);
    EXPECT_EQ(calc.Wait(), std::vector<std::string>{});
    EXPECT_TRUE(fs::exists(bin)) ;
    // Taken as the name of a program, this whole text cannot be found, which gives the message. A
    // shell would cut it at the semicolon and run the second half, and the file checked below
    // would appear.
    WriteProfileString("Settings", "Calculator", "no-such-calculator; touch /tmp/telvo-calc-injected");
    Command(ID_TELVO_CALCULATOR);
    ASSERT_EQ(UiTestMessageBoxTexts().size(), 2u);
    EXPECT_NE(UiTestMessageBoxTexts()[1].Find("no-such-calculator"), -1);
    EXPECT_FALSE(fs::exists("/tmp/telvo-calc-injected")) << "never through a shell";
    setenv("PATH", savedPath.c_str(), 1);
}

TEST_F(TelvoCommands, TabStopsTakeOneToSixteenAndWordWrapKeepsTheText)
{
    // The two limits and the values just outside them. The refused ones come first, so they are
    // checked against the setting the test began with.
    struct Case {
        const char* typed;
        bool accepted;
    } cases[] = {{"0", false}, {"17", false}, {"1", true}, {"16", true}};
    for (const Case& c : cases) {
        // The step holds c by reference. That is enough, since Command runs it before this round
        // of the loop ends.
        UiTestPushDialogStep([&](CDialog& d) {
            UiTestTypeText(&d, CSetTabStops::IDC_TABSTOPS, c.typed);
            // A refused value keeps the dialog open with the framework's message; with no
            // step left it then ends.
            UiTestClickButton(&d, IDOK);
        });
        const int before = CPadView::s_tabStops;
        // An F word: the letter, blanks, then a number that is not 0.
        const std::regex fWord("^[Ff] *0*[1-9]|[^A-Za-z][Ff] *0*[1-9]");
        const size_t messages = UiTestMessageBoxTexts().size();
        Command(ID_TELVO_TAB_STOPS);
        EXPECT_EQ(UiTestMessageBoxTexts().size(), messages + (c.accepted ? 0 : 1)) << c.typed;
        // The typed number is kept times four: 1 gives 4 and 16 gives 64. A refused value leaves
        // the setting as it was.
        EXPECT_EQ(CPadView::s_tabStops, c.accepted ? std::atoi(c.typed) * 4 : before) << c.typed;
        if (c.accepted) {
            EXPECT_EQ(view->GetTabStops(), std::atoi(c.typed) * 4);
        }
    }
    // A static setting shared by the views; otherwise the 64 of the last case would go on into
    // later tests.
    CPadView::s_tabStops = 32;
    // Word wrap: text, selection and font stay.
    const CString text = "N10 G1 X1 Y2 Z3 F200 S1200 (A LONG COMMENT ON A LONG LINE)\r\nN20\r\n";
    view->SetEditText(text);
    UiTestPushFontDialogAnswer("DejaVu Sans Mono", 100, FALSE, FALSE);
    Command(ID_TELVO_FONT);
    view->SetSel(4, 9);
    Command(ID_TELVO_WORD_WRAP);
    EXPECT_TRUE(view->GetWordWrap());
    EXPECT_TRUE(CPadView::s_wordWrap);
    // Positions 4 to 9 of the first line are G1 X1. Reading the same five characters after each
    // switch, along with an unchanged text, shows that wrapping puts no line ends of its own into
    // the text.
    EXPECT_STREQ(view->GetSelText().GetString(), "G1 X1");
    EXPECT_EQ(view->GetEditText(), text);
    Command(ID_TELVO_WORD_WRAP);
    EXPECT_FALSE(view->GetWordWrap());
    EXPECT_STREQ(view->GetSelText().GetString(), "G1 X1");
    CPadView::s_wordWrap = FALSE;
    CPadView::s_displayFont = LOGFONT{};
}

// A file open already, asked for again under any of its names (the same path, a path through
// "." and "..", a symbolic link), is the one document brought to the front; another file opens
// beside it, and a file that is gone still fails.
TEST_F(TelvoCommands, AFileOpenAlreadyIsBroughtToTheFrontNotOpenedTwice)
{
    const std::string a = root + "/a.iso", b = root + "/b.iso", link = root + "/link.iso";
    std::ofstream(a, std::ios::binary) << "%\r\nN1 G0 X1\r\nM30\r\n";
    std::ofstream(b, std::ios::binary) << "%\r\nN1 G0 X2\r\nM30\r\n";
    ASSERT_EQ(symlink(a.c_str(), link.c_str()), 0);
    const size_t before = app->m_pDocTemplate->GetDocuments().size();
    CDocument* first = app->OpenDocumentFile(a.c_str());
    ASSERT_NE(first, nullptr);
    CDocument* other = app->OpenDocumentFile(b.c_str());
    ASSERT_NE(other, nullptr);
    EXPECT_NE(other, first);
    CMDIChildWnd* frameOfA = app->m_pDocTemplate->GetFrames(first).front();
    // The folder's own name, needed for the path that leaves it through ".." and enters it again.
    const std::string base = fs::path(root).filename().string();
    for (const std::string& name : {a, root + "/./a.iso", root + "/../" + base + "/a.iso", link}) {
        SCOPED_TRACE(name);
        // The other document is brought to the front before each try. Otherwise the frame of the
        // first would be active already, and the last check of the round would prove nothing.
        frame->MDIActivate(app->m_pDocTemplate->GetFrames(other).front());
        EXPECT_EQ(app->OpenDocumentFile(name.c_str()), first);
        EXPECT_EQ(app->m_pDocTemplate->GetDocuments().size(), before + 2);
        EXPECT_EQ(frame->MDIGetActive(), frameOfA);
    }
    EXPECT_EQ(app->OpenDocumentFile((root + "/gone.iso").c_str()), nullptr);
    UiTestReset();
    // The count is still that of the two files, so the failed opening left no empty document
    // behind.
    EXPECT_EQ(app->m_pDocTemplate->GetDocuments().size(), before + 2);
}

TEST_F(TelvoCommands, SavedFilesAreByteForByteTheFileOpened)
{
    // Every byte but NUL, CR and LF, on CR LF lines, and a last line without its end.
    std::string bytes;
    // 253 byte values are used, with a CR LF after 32, 64 and so on up to 224, seven in all. What
    // follows, 225 to 255, is the last line and has no end.
    for (int c = 1; c < 256; ++c)
        if (c != '\r' && c != '\n') {
            bytes += static_cast<char>(c);
            if (c % 32 == 0)
                bytes += "\r\n";
        }
    const std::string path = root + "/all.iso";
    std::ofstream(path, std::ios::binary) << bytes;
    CDocument* doc = app->OpenDocumentFile(path.c_str());
    ASSERT_NE(doc, nullptr);
    // Loading the text into the editor must not count as an edit, or each file opened would ask to
    // be saved.
    EXPECT_FALSE(doc->IsModified());
    const std::string copy = root + "/copy.iso";
    ASSERT_TRUE(doc->OnSaveDocument(copy.c_str()));
    EXPECT_EQ(FileBytes(copy), bytes);
    // A program of 10 MB opens, scrolls to its end and saves.
    std::string big;
    big.reserve(11 << 20);
    for (int n = 1; big.size() < (10u << 20); ++n)
        big += "N" + std::to_string(n) + " G1 X" + std::to_string(n % 997) + ".125 Y-" + std::to_string(n % 13) +
               " F1200 (\xE9)\r\n";
    const std::string large = root + "/large.iso";
    std::ofstream(large, std::ios::binary) << big;
    CDocument* bigDoc = app->OpenDocumentFile(large.c_str());
    ASSERT_NE(bigDoc, nullptr);
    CPadView* v = frame->GetActivePadView();
    Command(ID_TELVO_GO_END);
    // LineFromChar(-1) is the line of the caret counted from 0, while GetLineCount counts from 1;
    // on the last line they differ by one.
    EXPECT_EQ(v->LineFromChar(-1) + 1, v->GetLineCount());
    ASSERT_TRUE(bigDoc->OnSaveDocument((root + "/large2.iso").c_str()));
    EXPECT_EQ(FileBytes(root + "/large2.iso"), big);
}

TEST_F(TelvoCommands, SaveAsProposesTheMachinesFolderAndSkipsThePromptWhenAsked)
{
    // An extension of "-" stands for none: the name proposed is a bare * and the filter lists all
    // files. The empty one used in the second half stands for ISO, so the document called prog is
    // proposed as prog.ISO.
    app->m_files.default_dir = (root + "/nc").c_str();
    app->m_files.ext_file = "-";
    fs::create_directories(root + "/nc");
    view->SetEditText("N1\r\n");
    const std::string target = root + "/nc/prog";
    UiTestPushFileDialogAnswer(target.c_str());
    // The document has no path yet, so Save has to ask for a name as Save As does.
    Command(ID_FILE_SAVE);
    ASSERT_EQ(UiTestFileDialogs().size(), 1u);
    const UiTestFileDialogRecord& r = UiTestFileDialogs()[0];
    EXPECT_FALSE(r.open);
    EXPECT_EQ(std::string(r.fileName.GetString()), root + "/nc/*");
    EXPECT_STREQ(r.filter.GetString(), "Tous les fichiers (*.*)|*.*||");
    EXPECT_NE(r.flags & OFN_OVERWRITEPROMPT, 0u);
    EXPECT_EQ(FileBytes(target), "N1\r\n");
    app->m_config.m_bSaveOverNoPrompt = TRUE;
    app->m_files.ext_file = "";
    UiTestPushFileDialogAnswer(target.c_str());
    Command(ID_FILE_SAVE_AS);
    ASSERT_EQ(UiTestFileDialogs().size(), 2u);
    EXPECT_EQ(UiTestFileDialogs()[1].flags & OFN_OVERWRITEPROMPT, 0u);
    EXPECT_EQ(std::string(UiTestFileDialogs()[1].fileName.GetString()), root + "/nc/prog.ISO");
}

TEST_F(TelvoCommands, TheWindowPlacementIsKeptMaximisedAndMinimisedIncluded)
{
    WINDOWPLACEMENT wp;
    frame->ShowWindow(SW_SHOWMAXIMIZED);
    PumpCommands();
    frame->SavePlacement();
    const CString stored = GetProfileString("Settings", "WindowPos");
    unsigned flags = 0, show = 0;
    // The stored value is ten numbers: the flags, the show command and eight coordinates. The last
    // four, n[4] to n[7], are the left, top, right and bottom of the normal position.
    int n[8];
    ASSERT_EQ(std::sscanf(stored.GetString(), "%u,%u,%d,%d,%d,%d,%d,%d,%d,%d", &flags, &show, &n[0], &n[1], &n[2],
                          &n[3], &n[4], &n[5], &n[6], &n[7]),
              10)
        << stored.GetString();
    EXPECT_EQ(show, static_cast<unsigned>(SW_SHOWMAXIMIZED));
    // With this flag a window that is minimised from the maximised state comes back maximised, so
    // the flag has to be stored along with the show command.
    EXPECT_EQ(flags, static_cast<unsigned>(WPF_RESTORETOMAXIMIZED));
    // The next start: maximised again; a start asked to be minimised is minimised.
    CMainFrame next;
    ASSERT_TRUE(next.CreateMainWindow());
    // A request for SW_SHOWNORMAL gives way to the stored state, while SW_MINIMIZE further down
    // wins over it.
    next.ShowWithPlacement(SW_SHOWNORMAL);
    PumpCommands();
    ASSERT_TRUE(GetWindowPlacement(&next, &wp));
    EXPECT_EQ(wp.showCmd, static_cast<UINT>(SW_SHOWMAXIMIZED));
    CMainFrame minimised;
    ASSERT_TRUE(minimised.CreateMainWindow());
    minimised.ShowWithPlacement(SW_MINIMIZE);
    PumpCommands();
    ASSERT_TRUE(GetWindowPlacement(&minimised, &wp));
    // 2 is SW_SHOWMINIMIZED, the state reported for a minimised window, whereas SW_MINIMIZE, the
    // request, is 6. The normal position checked next is still the stored rectangle, so restoring
    // would bring the window back to its old place.
    EXPECT_EQ(wp.showCmd, 2u) << "minimised";
    EXPECT_EQ(wp.rcNormalPosition.left, n[4]);
    EXPECT_EQ(wp.rcNormalPosition.top, n[5]);
    // The offscreen toolkit gives a frame some pixels of its own height.
    EXPECT_NEAR(wp.rcNormalPosition.bottom, n[7], 8);
    // A value that does not give ten numbers is ignored.
    WriteProfileString("Settings", "WindowPos", "1,2,3");
    CMainFrame plain;
    ASSERT_TRUE(plain.CreateMainWindow());
    plain.ShowWithPlacement(SW_SHOWNORMAL);
    PumpCommands();
    ASSERT_TRUE(GetWindowPlacement(&plain, &wp));
    EXPECT_EQ(wp.showCmd, static_cast<UINT>(SW_SHOWNORMAL));
    // These frames are local objects beside the fixture's own, so their windows are destroyed, and
    // the messages of that handled, while the objects still exist.
    minimised.DestroyWindow();
    next.DestroyWindow();
    plain.DestroyWindow();
    PumpCommands();
}

TEST_F(TelvoCommands, OpenStartsInTheMachinesFolderWithItsExtension)
{
    // "-" proposes the folder alone, an empty extension falls back to ISO, and any other is used
    // as it is. The folder ends in a slash here and does not in the Save As test; the proposed
    // name has exactly one in both.
    struct Case {
        const char* ext;
        std::string name;
        const char* filter;
    } cases[] = {
        {"-", root + "/nc/", "Tous les fichiers (*.*)|*.*||"},
        {"", root + "/nc/*.ISO", "Fichier (*.ISO)|*.ISO|Tous les fichiers (*.*)|*.*||"},
        {"ngc", root + "/nc/*.ngc", "Fichier (*.ngc)|*.ngc|Tous les fichiers (*.*)|*.*||"},
    };
    size_t k = 0;
    for (const Case& c : cases) {
        app->m_files.default_dir = (root + "/nc/").c_str();
        app->m_files.ext_file = c.ext;
        // Answers as a cancelled dialog would, so the round only records what the command proposed
        // and opens nothing.
        UiTestPushFileDialogAnswer("", FALSE);
        Command(ID_FILE_OPEN);
        // k goes up with every round, so each command has to open exactly one dialog.
        ASSERT_EQ(UiTestFileDialogs().size(), ++k);
        const UiTestFileDialogRecord& r = UiTestFileDialogs().back();
        EXPECT_TRUE(r.open);
        EXPECT_EQ(std::string(r.fileName.GetString()), c.name) << c.ext;
        EXPECT_STREQ(r.filter.GetString(), c.filter);
        EXPECT_NE(r.flags & OFN_HIDEREADONLY, 0u);
    }
    // A chosen file opens as a document.
    const std::string path = root + "/nc/p.ngc";
    // The folder is created only here. The proposals above are made without looking whether it
    // exists.
    fs::create_directories(root + "/nc");
    std::ofstream(path, std::ios::binary) << "N1\r\n";
    UiTestPushFileDialogAnswer(path.c_str());
    Command(ID_FILE_OPEN);
    EXPECT_EQ(std::string(frame->GetActivePadView()->GetDocument()->GetPathName().GetString()), path);
}

TEST_F(TelvoCommands, GoToLineThroughTheValueDialog)
{
    CString text;
    for (int i = 1; i <= 20; ++i)
        text.AppendFormat("N%d G1\r\n", i * 10);
    view->SetEditText(text);
    struct Case {
        const char* typed;
        const char* line;
    } cases[] = {{"0", "N10 G1"}, {"", "N10 G1"}, {"12abc", "N120 G1"}, {"999", ""}};
    // 0 and an empty field both go to the first line, and 12abc is read up to the first letter as
    // 12, whose line is N120. 999 is past the end and goes to the last line. The selection covers
    // the line without its CR LF.
    for (const Case& c : cases) {
        UiTestPushDialogStep([&](CDialog& d) {
            CString label;
            d.GetDlgItemText(CValueDlg::IDC_LABEL, label);
            EXPECT_EQ(Cp1252ToUtf8(label.GetString()), "Ligne N° :");
            UiTestTypeText(&d, CValueDlg::IDC_VALUE, c.typed);
            UiTestClickButton(&d, IDOK);
        });
        Command(ID_TELVO_GOTO_LINE);
        EXPECT_STREQ(view->GetSelText().GetString(), c.line) << c.typed;
        if (!*c.line) {
            // Twenty lines, each closed by CR LF, make 21 for the editor, so the empty last one
            // has index 20.
            EXPECT_EQ(view->LineFromChar(-1), 20) << "the last line (empty after the last CR LF)";
        }
    }
}

// The text commands through the editor window on real programs: the expected NC files of the
// post-processor tests and a generated program of 50 000 lines. Each is opened, run through
// the commands of the menu and checked against what the command must leave (not against the
// command's own code), saved and read back byte for byte. A pass that turns quadratic takes
// minutes on 50 000 lines; the bound only catches that.
std::string Squeeze(const std::string& s, const char* drop)
{
    // strchr also finds the NUL that closes drop, so a NUL byte in s would look like one to be
    // dropped. The second condition keeps it.
    std::string out;
    for (char c : s)
        if (!std::strchr(drop, c) || c == '\0')
            out += c;
    return out;
}

// Bytes outside "(" ... ")" (a comment also ends at the line end).
std::string OutsideComments(const std::string& s)
{
    // The opening bracket switches the state before the copy and the closing one after it, so
    // neither is copied: X1(A)Y2 gives X1Y2. When a comment is left open, the CR that ends it is
    // dropped too and its LF kept.
    std::string out;
    bool comment = false;
    for (char c : s) {
        if (c == '(')
            comment = true;
        if (!comment)
            out += c;
        if (c == ')' || c == '\r')
            comment = false;
    }
    return out;
}

// The rest after the last CR LF is always added, even when empty, so n line ends give n + 1
// elements. A single CR or LF stays inside its line.
std::vector<std::string> CrLfLines(const std::string& s)
{
    std::vector<std::string> lines;
    size_t from = 0;
    for (size_t at; (at = s.find("\r\n", from)) != std::string::npos; from = at + 2)
        lines.push_back(s.substr(from, at - from));
    lines.push_back(s.substr(from));
    return lines;
}

std::string Generated50000Lines()
{
    std::string s;
    // The seed is fixed, and the standard fixes the sequence of mt19937, so each run tests the
    // same program.
    std::mt19937 rng(97);
    for (int n = 1; n <= 50000; ++n) {
        // Four kinds of line come about once in ten each: blanks and a tab only, code without
        // blanks with a comment holding glued words, code with a tab and a control byte, and a
        // line that already ends in ";". The other six in ten are ordinary lines with bytes above
        // 0x7F in their comment.
        switch (rng() % 10) {
        case 0: s += "   \t "; break;
        case 1: s += "N" + std::to_string(n) + "G0X" + std::to_string(n % 300) + ".5Y-2T" + std::to_string(n % 12) +
                     "(OUTIL D6 X5Y6\xE9\xFF)"; break;
        case 2: s += "N" + std::to_string(n) + "\tG1 X1,5\x01Z-3F" + std::to_string(100 + n % 900) + "#[1]"; break;
        case 3: s += "N " + std::to_string(n) + " M3 S" + std::to_string(1000 + n % 5000) + " ;"; break;
        default: s += "N" + std::to_string(n) + " G1X" + std::to_string(n % 997) + ".125Y" + std::to_string(n % 13) +
                      " F1200 (\x80\xC0 mm)"; break;
        }
        s += "\r\n";
    }
    return s;
}

TEST_F(TelvoCommands, TextCommandsOnRealProgramsKeepEveryByteTheyMustKeep)
{
    const std::string src = TELVO_SOURCE_DIR;
    // The generated program has to stay last, because programs.back() is the name it is written to
    // below.
    std::vector<std::string> programs = {
        src + "/usinages/pps/Nexolin/tests/fixtures/expected_run.iso",
        src + "/usinages/pps/Ostravel/plugin/tests/fixtures/expected_run.ISO",
        src + "/usinages/pps/Taumbrel/tests/fixtures/expected_shop_p1.HNC",
        src + "/usinages/pps/Druvane/tests/fixtures/expected_run.apt",
        src + "/usinages/pps/Pemberon/tests/fixtures/shop.nc",
        root + "/generated.iso",
    };
    const std::string generated = Generated50000Lines();
    std::ofstream(programs.back(), std::ios::binary) << generated;
    using Clock = std::chrono::steady_clock;
    for (const std::string& path : programs) {
        SCOPED_TRACE(path);
        const std::string original = FileBytes(path);
        ASSERT_FALSE(original.empty());
        auto start = Clock::now();
        CDocument* doc = app->OpenDocumentFile(path.c_str());
        ASSERT_NE(doc, nullptr);
        CPadView* v = frame->GetActivePadView();
        ASSERT_EQ(v->GetDocument(), doc);
        // Takes the length from the CString and does not stop at a NUL, so that a byte lost or
        // added anywhere shows in the comparisons.
        auto text = [v] {
            const CString t = v->GetEditText();
            return std::string(t.GetString(), static_cast<size_t>(t.GetLength()));
        };
        double slowest = 0;
        const char* slowestName = "";
        // Sends the command and keeps the longest time with its name. For a command with a dialog
        // the queued step is part of the time, as Command returns only after it.
        auto run = [&](const char* name, UINT id) {
            start = Clock::now();
            Command(id);
            const double s = std::chrono::duration<double>(Clock::now() - start).count();
            if (s > slowest) {
                slowest = s;
                slowestName = name;
            }
        };
        EXPECT_EQ(text(), original);
        EXPECT_FALSE(doc->IsModified());
        const std::string same = root + "/same.out";
        ASSERT_TRUE(doc->OnSaveDocument(same.c_str()));
        EXPECT_TRUE(FileBytes(same) == original) << "saved unchanged";

        // Insert blanks: only blanks are added, none inside a comment, and no digit outside a
        // comment is left against a letter; a second run changes nothing.
        std::string before = text();
        run("insert", ID_TELVO_INSERT_SPACES);
        std::string after = text();
        EXPECT_EQ(Squeeze(after, " "), Squeeze(before, " "));
        EXPECT_EQ(doc->IsModified() != FALSE, after != before);
        // The comments are taken out before looking at neighbours, since digits may stay against
        // letters inside them, as in X5Y6 of the generated lines.
        const std::string outside = OutsideComments(after);
        for (size_t i = 0; i + 1 < outside.size(); ++i)
            if (std::isdigit(static_cast<unsigned char>(outside[i]))) {
                // The cast matters for the bytes above 0x7F: as negative chars they would be
                // outside what isalpha accepts.
                ASSERT_FALSE(std::isalpha(static_cast<unsigned char>(outside[i + 1])))
                    << outside.substr(i > 20 ? i - 20 : 0, 40);
            }
        // Cleared so that the flag tells about the second run alone, which has nothing to insert
        // and must leave it clear.
        doc->SetModifiedFlag(FALSE);
        run("insert again", ID_TELVO_INSERT_SPACES);
        EXPECT_EQ(text(), after);
        EXPECT_FALSE(doc->IsModified()) << "nothing changed";

        // Remove blanks: the text without blanks outside comments; comments whole.
        before = text();
        run("remove blanks", ID_TELVO_REMOVE_SPACES);
        after = text();
        EXPECT_EQ(Squeeze(after, " "), Squeeze(before, " "));
        EXPECT_EQ(OutsideComments(after).find(' '), std::string::npos);
        // The text may shrink only by the blanks found outside comments. N1 G1 (A B) has 11
        // characters, two of them such blanks, so 9 must be left and the blank between A and B is
        // still there.
        const std::string outsideBefore = OutsideComments(before);
        EXPECT_EQ(after.size(), before.size() - (outsideBefore.size() - Squeeze(outsideBefore, " ").size()))
            << "the blanks of the comments stay";

        // Cleaning: no control character but CR and LF, every other byte and line in place.
        before = text();
        run("clean", ID_TELVO_CLEAN);
        after = text();
        std::string controls;
        // Starts at 1, because a NUL in the list would end it for Squeeze. The tab, 9, is among
        // the characters that cleaning takes out.
        for (int c = 1; c < 32; ++c)
            if (c != '\r' && c != '\n')
                controls += static_cast<char>(c);
        EXPECT_EQ(after, Squeeze(before, controls.c_str()));
        EXPECT_EQ(CrLfLines(after).size(), CrLfLines(before).size());

        // Removing blank lines keeps the others in their order, with their CR LF.
        before = text();
        run("blank lines", ID_TELVO_REMOVE_EMPTY_LINES);
        after = text();
        // The commands work on the same text one after the other, so the generated lines of blanks
        // and a tab have lost both by now and arrive here empty.
        std::vector<std::string> kept;
        for (const std::string& line : CrLfLines(before))
            if (line.find_first_not_of(" \t") != std::string::npos)
                kept.push_back(line);
        std::vector<std::string> left = CrLfLines(after);
        ASSERT_FALSE(left.empty());
        EXPECT_EQ(left.back(), "") << "the text still ends with CR LF";
        // The last element is the empty rest after the final CR LF and not a line, so it is taken
        // off before the comparison.
        left.pop_back();
        EXPECT_EQ(left, kept);

        // Line ends: R empty, A ";" ends every line with one ";"; a second run changes nothing.
        auto lineEnds = [&] {
            UiTestPushDialogStep([](CDialog& d) {
                UiTestTypeText(&d, CLineEndsDlg::IDC_REMOVE, "");
                UiTestTypeText(&d, CLineEndsDlg::IDC_ADD, ";");
                UiTestClickButton(&d, IDOK);
            });
            run("line ends", ID_TELVO_LINE_ENDS);
        };
        before = text();
        lineEnds();
        after = text();
        std::vector<std::string> ended = CrLfLines(after), plain = CrLfLines(before);
        ASSERT_EQ(ended.size(), plain.size());
        // Stops before the last element, the empty rest after the final CR LF, which gets no ";".
        for (size_t i = 0; i + 1 < ended.size(); ++i) {
            const std::string& p = plain[i];
            ASSERT_EQ(ended[i], !p.empty() && p.back() == ';' ? p : p + ";") << "line " << i + 1;
        }
        doc->SetModifiedFlag(FALSE);
        lineEnds();
        EXPECT_EQ(text(), after);
        EXPECT_FALSE(doc->IsModified());

        // Moves: the end, the top, a line in the middle, the next F word.
        run("end", ID_TELVO_GO_END);
        EXPECT_EQ(v->LineFromChar(-1) + 1, v->GetLineCount());
        run("top", ID_TELVO_GO_TOP);
        EXPECT_EQ(v->LineFromChar(-1), 0);
        // Counted from 1, as the dialog expects; the check below takes one off because
        // LineFromChar counts from 0.
        const int middle = v->GetLineCount() / 2 + 1;
        UiTestPushDialogStep([middle](CDialog& d) {
            UiTestTypeText(&d, CValueDlg::IDC_VALUE, std::to_string(middle).c_str());
            UiTestClickButton(&d, IDOK);
        });
        run("go to line", ID_TELVO_GOTO_LINE);
        EXPECT_EQ(v->LineFromChar(-1), middle - 1);
        // An F word: the letter, blanks, then a number that is not 0.
        const std::regex fWord("^[Ff] *0*[1-9]|[^A-Za-z][Ff] *0*[1-9]");
        const size_t messages = UiTestMessageBoxTexts().size();
        run("next F", ID_TELVO_NEXT_F);
        // Either outcome is right, depending on the program. Without a new message something was
        // found and the selection must be an F word; with one, the whole text must have none. The
        // moves changed nothing, so after is still the text of the window.
        if (UiTestMessageBoxTexts().size() == messages) {
            const CString sel = v->GetSelText();
            ASSERT_FALSE(sel.IsEmpty());
            EXPECT_TRUE(std::regex_search(sel.GetString(), fWord)) << sel.GetString();
        } else {
            EXPECT_FALSE(std::regex_search(after, fWord)) << "message 5000 with an F word in the text";
        }

        // Saved and read again: byte for byte the text of the window.
        const std::string edited = text();
        // One output a program: a file open already would come back as the open document.
        const std::string out = root + "/edited-" + std::to_string(&path - programs.data()) + ".out";
        start = Clock::now();
        ASSERT_TRUE(doc->OnSaveDocument(out.c_str()));
        EXPECT_FALSE(doc->IsModified());
        EXPECT_TRUE(FileBytes(out) == edited);
        CDocument* again = app->OpenDocumentFile(out.c_str());
        ASSERT_NE(again, nullptr);
        EXPECT_TRUE(frame->GetActivePadView()->GetEditText() == CString(edited.data(), static_cast<int>(edited.size())));
        // Both documents are closed each round, so the edited programs do not pile up in memory,
        // the 50 000 lines among them.
        again->OnCloseDocument();
        doc->OnCloseDocument();
        PumpCommands();
        std::printf("[ telvo ] %s: %zu bytes, slowest command %s %.3f s\n", fs::path(path).filename().c_str(),
                    original.size(), slowestName, slowest);
        EXPECT_LT(slowest, 20.0) << slowestName;
    }
}

} // namespace

namespace {

// A control missing from the dialog counts as not enabled, so an id that no longer exists makes
// the checks for true fail and does not crash the step.
bool Enabled(CDialog& d, int id) { return d.GetDlgItem(id) && d.GetDlgItem(id)->IsWindowEnabled(); }

} // namespace

// "Renumérotation": the dialog's enabling and sample, Load and Save of .ren files, OK renumbers
// the editor and keeps the settings in the user's configuration folder; a default file that
// cannot be written is named in a message.
TEST_F(TelvoCommands, RenumberingThroughItsDialog)
{
    view->SetEditText("N5 G0 X0\r\n\r\nG1 X10");
    const std::string saved = root + "/mine.ren";
    // Each flag starts as the opposite of what is expected, so the checks fail if the step never
    // ran.
    bool zerosAtWidth0 = true, zerosAtWidth4 = false, firstWhenRemoving = true, startAtRange1 = true,
         endAtRange1 = false, endAtRange2 = true;
    CString sample, load, save;
    // The Save button opens a file dialog from inside the step below, so the answer to it is
    // queued beforehand.
    UiTestPushFileDialogAnswer(saved.c_str());
    UiTestPushDialogStep([&](CDialog& d) {
        if (getenv("MIVO_DOC_IMAGES"))
            UiTestSaveWindowImage(&d, (std::string(TELVO_SOURCE_DIR) + "/docs/images/telvo-renumber.png").c_str());
        d.GetDlgItemText(CRenumberDlg::IDC_LOAD, load);
        d.GetDlgItemText(CRenumberDlg::IDC_SAVE, save);
        zerosAtWidth0 = Enabled(d, CRenumberDlg::IDC_ZEROS);
        UiTestChooseComboItem(d.GetDlgItem(CRenumberDlg::IDC_WIDTH), 4);
        zerosAtWidth4 = Enabled(d, CRenumberDlg::IDC_ZEROS);
        d.GetDlgItemText(CRenumberDlg::IDC_SAMPLE, sample);
        UiTestClickButton(&d, CRenumberDlg::IDC_REMOVE_NUMBERS);
        firstWhenRemoving = Enabled(d, CRenumberDlg::IDC_FIRST);
        // The second click takes the tick off again. Range and width are likewise set back to
        // their first rows further down, so that Save and OK work with the settings the dialog
        // opened with.
        UiTestClickButton(&d, CRenumberDlg::IDC_REMOVE_NUMBERS);
        UiTestChooseComboItem(d.GetDlgItem(CRenumberDlg::IDC_RANGE), 1);
        startAtRange1 = Enabled(d, CRenumberDlg::IDC_START);
        endAtRange1 = Enabled(d, CRenumberDlg::IDC_END);
        UiTestChooseComboItem(d.GetDlgItem(CRenumberDlg::IDC_RANGE), 2);
        endAtRange2 = Enabled(d, CRenumberDlg::IDC_END);
        UiTestChooseComboItem(d.GetDlgItem(CRenumberDlg::IDC_RANGE), 0);
        UiTestChooseComboItem(d.GetDlgItem(CRenumberDlg::IDC_WIDTH), 0);
        UiTestClickButton(&d, CRenumberDlg::IDC_SAVE);
        UiTestClickButton(&d, IDOK);
    });
    frame->SendMessage(WM_COMMAND, ID_TELVO_RENUMBER);
    // The dialog speaks one language: its file buttons too.
    EXPECT_STREQ(load.GetString(), "Charger...");
    EXPECT_STREQ(save.GetString(), "Enregistrer...");
    EXPECT_FALSE(zerosAtWidth0);
    EXPECT_TRUE(zerosAtWidth4);
    // Width 4 without zeros fills up with blanks: the number 1 is shown after three of them. The
    // choice of zeros means something only with a width, which is why it is greyed at width 0.
    EXPECT_STREQ(sample.GetString(), "\"N   1 G0\"");
    EXPECT_FALSE(firstWhenRemoving);
    EXPECT_FALSE(startAtRange1);
    EXPECT_TRUE(endAtRange1);
    EXPECT_FALSE(endAtRange2);
    // The old number 5 is replaced by 1, the empty line is dropped, and the line without a number
    // gets 11, ten more than the one before.
    EXPECT_STREQ(view->GetEditText().GetString(), "N1 G0 X0\r\nN11 G1 X10");
    EXPECT_TRUE(view->GetDocument()->IsModified());
    ASSERT_FALSE(UiTestFileDialogs().empty());
    EXPECT_EQ(UiTestFileDialogs().back().filter, CString("Fichier (*.ren)|*.ren||"));
    EXPECT_EQ(UiTestFileDialogs().back().defExt, CString("ren"));
    EXPECT_TRUE(fs::exists(saved));
    EXPECT_TRUE(fs::exists(root + "/home/Telvo/defaut.ren")) << "OK keeps the settings for the user";

    // Load: a file of another first number fills the controls; Cancel leaves the text.
    RenumberSettings other;
    // Differs from the 1 the dialog used above, so the field can show 100 only if the file was
    // read.
    other.firstNumber = 100;
    ASSERT_EQ(Renumber_WriteSettings((root + "/other.ren").c_str(), other), 1);
    CString first;
    UiTestPushFileDialogAnswer((root + "/other.ren").c_str());
    UiTestPushDialogStep([&](CDialog& d) {
        UiTestClickButton(&d, CRenumberDlg::IDC_LOAD);
        d.GetDlgItemText(CRenumberDlg::IDC_FIRST, first);
        UiTestClickButton(&d, IDCANCEL);
    });
    frame->SendMessage(WM_COMMAND, ID_TELVO_RENUMBER);
    EXPECT_STREQ(first.GetString(), "100");
    EXPECT_STREQ(view->GetEditText().GetString(), "N1 G0 X0\r\nN11 G1 X10");

    // The user's configuration folder is a file: OK tells which file could not be written.
    fs::remove_all(root + "/home/Telvo");
    // With a plain file in the folder's place nothing can be created below it. This holds for root
    // as well, whom a missing write permission would not stop.
    std::ofstream(root + "/home/Telvo") << "x";
    const size_t before = UiTestMessageBoxTexts().size();
    UiTestPushDialogStep([&](CDialog& d) { UiTestClickButton(&d, IDOK); });
    frame->SendMessage(WM_COMMAND, ID_TELVO_RENUMBER);
    ASSERT_EQ(UiTestMessageBoxTexts().size(), before + 1);
    EXPECT_NE(std::string(UiTestMessageBoxTexts().back().GetString()).find(root + "/home/Telvo/defaut.ren"),
              std::string::npos);
    fs::remove(root + "/home/Telvo");
}

// "Ajuster avance" and "Ajuster Vitesses broche" through the editor's commands: the typed
// percentage (150.9 counts 150) and maximum (2000.5 counts 2000), the slider following the
// percentage, the tool list enabled by its mode and kept for the next use, the selection kept.
TEST_F(TelvoCommands, FeedAndSpindleAdjustmentThroughTheirDialogs)
{
    view->SetEditText("T1 M6\r\nS1000 M3\r\nG1 F200 X1\r\nT2 M6\r\nG1 F1500\r\n");
    view->SetSel(3, 5);
    int slider = -1;
    bool listBefore = true, listAfter = false;
    UiTestPushDialogStep([&](CDialog& d) {
        if (getenv("MIVO_DOC_IMAGES"))
            UiTestSaveWindowImage(&d, (std::string(TELVO_SOURCE_DIR) + "/docs/images/telvo-adjust-feed.png").c_str());
        listBefore = d.GetDlgItem(CAdjustDlg::IDC_TOOL_LIST)->IsWindowEnabled();
        UiTestTypeText(&d, CAdjustDlg::IDC_PERCENT, "150.9");
        // The focus leaves the percentage before the slider is read, so that the typed value has
        // been taken over by then.
        UiTestFocus(&d, CAdjustDlg::IDC_MAXIMUM);
        slider = static_cast<CSliderCtrl*>(d.GetDlgItem(CAdjustDlg::IDC_SLIDER))->GetPos();
        UiTestTypeText(&d, CAdjustDlg::IDC_MAXIMUM, "2000.5");
        UiTestChooseComboItem(d.GetDlgItem(CAdjustDlg::IDC_TOOL_MODE), 1);
        listAfter = d.GetDlgItem(CAdjustDlg::IDC_TOOL_LIST)->IsWindowEnabled();
        UiTestTypeText(&d, CAdjustDlg::IDC_TOOL_LIST, "2");
        UiTestClickButton(&d, IDOK);
    });
    view->SendMessage(WM_COMMAND, ID_TELVO_ADJUST_FEED);
    EXPECT_FALSE(listBefore);
    EXPECT_TRUE(listAfter);
    EXPECT_EQ(slider, 150);
    // Only tool 2 is in the list, so the F200 under T1 stays. F1500 at 150 % would be 2250 and is
    // held at the maximum of 2000. S1000 is not touched by the feed command.
    EXPECT_STREQ(view->GetEditText().GetString(), "T1 M6\r\nS1000 M3\r\nG1 F200 X1\r\nT2 M6\r\nG1 F2000\r\n");
    EXPECT_TRUE(view->GetDocument()->IsModified());
    int a = 0, b = 0;
    view->GetSel(a, b);
    EXPECT_EQ(a, 3);
    EXPECT_EQ(b, 5);
    EXPECT_TRUE(view->CanUndo());

    // The tool mode and list stay; the numbers start again (100 %: only the clamp to 2000 and 10).
    CString mode, list, percent;
    UiTestPushDialogStep([&](CDialog& d) {
        if (getenv("MIVO_DOC_IMAGES"))
            UiTestSaveWindowImage(&d, (std::string(TELVO_SOURCE_DIR) + "/docs/images/telvo-adjust-spindle.png").c_str());
        d.GetDlgItemText(CAdjustDlg::IDC_PERCENT, percent);
        UiTestClickButton(&d, IDCANCEL);
    });
    view->SendMessage(WM_COMMAND, ID_TELVO_ADJUST_SPINDLE);
    EXPECT_STREQ(percent.GetString(), "100");
    UiTestPushDialogStep([&](CDialog& d) {
        // The kept mode and list are read from the dialog's members before anything is typed, so
        // they are what the earlier use left behind.
        auto& dlg = static_cast<CAdjustDlg&>(d);
        list = dlg.m_strToolList;
        mode.Format("%d", dlg.m_nToolMode);
        UiTestTypeText(&d, CAdjustDlg::IDC_PERCENT, "200");
        UiTestTypeText(&d, CAdjustDlg::IDC_MAXIMUM, "5000");
        UiTestClickButton(&d, IDOK);
    });
    view->SendMessage(WM_COMMAND, ID_TELVO_ADJUST_FEED);
    EXPECT_STREQ(mode.GetString(), "1");
    EXPECT_STREQ(list.GetString(), "2");
    // F2000 at 200 % gives 4000, below the maximum of 5000. F200 stays once more, through the tool
    // list kept from the first dialog.
    EXPECT_STREQ(view->GetEditText().GetString(), "T1 M6\r\nS1000 M3\r\nG1 F200 X1\r\nT2 M6\r\nG1 F4000\r\n");
}

// "Statistiques": an unsaved program three rows, a saved file its three dates first.
TEST_F(TelvoCommands, StatisticsOfANewProgramAndOfASavedFile)
{
    // Queues the step that copies the list and then sends the command. out is filled by the time
    // SendMessage returns, so the reference held by the step is still good.
    auto rows = [&]() {
        std::vector<std::pair<std::string, std::string>> out;
        UiTestPushDialogStep([&](CDialog& d) {
            auto& dlg = static_cast<CStatisticsDlg&>(d);
            for (int i = 0; i < dlg.m_list.GetItemCount(); ++i)
                out.emplace_back(Cp1252ToUtf8(dlg.m_list.GetItemText(i, 0).GetString()),
                                 dlg.m_list.GetItemText(i, 1).GetString());
            if (getenv("MIVO_DOC_IMAGES") && out.size() > 3)
                UiTestSaveWindowImage(&d, (std::string(TELVO_SOURCE_DIR) + "/docs/images/telvo-statistics.png").c_str());
            UiTestClickButton(&d, IDOK);
        });
        frame->SendMessage(WM_COMMAND, ID_TELVO_STATISTICS);
        return out;
    };
    view->SetEditText("N1 G0\r\nN2\r\n");
    const auto fresh = rows();
    ASSERT_EQ(fresh.size(), 3u);
    // The text is N1 G0 and N2, each with CR LF: 5 + 2 + 2 + 2 = 11 characters, or 10 without the
    // one blank. The final CR LF does not start a third line.
    EXPECT_EQ(fresh[0], (std::pair<std::string, std::string>{"Nbre de lignes", "2"}));
    EXPECT_EQ(fresh[1], (std::pair<std::string, std::string>{"Nb K (espaces compris)", "11"}));
    EXPECT_EQ(fresh[2], (std::pair<std::string, std::string>{"Nbre de caractères", "10"}));
    view->SetEditText("");
    EXPECT_EQ(rows()[0].second, "0");
    const std::string path = root + "/saved.iso";
    std::ofstream(path, std::ios::binary) << "N1 G0\r\n";
    ASSERT_NE(app->OpenDocumentFile(path.c_str()), nullptr);
    // The opened file has a view of its own, now the active one; the old pointer still belongs to
    // the unsaved program.
    view = frame->GetActivePadView();
    const auto saved = rows();
    ASSERT_EQ(saved.size(), 6u);
    EXPECT_EQ(saved[0].first, "Date de création");
    EXPECT_EQ(saved[1].first, "Date de modification");
    EXPECT_EQ(saved[2].first, "Date dernier accès");
    EXPECT_TRUE(std::regex_match(saved[1].second, std::regex(R"(^\S+ \d\d \S+ \d{4} \d\d:\d\d\.\d\d$)"))) << saved[1].second;
    // The three dates come first, so the number of lines has moved from row 0 to row 3.
    EXPECT_EQ(saved[3].second, "1");
}

// "Renumerotation des outils": the rows in either order, OK with the T and H boxes, Cancel.
TEST_F(TelvoCommands, ToolRenumberingThroughItsDialog)
{
    view->SetEditText("T12 M6\r\nG43 H12\r\nT03 M6\r\nG43 H03\r\nT1\r\n");
    std::vector<std::string> first, second;
    CString button;
    // Gives each row as old number=new number. The old one is shown without leading zeros, while
    // the proposed value keeps them, so T03 appears as 3=03.
    auto names = [](CToolRenumberDlg& d) {
        std::vector<std::string> out;
        for (int i = 0; i < d.m_list.GetCount(); ++i)
            out.push_back(std::string(d.m_list.Row(i)->name.GetString()) + "=" + d.m_list.Row(i)->value.GetString());
        return out;
    };
    UiTestPushDialogStep([&](CDialog& d) {
        auto& dlg = static_cast<CToolRenumberDlg&>(d);
        first = names(dlg);
        dlg.m_list.Row(0)->value = "05";   // 12 becomes 05
        // Switches to the order of the numbers. The button then offers the order of appearance,
        // that is, the other order and not the one shown.
        UiTestClickButton(&d, CToolRenumberDlg::IDC_ORDER);
        second = names(dlg);
        d.GetDlgItemText(CToolRenumberDlg::IDC_ORDER, button);
        if (getenv("MIVO_DOC_IMAGES"))
            UiTestSaveWindowImage(&d, (std::string(TELVO_SOURCE_DIR) + "/docs/images/telvo-tool-renumber.png").c_str());
        UiTestClickButton(&d, CToolRenumberDlg::IDC_D);   // D off: no D here anyway
        UiTestClickButton(&d, IDOK);
    });
    view->GetDocument()->SetModifiedFlag(FALSE);
    frame->SendMessage(WM_COMMAND, ID_TELVO_TOOL_RENUMBER);
    // Tools 12 and 3 stand in the order of their first use. The T1 at the end has no M6 with it
    // and gets no row.
    EXPECT_EQ(first, (std::vector<std::string>{"12=12", "3=03"}));
    EXPECT_EQ(second, (std::vector<std::string>{"3=03", "12=05"})) << "by numbers, each keeping its value";
    EXPECT_EQ(Cp1252ToUtf8(button.GetString()), "Présenter par ordre d'apparition");
    // T12 and H12 both become 05. Tool 3 was left at its proposed value 03, so its lines read as
    // before, and the T1 without a row is not touched.
    EXPECT_STREQ(view->GetEditText().GetString(), "T05 M6\r\nG43 H05\r\nT03 M6\r\nG43 H03\r\nT1\r\n");
    EXPECT_TRUE(view->GetDocument()->IsModified());
    // No box ticked: the text stays and the document is marked modified all the same.
    view->GetDocument()->SetModifiedFlag(FALSE);
    UiTestPushDialogStep([&](CDialog& d) {
        static_cast<CToolRenumberDlg&>(d).m_list.Row(0)->value = "99";
        for (int id : {CToolRenumberDlg::IDC_T, CToolRenumberDlg::IDC_H, CToolRenumberDlg::IDC_D})
            UiTestClickButton(&d, id);
        UiTestClickButton(&d, IDOK);
    });
    frame->SendMessage(WM_COMMAND, ID_TELVO_TOOL_RENUMBER);
    EXPECT_STREQ(view->GetEditText().GetString(), "T05 M6\r\nG43 H05\r\nT03 M6\r\nG43 H03\r\nT1\r\n");
    EXPECT_TRUE(view->GetDocument()->IsModified());
    UiTestPushDialogStep([&](CDialog& d) { UiTestClickButton(&d, IDCANCEL); });
    frame->SendMessage(WM_COMMAND, ID_TELVO_TOOL_RENUMBER);
    EXPECT_STREQ(view->GetEditText().GetString(), "T05 M6\r\nG43 H05\r\nT03 M6\r\nG43 H03\r\nT1\r\n");
}

namespace {

// Returns what the command writes to its standard output; one that cannot be started gives an
// empty string. It goes through the shell, so the callers put paths in single quotes.
std::string RunText(const std::string& command)
{
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0)
            out.append(buf, n);
        pclose(p);
    }
    return out;
}

} // namespace

// A program of 200 lines printed to a PDF through the platform's print path, read back by
// pdftotext: the header and the footer on each page, every line once and in order, and the
// page setup kept in the profile.
TEST_F(TelvoCommands, PrintingToAPdfWithHeaderAndFooter)
{
    if (access("/usr/bin/pdftotext", X_OK) != 0)
        GTEST_SKIP() << "poppler-utils not installed";
    // The name holds a blank and a %d on purpose: the header must show it to the letter, not take
    // it as a format.
    const std::string path = root + "/piece %d.iso";
    std::string program;
    for (int i = 1; i <= 200; ++i)
        program += "N" + std::to_string(i * 10) + " G1 X" + std::to_string(i) + ".5 Y-2 F800\r\n";
    std::ofstream(path, std::ios::binary) << program;
    ASSERT_NE(app->OpenDocumentFile(path.c_str()), nullptr);
    view = frame->GetActivePadView();
    // One object shared by the whole process, so it is loaded afresh here and its two texts are
    // set back at the end of the test.
    CPageSetupDlg& setup = CPageSetupDlg::Instance();
    setup.LoadSettings();
    setup.m_strHeader = "%Y &f";
    // The first &p becomes the page number, a second one stays as typed, and %% gives a single %.
    // Page 1 therefore reads Page: 1 &p 100%. In the header %Y is the year of the file's last
    // change, not of the printing.
    setup.m_strFooter = "Page: &p &p 100%%";
    CPrintInfo info;
    info.m_strPdfPath = (root + "/out.pdf").c_str();
    ASSERT_TRUE(view->PrintPages(&info));
    const std::string pdf = root + "/out.pdf";
    const std::string text = RunText("pdftotext -layout '" + pdf + "' -");
    const std::string info2 = RunText("pdfinfo '" + pdf + "'");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(info2, m, std::regex(R"(Pages:\s+(\d+))")));
    const int pages = std::stoi(m[1]);
    EXPECT_EQ(pages, static_cast<int>(view->m_pageStarts.size()));
    EXPECT_GE(pages, 3);
    // Pages are parted by form feeds.
    std::vector<std::string> pageTexts;
    size_t from = 0;
    // pdftotext closes each page with a form feed, the last one included, so the pieces cut here
    // are as many as the pages and nothing remains behind the last.
    for (size_t ff; (ff = text.find('\f', from)) != std::string::npos; from = ff + 1)
        pageTexts.push_back(text.substr(from, ff - from));
    ASSERT_EQ(static_cast<int>(pageTexts.size()), pages);
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    char year[8];
    std::strftime(year, sizeof year, "%Y", std::localtime(&st.st_mtime));
    int next = 1, perPage = -1;
    for (int p = 0; p < pages; ++p) {
        const std::string& page = pageTexts[static_cast<size_t>(p)];
        EXPECT_NE(page.find(std::string(year) + " " + path), std::string::npos) << "header of page " << p + 1;
        EXPECT_NE(page.find("Page: " + std::to_string(p + 1) + " &p 100%"), std::string::npos) << "footer " << p + 1;
        int lines = 0;
        std::istringstream in(page);
        for (std::string l; std::getline(in, l);) {
            std::smatch w;
            // Header and footer do not look like a program line and are passed over. The text is
            // printed in reading order, so each match must carry the next number.
            if (!std::regex_search(l, w, std::regex(R"(N(\d+) G1 X(\d+)\.5)")))
                continue;
            EXPECT_EQ(std::stoi(w[1]), next * 10) << "in order, each once";
            ++next;
            ++lines;
        }
        // The first page gives the measure and the pages between must hold as many lines. The last
        // one may be part full and is not compared.
        if (p == 0)
            perPage = lines;
        else if (p + 1 < pages)
            EXPECT_EQ(lines, perPage) << "full pages hold the same number of lines";
    }
    // next starts at 1 and goes up with each line found, so 201 means that all 200 are there.
    EXPECT_EQ(next, 201);
    EXPECT_GT(perPage, 20);
    if (getenv("MIVO_DOC_IMAGES"))
        RunText("pdftoppm -png -r 60 -f 1 -l 1 -singlefile '" + pdf + "' '" + std::string(TELVO_SOURCE_DIR) +
                "/docs/images/telvo-printed-page'");
    // The page setup in the profile, read at the next start.
    setup.SaveSettings();
    // A separate object, so that the two texts can have come only from the profile and not from
    // the shared instance.
    CPageSetupDlg later;
    later.LoadSettings();
    EXPECT_EQ(later.m_strHeader, CString("%Y &f"));
    EXPECT_EQ(later.m_strFooter, CString("Page: &p &p 100%%"));
    setup.m_strHeader = "File: &f";
    setup.m_strFooter = "Page: &p";
    setup.SaveSettings();
}

namespace {

// A grey image: rows top to bottom, one byte a pixel (0 black, 255 white).
struct GreyImage {
    int width = 0, height = 0;
    std::vector<unsigned char> pixels;
    // Rows follow one another without padding, so a pixel is at y * width + x. x and y have to lie
    // inside the image, as nothing is checked here.
    int At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// A binary PGM as pdftoppm -gray writes it.
GreyImage ReadPgm(const std::string& path)
{
    GreyImage im;
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int maxval = 0;
    in >> magic >> im.width >> im.height >> maxval;
    // Takes the single white space that ends the header. Skipping more could eat pixels, since a
    // pixel may well have the value of a blank.
    in.get();
    if (magic != "P5" || im.width <= 0 || im.height <= 0 || maxval != 255)
        return {};
    im.pixels.resize(static_cast<size_t>(im.width) * im.height);
    in.read(reinterpret_cast<char*>(im.pixels.data()), static_cast<std::streamsize>(im.pixels.size()));
    // A wrong header or a file cut short both give an empty image, which CellDifference then rates
    // 255, the largest difference.
    return in ? im : GreyImage{};
}

// The paper shown in the preview window: the white sheet on the grey backdrop, under the bar.
GreyImage ShownPaper(CWnd* preview)
{
    CBitmap grab;
    if (!UiTestGrabWindow(preview, grab))
        return {};
    const CSize size = grab.GetBitmapDimension();
    // Four bytes a pixel, the first three of them colours, whose mean is taken as the grey level.
    std::vector<unsigned char> bgra(static_cast<size_t>(size.cx) * size.cy * 4);
    grab.GetBitmapBits(static_cast<DWORD>(bgra.size()), bgra.data());
    const auto grey = [&](int x, int y) {
        const unsigned char* p = &bgra[(static_cast<size_t>(y) * size.cx + x) * 4];
        return (p[0] + p[1] + p[2]) / 3;
    };
    // Grows a box around every pixel of 250 or brighter, starting at row 40 to stay below the bar.
    // The text lies inside the box and is copied with it. right is still -1 if nothing bright was
    // found, and an empty image is returned.
    int left = size.cx, top = size.cy, right = -1, bottom = -1;
    for (int y = 40; y < size.cy; ++y)
        for (int x = 0; x < size.cx; ++x)
            if (grey(x, y) >= 250) {
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
    GreyImage im;
    if (right < left)
        return im;
    im.width = right - left + 1;
    im.height = bottom - top + 1;
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x)
            im.pixels.push_back(static_cast<unsigned char>(grey(x, y)));
    return im;
}

// The mean difference of the two images' 4 x 4 cells (same size), in grey levels.
double CellDifference(const GreyImage& a, const GreyImage& b)
{
    // Images that cannot be compared, of different sizes or too narrow, get the largest
    // difference, so a failed grab or a failed drawing never passes for a match.
    if (a.width != b.width || a.height != b.height || a.width < 4)
        return 255;
    double sum = 0;
    int cells = 0;
    for (int y = 0; y + 4 <= a.height; y += 4)
        for (int x = 0; x + 4 <= a.width; x += 4) {
            // Sums 16 pixels of each image before comparing. Edges that two programs smooth
            // differently even out within a cell, while a line that is missing or shifted by some
            // pixels does not.
            int sa = 0, sb = 0;
            for (int j = 0; j < 4; ++j)
                for (int i = 0; i < 4; ++i)
                    sa += a.At(x + i, y + j), sb += b.At(x + i, y + j);
            sum += std::abs(sa - sb) / 16.0;
            ++cells;
        }
    return sum / cells;
}

} // namespace

// Command 57609: the preview opens at the caret's page, shows the pages printed to the PDF
// (poppler draws them at the size shown), steps to the last page and, left there, puts the
// caret at that page's start; left on the page it opened at, the caret stays.
TEST_F(TelvoCommands, ThePrintPreviewShowsThePrintedPagesAndMovesTheCaret)
{
    if (access("/usr/bin/pdftoppm", X_OK) != 0)
        GTEST_SKIP() << "poppler-utils not installed";
    const std::string path = root + "/preview.iso";
    std::string program;
    std::vector<int> lineStart;
    for (int i = 1; i <= 200; ++i) {
        // Notes the offset at which each line starts, because the view sets the caret by character
        // while the page starts are lines.
        lineStart.push_back(static_cast<int>(program.size()));
        program += "N" + std::to_string(i * 10) + " G1 X" + std::to_string(i * 7 % 113) + ".5 Y-" + std::to_string(i) + " F800\r\n";
    }
    std::ofstream(path, std::ios::binary) << program;
    ASSERT_NE(app->OpenDocumentFile(path.c_str()), nullptr);
    view = frame->GetActivePadView();
    CPageSetupDlg::Instance().LoadSettings();
    // The shown paper has to be large for the comparison, more than 300 pixels wide as checked
    // below, so the screen and the window are enlarged. The screen size is given back at the end.
    UiTestSetScreenSize(2000, 2000);
    frame->MoveWindow(0, 0, 1000, 1400);
    UiTestProcessEvents();
    CPrintInfo print;
    print.m_strPdfPath = (root + "/preview.pdf").c_str();
    ASSERT_TRUE(view->PrintPages(&print));
    // A copy, so that the checks keep the printed pages even if the preview fills the member
    // again.
    const std::vector<int> starts = view->m_pageStarts;
    const UINT pages = static_cast<UINT>(starts.size());
    ASSERT_GE(pages, 3u);
    // The caret on a line of the second page.
    const int caretLine = starts[1] + 5;
    view->SetSel(lineStart[static_cast<size_t>(caretLine)], lineStart[static_cast<size_t>(caretLine)]);
    // What poppler draws of page n at the paper's size shown.
    const auto printed = [&](UINT n, const GreyImage& shown) {
        const std::string out = root + "/page" + std::to_string(n);
        // Both sizes are forced to those of the shown paper; an image one pixel off would be rated
        // 255 without any comparison.
        RunText("pdftoppm -gray -f " + std::to_string(n) + " -l " + std::to_string(n) + " -scale-to-x " +
                std::to_string(shown.width) + " -scale-to-y " + std::to_string(shown.height) + " -singlefile '" + root +
                "/preview.pdf' '" + out + "'");
        return ReadPgm(out + ".pgm");
    };
    Command(ID_FILE_PRINT_PREVIEW);
    UiTestProcessEvents();
    CWnd* preview = frame->GetPreviewWindow();
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(view->m_nPreviewPage, 2u) << "opened at the caret's page";
    const GreyImage second = ShownPaper(preview);
    ASSERT_GT(second.width, 300);
    const double same = CellDifference(second, printed(2, second));
    const double other = CellDifference(second, printed(1, second));
    EXPECT_LT(same, 4.5);
    // Guards the limit above: a blank or blurred picture could come near the right page, but it
    // would then be about as near to the wrong one.
    EXPECT_GT(other, 2 * same) << "the pages tell apart";
    // To the last page: "Page suivante" greys there.
    int steps = 0;
    // Stops when the button for the next page is greyed; the limit of 100 ends the loop if that
    // never happens. Starting from page 2, the last page is pages - 2 steps away.
    while (preview->GetDlgItem(3)->IsWindowEnabled() && steps < 100) {
        ASSERT_TRUE(UiTestClickButton(preview, 3));
        UiTestProcessEvents();
        ++steps;
    }
    EXPECT_EQ(static_cast<UINT>(steps), pages - 2);
    const GreyImage last = ShownPaper(preview);
    EXPECT_LT(CellDifference(last, printed(pages, last)), 4.5);
    UiTestSaveWindowImage(frame, UiTestDocImagePath(std::string(TELVO_SOURCE_DIR) + "/docs/images", "telvo-print-preview.png").c_str());
    ASSERT_TRUE(UiTestClickButton(preview, 5));   // "Fermer"
    UiTestProcessEvents();
    EXPECT_EQ(frame->GetPreviewWindow(), nullptr);
    int s = -1, e = -1;
    view->GetSel(s, e);
    EXPECT_EQ(s, lineStart[static_cast<size_t>(starts.back())]) << "the caret at the last page's start";
    EXPECT_EQ(e, s);
    // Again: it opens at the last page; left there the caret stays where it is.
    view->SetSel(s + 3, s + 3);
    Command(ID_FILE_PRINT_PREVIEW);
    UiTestProcessEvents();
    preview = frame->GetPreviewWindow();
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(view->m_nPreviewPage, pages);
    EXPECT_FALSE(preview->GetDlgItem(3)->IsWindowEnabled());
    // The pages were turned, yet the preview is left on the page it opened at. That is what
    // decides about the caret, not whether there was any movement.
    ASSERT_TRUE(UiTestClickButton(preview, 2));   // back one page and forward again
    ASSERT_TRUE(UiTestClickButton(preview, 3));
    ASSERT_TRUE(UiTestClickButton(preview, 5));
    UiTestProcessEvents();
    view->GetSel(s, e);
    EXPECT_EQ(s, lineStart[static_cast<size_t>(starts.back())] + 3);
    // 0 stands for no preview open, since the pages are counted from 1.
    EXPECT_EQ(view->m_nPreviewPage, 0u);
    // An empty editor offers no preview.
    view->SetWindowText("");
    EXPECT_FALSE(frame->CommandEnabled(ID_FILE_PRINT_PREVIEW));
    UiTestSetScreenSize(0, 0);
}

// The page count the font and the page give, counted apart from the view's pagination: the
// line pitch, the printable area's top (the header's place) and bottom (under the footer) are
// read from the printed PDF by poppler, and the Part's layout (header and footer each take
// h + 2 (h / 4)) gives the lines of a page; programs of one line, 200 lines, three full pages
// and one line more.
TEST_F(TelvoCommands, ThePageCountIsTheOneTheFontAndThePageGive)
{
    if (access("/usr/bin/pdftotext", X_OK) != 0)
        GTEST_SKIP() << "poppler-utils not installed";
    CPageSetupDlg::Instance().LoadSettings();
    // Prints a program of the given length and returns the number of pages pdfinfo reports, or -1
    // if it gives none. The line positions of page 1 are fetched only when bbox is passed.
    const auto print = [&](int lines, std::string* bbox) {
        std::string program;
        for (int i = 1; i <= lines; ++i)
            program += "N" + std::to_string(i) + " G1 X" + std::to_string(i % 97) + " F800\r\n";
        view->SetWindowText(program.c_str());
        CPrintInfo info;
        info.m_strPdfPath = (root + "/count.pdf").c_str();
        EXPECT_TRUE(view->PrintPages(&info));
        if (bbox)
            *bbox = RunText("pdftotext -f 1 -l 1 -bbox-layout '" + root + "/count.pdf' -");
        std::smatch m;
        const std::string pdfInfo = RunText("pdfinfo '" + root + "/count.pdf'");
        return std::regex_search(pdfInfo, m, std::regex(R"(Pages:\s+(\d+))")) ? std::stoi(m[1]) : -1;
    };
    std::string bbox;
    const int pages200 = print(200, &bbox);
    ASSERT_EQ(pages200, static_cast<int>(view->m_pageStarts.size()));
    // The lines of page 1 top to bottom: the header, the body, the footer.
    std::vector<double> tops;
    // yMin is the top edge of a printed line in points, measured from the top of the page.
    const std::regex line(R"re(<line xMin="[0-9.]+" yMin="([0-9.]+)")re");
    for (auto it = std::sregex_iterator(bbox.begin(), bbox.end(), line); it != std::sregex_iterator(); ++it)
        tops.push_back(std::stod((*it)[1]));
    ASSERT_GT(tops.size(), 10u);
    const double dotsPerPoint = 300.0 / 72;   // the platform prints at 300 dots per inch
    const size_t bodyLines = tops.size() - 2;
    // The distance from the first to the last body line divided by the gaps between them, which is
    // finer than measuring a single gap, then turned from points into whole dots.
    const int h = static_cast<int>(std::lround((tops[tops.size() - 2] - tops[1]) / static_cast<double>(bodyLines - 1) * dotsPerPoint));
    const int q = h / 4;
    const int top = static_cast<int>(std::lround(tops.front() * dotsPerPoint));
    const int bottom = static_cast<int>(std::lround(tops.back() * dotsPerPoint)) + h;
    // Header and footer each take h + 2q off the height, and the rest is divided by h, rounded
    // down. With h = 50, q is 12 and each takes 74 dots; of 3100 dots 2952 remain, which is 59
    // lines.
    const int perPage = (bottom - h - 2 * q - (top + h + 2 * q)) / h;
    EXPECT_EQ(static_cast<size_t>(perPage), bodyLines) << "page 1 is full";
    EXPECT_GT(h, 40);   // 10 points at 300 dots per inch, and some leading
    EXPECT_LT(h, 60);
    for (int lines : {1, 200, 3 * perPage, 3 * perPage + 1}) {
        SCOPED_TRACE(lines);
        // The sum rounds up: three full pages give 3, one line more gives 4, and a single line
        // gives 1. A page too many after an exactly full one would show here.
        EXPECT_EQ(print(lines, nullptr), (lines + perPage - 1) / perPage);
    }
}
