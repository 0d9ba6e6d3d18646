// Telvo.cfg: reading with its edge cases, writing as the options dialog writes it, the
// command line's machine options.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "Telvo/TelvoCommandLine.h"
#include "Telvo/TelvoConfig.h"
#include "Telvo/TelvoStrings.h"
#include "base/msgbox.h"

namespace {

namespace fs = std::filesystem;

// A new fixture object is made per test, so dir and messages start empty each time. What outlives
// a test is process-wide: the message handler, the interface language and XDG_CONFIG_HOME.
class TelvoConfigTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp overwrites the six X characters in place, so it needs a writable buffer, and the
        // pointer it returns is that same buffer. dir takes a copy that outlives tmpl.
        std::string tmpl = (fs::temp_directory_path() / "telvo-cfg-XXXXXX").string();
        dir = mkdtemp(tmpl.data());
        // Puts the user's configuration folder inside the temporary tree, so a write that falls
        // back to it stays clear of the real home folder and goes away in TearDown.
        setenv("XDG_CONFIG_HOME", (dir + "/config").c_str(), 1);
        // The row texts and messages expected below are French. It is set before each test because
        // the first one leaves the language at English.
        TelvoSetLanguage(TELVO_LANGUAGE_FRENCH);
        // The handler answers IDOK at once and keeps the text. It captures this, so TearDown has
        // to put the previous handler back before the fixture is destroyed.
        previous = SetMessageBoxHandler([this](const MessageBoxRequest& r) {
            messages.push_back(r.text.GetString());
            return IDOK;
        });
    }
    void TearDown() override
    {
        SetMessageBoxHandler(previous);
        // Every folder writable again (a case leaves one read-only), then all of it removed.
        std::error_code ec;
        chmod(dir.c_str(), 0700);
        // The iterator enters a folder only on the following increment, so the chmod in the body
        // comes in time to make that folder readable and its entries removable.
        for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator();
             it.increment(ec))
            if (it->is_directory(ec))
                chmod(it->path().c_str(), 0700);
        fs::remove_all(dir, ec);
    }
    // Can be called repeatedly within a test: the file is truncated each time and read into a
    // fresh CTelvoConfig, so no value carries over from the read before. Success is expected even
    // for damaged text.
    CTelvoConfig Read(const std::string& body)
    {
        const std::string path = dir + "/Telvo.cfg";
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before it is read.
        std::ofstream(path, std::ios::binary) << body;
        CTelvoConfig c;
        c.SetConfigPath(path.c_str());
        EXPECT_TRUE(c.ReadConfigFile());
        return c;
    }
    // Returns the bytes unchanged, CR LF included. A file that cannot be opened gives an empty
    // string, not an error.
    static std::string File(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::string dir;
    std::vector<std::string> messages;
    MessageBoxHandler previous;
};

// The exact bytes expected from a write: header, seven key lines in row order, closing line, each
// ended by CR LF. The damage test also cuts this text to get a truncated file.
const char kWritten[] =
    "<Telvo_Configuration_file V=\"1.0\">\r\n"
    "<delete_before_receive=\"Non\"/>\r\n"
    "<mach_setup_access=\"Oui\"/>\r\n"
    "<mach_db_name=\"/data/conf/machines.mch\"/>\r\n"
    "<active_machine=\"3\"/>\r\n"
    "<ask_for_save_after_reception=\"Non\"/>\r\n"
    "<save_over_no_prompt=\"Oui\"/>\r\n"
    "<language=\"Automatique\"/>\r\n"
    "</Telvo_Configuration_file>\r\n";

TEST_F(TelvoConfigTest, WrittenAsTheRowsShowThemAndReadBack)
{
    CTelvoConfig c;
    c.SetConfigPath((dir + "/Telvo.cfg").c_str());
    // Three values are set by hand; the other four rows in kWritten show what a new configuration
    // starts with: Non, Oui, Non and Automatique.
    c.m_strMachDbName = "/data/conf/machines.mch";
    c.m_nActiveMachine = 3;
    c.m_bSaveOverNoPrompt = TRUE;
    CString rows[CTelvoConfig::ROW_COUNT];
    for (int k = 0; k < CTelvoConfig::ROW_COUNT; ++k)
        rows[k] = c.MakeRow(k).value;
    ASSERT_TRUE(c.WriteConfigFile(rows));
    EXPECT_EQ(File(dir + "/Telvo.cfg"), kWritten);

    CTelvoConfig back;
    // A new configuration starts with this one on, so it is switched off first; otherwise the TRUE
    // expected below would prove nothing about the read.
    back.m_bMachSetupAccess = FALSE;
    back.SetConfigPath((dir + "/Telvo.cfg").c_str());
    int selections = 0;
    // The check inside the callback shows that the active machine is already in the record when
    // the selection is announced.
    back.onMachineSelection = [&](CTelvoConfig& r) { ++selections; EXPECT_EQ(r.m_nActiveMachine, 3); };
    ASSERT_TRUE(back.ReadConfigFile());
    EXPECT_EQ(selections, 1);
    EXPECT_FALSE(back.m_bDeleteBeforeReceive);
    EXPECT_TRUE(back.m_bMachSetupAccess);
    EXPECT_STREQ(back.m_strMachDbName, "/data/conf/machines.mch");
    EXPECT_TRUE(back.m_bSaveOverNoPrompt);
    EXPECT_EQ(back.m_nLanguage, 0);
    // Rows of the record: labels, kinds and choices.
    const CTelvoConfig::Row lang = back.MakeRow(CTelvoConfig::KEY_LANGUAGE);
    EXPECT_STREQ(lang.choices, "Automatique|Francais|Anglais|");
    EXPECT_EQ(back.MakeRow(CTelvoConfig::KEY_MACH_DB_NAME).kind, CTelvoConfig::ROW_FILE);
    EXPECT_EQ(back.MakeRow(CTelvoConfig::KEY_ACTIVE_MACHINE).kind, CTelvoConfig::ROW_TEXT);

    // English rows write YES, NO and the English language text.
    TelvoSetLanguage(TELVO_LANGUAGE_ENGLISH);
    EXPECT_STREQ(back.MakeRow(CTelvoConfig::KEY_MACH_SETUP_ACCESS).value, "YES");
    EXPECT_STREQ(back.MakeRow(CTelvoConfig::KEY_DELETE_BEFORE_RECEIVE).value, "NO");
    // The stored number does not depend on the interface language, only its text does: 12 is shown
    // as French here.
    back.m_nLanguage = 12;
    EXPECT_STREQ(back.MakeRow(CTelvoConfig::KEY_LANGUAGE).value, "French");
}

TEST_F(TelvoConfigTest, ReadingRules)
{
    // The header is never a key line; a leading blank hides a key; the last of two wins.
    CTelvoConfig a = Read("<active_machine=\"9\"/>\r\n<mach_db_name=\"a.mch\"/>\r\n <active_machine=\"5\"/>\r\n"
                          "<mach_db_name=\"b.mch\"/>\n<unknown=\"x\"/>\n");
    // 1 is the starting value: the 9 stood on the first line and the 5 behind a blank. Lines
    // ending in CR LF and in LF alone are mixed on purpose, and the unknown key is passed over.
    EXPECT_EQ(a.m_nActiveMachine, 1);
    EXPECT_STREQ(a.m_strMachDbName, "b.mch");

    // Digits count up to the first other character, so 7x gives 7, and a number too large for an
    // int stops at 2147483647.
    struct { const char* value; int machine; } machines[] = {{"7x", 7}, {"", 0}, {"99999999999", 2147483647}};
    // The h line takes the place of the header; without it the key line would be first and would
    // be skipped.
    for (auto& m : machines)
        EXPECT_EQ(Read(std::string("h\n<active_machine=\"") + m.value + "\"/>\n").m_nActiveMachine, m.machine) << m.value;

    // Yes unless the value begins with a capital N; case-sensitive language letters.
    CTelvoConfig b = Read("h\n<delete_before_receive=\"non\"/>\n<mach_setup_access=\"Non\"/>\n"
                          "<save_over_no_prompt=\"\"/>\n<language=\"francais\"/>\n");
    EXPECT_TRUE(b.m_bDeleteBeforeReceive);
    EXPECT_FALSE(b.m_bMachSetupAccess);
    EXPECT_TRUE(b.m_bSaveOverNoPrompt);
    EXPECT_EQ(b.m_nLanguage, 2057);
    // Both spellings of French give 12 and both of automatic give 0. Aut is too short to count as
    // automatic and ends at 2057, the value for text that matches neither.
    struct { const char* value; int language; } languages[] = {
        {"Français", 12}, {"French", 12}, {"Automatic", 0}, {"Automatique", 0}, {"Anglais", 2057}, {"Aut", 2057}};
    for (auto& l : languages)
        EXPECT_EQ(Read(std::string("h\n<language=\"") + l.value + "\"/>\n").m_nLanguage, l.language) << l.value;

    CTelvoConfig colours = Read("h\n<bkg_color=\"RGB(10,20,30)\"/>\n<text_color=\"RGB(255,0,1)\"/>\n");
    EXPECT_EQ(colours.m_BkgColor, RGB(10, 20, 30));
    EXPECT_EQ(colours.m_TextColor, RGB(255, 0, 1));

    // A database path longer than a line piece of old is read whole.
    const std::string longPath = "/" + std::string(600, 'd') + "/machines.mch";
    EXPECT_STREQ(Read("h\n<mach_db_name=\"" + longPath + "\"/>\n<active_machine=\"4\"/>\n").m_strMachDbName,
                 longPath.c_str());
    // A missing file keeps the values and still selects the machine.
    CTelvoConfig none;
    // 6 differs from the starting 1, so a read that reset the record would show.
    none.m_nActiveMachine = 6;
    none.SetConfigPath((dir + "/none.cfg").c_str());
    int selections = 0;
    none.onMachineSelection = [&](CTelvoConfig&) { ++selections; };
    EXPECT_FALSE(none.ReadConfigFile());
    EXPECT_EQ(none.m_nActiveMachine, 6);
    EXPECT_EQ(selections, 1);
}

TEST_F(TelvoConfigTest, DamagedFilesKeepTheValuesReadBefore)
{
    // Every value differs from the one a configuration starts with, so a line read shows.
    const std::string base =
        "<Telvo_Configuration_file V=\"1.0\">\r\n"
        "<delete_before_receive=\"Oui\"/>\r\n"
        "<mach_setup_access=\"Non\"/>\r\n"
        "<mach_db_name=\"/data/conf/machines.mch\"/>\r\n"
        "<active_machine=\"3\"/>\r\n"
        "<ask_for_save_after_reception=\"Oui\"/>\r\n"
        "<save_over_no_prompt=\"Oui\"/>\r\n"
        "<language=\"Francais\"/>\r\n"
        "</Telvo_Configuration_file>\r\n";
    auto values = [](const CTelvoConfig& c) {
        return std::vector<std::string>{std::to_string(c.m_bDeleteBeforeReceive),
                                        std::to_string(c.m_bMachSetupAccess),
                                        c.m_strMachDbName.GetString(),
                                        std::to_string(c.m_nActiveMachine),
                                        std::to_string(c.m_bAskForSaveAfterReception),
                                        std::to_string(c.m_bSaveOverNoPrompt),
                                        std::to_string(c.m_nLanguage)};
    };
    const std::vector<std::string> whole = values(Read(base));
    const std::vector<std::string> none = values(CTelvoConfig());
    for (size_t k = 0; k < whole.size(); ++k)
        ASSERT_NE(whole[k], none[k]) << "key line " << k + 2;
    // Where each key line ends, its CR LF included.
    std::vector<size_t> lineEnd;
    for (size_t at = base.find("\r\n") + 2; lineEnd.size() < whole.size(); at = base.find("\r\n", at) + 2)
        lineEnd.push_back(base.find("\r\n", at) + 2);
    // The fixed seed gives the same 300 files on every run, so a failing round can be repeated.
    std::mt19937 rng(7);
    for (int round = 0; round < 300; ++round) {
        // The + 1 lets the cut length reach the full size, which leaves the file uncut.
        std::string bytes = base.substr(0, rng() % (base.size() + 1));
        // damage is the offset of the first byte that may differ from base; npos means none does.
        size_t damage = bytes.size() < base.size() ? bytes.size() : std::string::npos;
        for (int flips = rng() % 4; flips > 0 && !bytes.empty(); --flips) {
            const size_t at = rng() % bytes.size();
            const char was = bytes[at];
            bytes[at] = static_cast<char>(rng());
            // A random byte can equal the one it replaces, and then nothing was damaged.
            if (bytes[at] != was)
                damage = std::min(damage, at);
        }
        const bool longLine = round % 50 == 0;
        // An unfinished line of over 100000 characters. It names the database key again and the
        // last of two wins, so the path (k == 2) is left out of the comparison in these rounds.
        if (longLine)
            bytes += "<mach_db_name=\"" + std::string(100000, 'x') + "\n";
        SCOPED_TRACE("round " + std::to_string(round) + ", damage at " + std::to_string(damage));
        const std::vector<std::string> got = values(Read(bytes));
        for (size_t k = 0; k < whole.size(); ++k) {
            // A line is checked only if its CR LF lies before the damage too. Damage at 68 still
            // checks the first key line; damage at 67 hits its LF and skips it.
            if (lineEnd[k] > damage || (longLine && k == 2))
                continue;
            EXPECT_EQ(got[k], whole[k]) << "key line " << k + 2 << " lies before the damage";
        }
    }
    // A cut after the machine line keeps the lines before it.
    const std::string good = kWritten;
    const std::string cut = good.substr(0, good.find("<ask_for"));
    CTelvoConfig c = Read(cut + "<save_over");
    EXPECT_EQ(c.m_nActiveMachine, 3);
    // The full text has Oui for this key, but here its line is broken off inside the name, so the
    // starting value remains.
    EXPECT_FALSE(c.m_bSaveOverNoPrompt);
}

TEST_F(TelvoConfigTest, OkAppliesItsRowsAndAlwaysAsksForARestart)
{
    CTelvoConfig c;
    // The texts stand in KEY_ order. The lower-case non in the sixth counts as yes, as it does
    // when read from a file.
    CString rows[CTelvoConfig::ROW_COUNT] = {"Oui", "Oui", "x.mch", "2", "Non", "non", "Automatique"};
    c.ApplyRows(rows);
    EXPECT_TRUE(c.m_bDeleteBeforeReceive);
    EXPECT_FALSE(c.m_bAskForSaveAfterReception);
    EXPECT_TRUE(c.m_bSaveOverNoPrompt);
    EXPECT_EQ(c.m_nLanguage, 0);
    EXPECT_EQ(c.m_nActiveMachine, 1);   // reaches the record at the next read
    rows[CTelvoConfig::KEY_LANGUAGE] = "Français";
    c.ApplyRows(rows);
    EXPECT_EQ(c.m_nLanguage, 12);
    rows[CTelvoConfig::KEY_LANGUAGE] = "Automatiquement";
    c.ApplyRows(rows);
    EXPECT_EQ(c.m_nLanguage, 2057);
    // One message for each of the three ApplyRows calls.
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_EQ(messages[0], "Vous devez redemarrer l'application pour que ce changement soit pris en compte.");
}

TEST_F(TelvoConfigTest, AFileThatCannotBeWrittenIsNamedAndTheOldOneStays)
{
    CString rows[CTelvoConfig::ROW_COUNT] = {"Non", "Oui", "m.mch", "1", "Non", "Non", "Automatique"};
    // A folder that cannot take the file (here not even a folder): the user's configuration
    // folder takes it, and is the configuration file from then on.
    const std::string plain = dir + "/plain";
    // A regular file used as a folder fails for every user, root included, unlike the permission
    // case at the end.
    std::ofstream(plain) << "x";
    CTelvoConfig c;
    c.SetConfigPath((plain + "/Telvo.cfg").c_str());
    ASSERT_TRUE(c.WriteConfigFile(rows));
    EXPECT_STREQ(c.GetConfigPath(), (dir + "/config/Telvo/Telvo.cfg").c_str());
    EXPECT_EQ(File(dir + "/config/Telvo/Telvo.cfg").substr(0, 34), "<Telvo_Configuration_file V=\"1.0\">");
    EXPECT_TRUE(messages.empty());

    // A write that fails (the name is a folder): a message names the file, nothing changes,
    // no temporary file is left.
    const std::string taken = dir + "/taken.cfg";
    // With a file inside, the folder cannot be replaced by a rename, and the file shows afterwards
    // whether the content survived.
    fs::create_directories(taken);
    std::ofstream(taken + "/inside") << "kept";
    c.SetConfigPath(taken.c_str());
    EXPECT_FALSE(c.WriteConfigFile(rows));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find(taken), std::string::npos) << messages[0];
    EXPECT_EQ(File(taken + "/inside"), "kept");
    int entries = 0;
    // rfind with position 0 tests for a prefix, so a leftover named after the target, such as
    // taken.cfg.tmp, would raise the count to 2.
    for (const auto& e : fs::directory_iterator(dir))
        entries += e.path().filename().string().rfind("taken.cfg", 0) == 0;
    EXPECT_EQ(entries, 1);

    // A read-only program folder keeps its old file whole.
    const std::string program = dir + "/program";
    fs::create_directories(program);
    std::ofstream(program + "/Telvo.cfg", std::ios::binary) << "old";
    // Mode 0500 allows listing and entering but no new entries, so the old file has to be written
    // first.
    chmod(program.c_str(), 0500);
    if (access(program.c_str(), W_OK) == 0)
        return;   // a user who writes read-only folders (root): the cases above stand
    c.SetConfigPath((program + "/Telvo.cfg").c_str());
    ASSERT_TRUE(c.WriteConfigFile(rows));
    EXPECT_EQ(File(program + "/Telvo.cfg"), "old");
}

TEST(TelvoCommandLine, MachineOptionsAndTheFile)
{
    // args are the arguments without the program name; file and machines are the results expected
    // from them.
    struct Case {
        std::vector<std::string> args;
        std::string file;
        // In order of appearance, repeats kept. Characters between the letter and the digits are
        // skipped (-mX5 gives 5), no digits add nothing, and 0 is a number like the others.
        std::vector<int> machines;
    } cases[] = {
        {{"-m3", "/tmp/part.iso"}, "/tmp/part.iso", {3}},
        {{"/M12"}, "", {12}},
        {{"-mX5"}, "", {5}},
        {{"-m"}, "", {}},
        {{"-m0"}, "", {0}},
        {{"/tmp/p.iso", "-m:3"}, "/tmp/p.iso", {3}},
        {{"-m2", "-M7", "a.iso", "b.iso"}, "a.iso", {2, 7}},
        // A POSIX path beginning with /m is a file, not an option.
        {{"/media/m1/part.iso"}, "/media/m1/part.iso", {}},
        {{"-m99999999999999"}, "", {2147483647}},
        {{"-x4", "-", "/"}, "/", {}},
    };
    for (const Case& c : cases) {
        const TelvoCommandLine line = ParseTelvoCommandLine(c.args);
        EXPECT_EQ(line.file, c.file);
        EXPECT_EQ(line.machines, c.machines);
    }
}

} // namespace
