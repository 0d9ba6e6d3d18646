// The configuration file: what Save writes, byte for byte; what Load reads back; where
// configurations are found; and saving that never leaves a half-written file.
#include "OstravelTestUtil.h"
#include "ScrambledConfig.h"

#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <clocale>

#include "DppText.h"
#include "ui/CommonDialogs.h"

namespace {

// Returns the text from the opening tag up to, but not including, the closing tag. Both tags must
// stand alone on a CR LF line. If either is missing the result is empty, so a later CountLines on
// it gives 0 and the expected count fails, instead of matching lines of another section.
std::string SectionOf(const std::string& text, const std::string& tag)
{
    const size_t a = text.find("<" + tag + ">\r\n");
    // When the opening tag is missing, a is npos and a search from there finds nothing either, so
    // the single test below covers both cases.
    const size_t b = text.find("</" + tag + ">\r\n", a);
    if (a == std::string::npos || b == std::string::npos)
        return std::string();
    return text.substr(a, b - a);
}

// Counts whole lines only: a match must begin the text or follow a line feed, and must be followed
// by CR LF. For "M5" in "xM5\r\nM5\r\n", the match at 1 is passed over because an x precedes it,
// the one at 5 counts, and the result is 1.
size_t CountLines(const std::string& text, const std::string& line)
{
    size_t n = 0;
    for (size_t p = text.find(line + "\r\n"); p != std::string::npos; p = text.find(line + "\r\n", p + 1))
        if (p == 0 || text[p - 1] == '\n')
            ++n;
    return n;
}

} // namespace

using ConfigFileTest = OstravelTest;

// Pins the text saved from an untouched configuration: line ends, section order, the first section
// line by line, then chosen lines of the others with their exact number of occurrences.
TEST_F(ConfigFileTest, DefaultsAreWrittenAsTheFormatSays)
{
    CPpConfigDlg config;
    const std::string path = PathOf("defaults.dpp");
    ASSERT_TRUE(config.SaveTo(path.c_str()));
    const std::string bytes = ReadFile(path);

    // CR LF line ends and nothing else.
    for (size_t i = 0; i < bytes.size(); ++i) {
        // The two checks go opposite ways: this one catches a lone LF, the next a lone CR. Testing
        // i > 0 first keeps the look back inside the string.
        if (bytes[i] == '\n') {
            ASSERT_TRUE(i > 0 && bytes[i - 1] == '\r') << "LF without CR at " << i;
        }
        if (bytes[i] == '\r') {
            ASSERT_TRUE(i + 1 < bytes.size() && bytes[i + 1] == '\n') << "CR without LF at " << i;
        }
    }
    // The ten sections in their order.
    const char* order[] = {"<MainTAB>\r\n", "<G_DRILL_CODES>\r\n", "<A word=", "<ToolChange>\r\n", "<ConfigSP>\r\n",
                           "<Divers>\r\n", "<CYCLES_TOURNAGE>\r\n", "<FRAISAGE_TOURNAGE>\r\n", "<LASER>\r\n",
                           "<POSAGES>\r\n"};
    // Each tag is searched from the start of the file and its first position compared with that of
    // the tag before it, so a section out of place fails under its own name. The word formats have
    // no section tag in this list; their first line, "<A word=", marks their place.
    size_t previous = 0;
    for (const char* tag : order) {
        const size_t at = bytes.find(tag);
        ASSERT_NE(at, std::string::npos) << tag;
        EXPECT_GE(at, previous) << tag;
        previous = at;
    }
    // The closing tag has 10 characters and its CR LF 2, hence 12. Nothing may follow it. The
    // assertions above have already found the tags, so the file is long enough for the
    // subtraction.
    EXPECT_EQ(bytes.substr(bytes.size() - 12), "</POSAGES>\r\n");

    // <MainTAB> whole, as the table of its lines gives it with the defaults.
    const std::vector<std::string> mainTab = {
        "<MainTAB>",
        "<Revision=\"1.1\"/>",
        "Partno = \"\"",
        "dummy = \"0\"",
        "Start_Prog = \"\x01\x02#(Debut Programme)\x01\x02($filename)\"",
        "<End_Prog = \"#G0Z100.\x01\x02#M02\x01\x02#(Fin de Programme)\"/>",
        "<Char_End_Block = \";\"/>",
        "<Char_Word_Separator = \" \"/>",
        "<Numerotation = \"0\"/>",
        "<Inc_Num = \"10\", first_num=\"10\"/>",
        "<Arc_Format = \"0\"/>",
        "<dummy = \"0\"/>",
        "<Editor = \"\"/>",
        "<Num SProg = \"1\"/>",
        "<End_File = \"#M30\x01\x02\"/>",
        "<Arc_Z_Allowed = \"0\"/>",
        "<RMaxOpenAngle=\"360.000\"/>",
        "<ArcsLimitQuadrants=\"0\"/>",
        "<RMaxRadius=\"9999.999\"/>",
        "<RMinRadius=\"  0.000\"/>",
        "<ArcInvG2G3=\"0\"/>",
        "<RFlecheMini=\"  0.001\"/>",
        "</MainTAB>",
    };
    const std::vector<std::string> lines = Lines(bytes);
    ASSERT_GE(lines.size(), mainTab.size());
    for (size_t i = 0; i < mainTab.size(); ++i)
        EXPECT_EQ(lines[i], mainTab[i]) << "line " << i + 1;

    // Lines of the other sections.
    const struct {
        const char* section;
        const char* line;
        // Exact number of times the line must occur within its section. Entries that give none
        // expect one, so a line written twice fails as well as a missing one.
        size_t count = 1;
    } expected[] = {
        {"G_DRILL_CODES", "<Version=\"9.0\"/>"},
        {"G_DRILL_CODES", "<cycle enable=\"0\">", 28},  // all but type 3 of groups 0 and 1
        {"G_DRILL_CODES", "G81 $xycur['Z'+4.3DN$depth]$feed['R'+4.3$retrel]['Q'4.3$stepinc]['P'4.3$pause]", 2},
        {"G_DRILL_CODES", "<cycle_cancel=\"G80\"/>"},
        {"G_DRILL_CODES", "<z_approach_managed_by_cycle=\"0\"/>"},
        {"ToolChange", "<Revision=\"1.8\"/>"},
        {"ToolChange", "<ToolGestCorrLength=\"1\" CorrRadius=\"0\" cradius_output_alone=\"0\" cancel_cradius_alone=\"0\"/>"},
        {"ToolChange", "<ToolStartStop stop=\"M5\" start_cw=\"M3\" start_ccw=\"M4\" start_wc_cw=\"M13\" "
                       "start_wc_ccw=\"M14\" stop_before_reverse=\"0\"/>"},
        {"ToolChange", "<Coolant_type=\"0\" Start=\"M8\" Stop=\"M9\"/>"},
        {"ToolChange", "<Coolant_type=\"3\" Start=\"\" Stop=\"\"/>"},
        {"ToolChange", "<ToolChangeBlocks=\"T$tool_num M06 $comments\x01\x02['T'02$next_tool_num]\"/>"},
        {"ToolChange", "<AUTOMATIC GEAR BOX=\"1\"/>"},
        {"ConfigSP", "<Revision=\"1.1\"/>"},
        {"ConfigSP", "<Sp_Management_Type = \"0\"/>"},
        {"ConfigSP", "<Start_SP=\"O$num_sp\"/>"},
        {"ConfigSP", "<Call_SP=\"M98 P$num_sp\"/>"},
        {"Divers", "<Toll_Splines=\"0.010000\"/>"},
        {"Divers", "<Comments_characters start=\"(\" end=\")\"/>"},
        {"Divers", "<Tangency_value=\"7.000000\"/>"},
        {"Divers", "<Pause_Command=\"['G4P'4.3N$pause]\"/>"},
        {"Divers", "<Modal G0=\"0\" G1=\"0\" F=\"0\"/>"},
        {"CYCLES_TOURNAGE", "<Version=\"4.0\"/>"},
        {"CYCLES_TOURNAGE", "$move_type $xcur $zcur", 6},
        {"CYCLES_TOURNAGE", "<ToolPilotPoint=\"1\", Xvalues_type_radius=\"0\"/>"},
        {"FRAISAGE_TOURNAGE", "<Version=\"2.1\"/>"},
        {"FRAISAGE_TOURNAGE", "<Fct =\"G17\"/>"},
        {"FRAISAGE_TOURNAGE", "<Output_XC=\"0\", CREF=\"0.\"/>"},
        {"FRAISAGE_TOURNAGE", "<SPINDLE_BRAKE_OFF=\"M69\"/>"},
        {"FRAISAGE_TOURNAGE", "<INDEXATION=\"$xcur$ccur\"/>"},
        {"LASER", "<Version=\"4.0\"/>"},
        {"POSAGES", "<Version=\"1.0\"/>"},
        {"POSAGES", "<Defaut_Origin=\"G54\"/>"},
        {"POSAGES", "<Origin_change_command=\"#($ref_name)\x01\x02#($ref_comment)\x01\x02#['G'2.1$ref_num+53]\"/>"},
    };
    for (const auto& e : expected)
        EXPECT_EQ(CountLines(SectionOf(bytes, e.section), e.line), e.count) << e.section << ": " << e.line;
    // The word formats are counted over the whole file because they are not enclosed in a section
    // that SectionOf could cut out.
    EXPECT_EQ(CountLines(bytes, "<A word=\"A\", format=\"4.3\", decim_forced=\"1\"></A>"), 1u);
    EXPECT_EQ(CountLines(bytes, "<G word=\"G\", format=\"02\", decim_forced=\"0\"></G>"), 1u);
    EXPECT_EQ(CountLines(bytes, "<R word=\"R\", format=\"+4.3\", decim_forced=\"0\"></R>"), 1u);
    // 240 is the full sequence table: 4 by 3 by 20 entries, each written even when empty.
    EXPECT_EQ(CountLines(SectionOf(bytes, "LASER"), "<Fct =\"\"/>"), 240u);
    EXPECT_EQ(CountLines(SectionOf(bytes, "FRAISAGE_TOURNAGE"), "<Fct =\"\"/>"), 6u);
    // The gear table is left out because the default gearbox is automatic, as the AUTOMATIC GEAR
    // BOX="1" line above shows.
    EXPECT_EQ(bytes.find("GEARDEF_FROM"), std::string::npos);
    EXPECT_EQ(bytes.find("Defaut_Dir"), std::string::npos);  // the default-folder switch is off
}

TEST_F(ConfigFileTest, DefaultsReadBackIdentical)
{
    CPpConfigDlg saved;
    const std::string path = PathOf("defaults.dpp");
    ASSERT_TRUE(saved.SaveTo(path.c_str()));
    // Kept as text, so that one comparison at the end covers every setting that is written.
    const std::string expected = saved.SaveToText();

    // Read into a configuration whose every setting differs, so that a setting a reader
    // misses shows.
    CPpConfigDlg loaded;
    Scramble(loaded);
    EXPECT_TRUE(loaded.Load(path.c_str()));
    EXPECT_EQ(loaded.m_MillTurn.CREF, "0.");
    EXPECT_EQ(loaded.m_General.End_File, "#M30");  // trailing line breaks go
    // The default End_File ends in a line break, which the file holds as 0x01 0x02 but reading
    // strips. It is put back here, otherwise the texts below would differ on that line alone.
    loaded.m_General.End_File = "#M30\r\n";
    // The default folder is not in the file while its switch is off, nor the gear table
    // while the gearbox is automatic: the earlier values stay.
    EXPECT_EQ(loaded.m_Misc.m_bDefaultDir, 1);
    // Scramble had turned this switch on and the file says nothing of it. Left at 1, it would add
    // a default-folder line that the expected text does not have.
    loaded.m_Misc.m_bDefaultDir = 0;
    for (int r = 1; r < PP_GEAR_ROWS; ++r)
        for (int c = 0; c < 3; ++c)
            loaded.m_ToolChange.m_Grid.SetItemText(r, c, "");
    EXPECT_TRUE(SameText(loaded.SaveToText(), expected));
    EXPECT_EQ(loaded.m_strLastConfig, path.c_str());
    EXPECT_TRUE(boxes.empty());
}

TEST_F(ConfigFileTest, EverySettingRoundTripsWithQuotesLineBreaksAndLongTexts)
{
    CPpConfigDlg saved;
    Scramble(saved);
    const std::string path = PathOf("scrambled.dpp");
    ASSERT_TRUE(saved.SaveTo(path.c_str()));
    const std::string bytes = ReadFile(path);

    // One line per value: quotes as 0x03, line breaks as 0x01 0x02.
    EXPECT_NE(bytes.find("Partno = \"PIECE \x03" "A\x03 1/2\x03\"\r\n"), std::string::npos);
    // The literals are split after an escape when the next character is a hexadecimal digit.
    // Written together, "\x02fin" would be read as the single character 0x2F followed by "in".
    // Keep the splits when changing these texts.
    EXPECT_NE(bytes.find("\x01\x02Start_Prog 0 \x03q\x03\x01\x02(2e ligne)\x01\x02" "fin\"\r\n"), std::string::npos);
    EXPECT_NE(bytes.find("<Fct =\"seq 0 \x03q\x03\x01\x02(2e ligne)\x01\x02" "fin\"/>\r\n"), std::string::npos);
    EXPECT_NE(bytes.find("<Call_SP=\"Call_SP 0 \x03q\x03"), std::string::npos);
    // A value of more than 600 characters must reach the file whole and still on one line, its
    // quotes encoded like those of short values.
    EXPECT_NE(bytes.find(std::string(600, 'L') + " \x03" "600\x03\"/>\r\n"), std::string::npos);

    CPpConfigDlg loaded;
    EXPECT_TRUE(loaded.Load(path.c_str()));
    // Comparing texts cannot show a setting that SaveToText itself leaves out, since it would be
    // absent from both sides. The direct field checks that follow cover a sample of settings
    // independently of the writer.
    EXPECT_TRUE(SameText(loaded.SaveToText(), saved.SaveToText()));
    EXPECT_EQ(loaded.m_General.Partno, "PIECE \"A\" 1/2\"");
    // This template ends in "fin", not in blanks or line breaks, so the trimming done on reading
    // takes nothing off and the lengths must agree.
    EXPECT_EQ(loaded.m_General.Start_Prog.GetLength(), saved.m_General.Start_Prog.GetLength());
    EXPECT_EQ(loaded.m_Sequence.Fct[1][2][5], saved.m_Sequence.Fct[1][2][5]);
    // The number in the text is the flat position of the entry: 60 for the first index, 20 for the
    // second, 1 for the third. Here 1*60 + 2*20 + 6 = 106, and below 3*60 + 2*20 + 19 = 239, the
    // last of the 240. A shifted entry would therefore show a wrong number.
    EXPECT_EQ(loaded.m_Sequence.Fct[1][2][6], Scrambled("seq", 106));  // the entry after it stays in its place
    EXPECT_EQ(loaded.m_Sequence.Fct[3][2][19], Scrambled("seq", 239));
    EXPECT_EQ(loaded.m_ToolChange.Coolant_Stop[2], Scrambled("Stop", 2));
    EXPECT_EQ(loaded.m_WordFormats.Word[3], "W\"3");
    EXPECT_EQ(loaded.m_Subprogram.Call_SP, Scrambled("Call_SP"));
    EXPECT_EQ(loaded.m_Origins.Defaut_Origin, "G59 \"P1\"");
    EXPECT_EQ(loaded.m_TurningCycles.m_Cycles[4].Cancel, Scrambled("cancel", 4));
    EXPECT_EQ(loaded.m_TurningCycles.m_Cycles[9].Preparation, Scrambled("prep", 9));
    // The loaded configuration began with defaults, so this cell can only have come from the file:
    // the gear table is written when the gearbox is not automatic.
    EXPECT_EQ(loaded.m_ToolChange.m_Grid.GetItemText(9, 2), "900\"2");
    EXPECT_EQ(loaded.m_ToolChange.m_bSpindleWithCoolant, 1);
    EXPECT_EQ(loaded.m_Misc.m_bDefaultDir, 1);
}

TEST_F(ConfigFileTest, FourTemplatesLoseTrailingBlanksAndLineBreaks)
{
    CPpConfigDlg saved;
    // Blanks and line breaks are mixed at the end to show that trimming goes on through both until
    // it meets a printing character. The leading line break is there to show that the start is not
    // trimmed.
    saved.m_General.Start_Prog = "\r\nA \"1\"  \r\n \r\n";
    saved.m_General.End_Prog = "B\t \r\n";
    saved.m_General.End_File = "C\r\n\r\n";
    saved.m_ToolChange.ToolChangeBlocks = "T1\r\nM6 \r\n";
    saved.m_Subprogram.Start_SP = "O1\r\nG0 X0  \r\n";
    // Ends in a blank on purpose: turning cycle templates must come back with it, unlike the
    // templates above.
    saved.m_TurningCycles.m_Cycles[0].Preparation = "G0 X1\r\nG0 Z2 ";
    saved.m_TurningCycles.m_Cycles[0].Cancel = "G80 \"c\"";
    const std::string path = PathOf("trailing.dpp");
    ASSERT_TRUE(saved.SaveTo(path.c_str()));
    CPpConfigDlg loaded;
    ASSERT_TRUE(loaded.Load(path.c_str()));
    EXPECT_EQ(loaded.m_General.Start_Prog, "\r\nA \"1\"");
    EXPECT_EQ(loaded.m_General.End_Prog, "B");
    EXPECT_EQ(loaded.m_General.End_File, "C");
    EXPECT_EQ(loaded.m_ToolChange.ToolChangeBlocks, "T1\r\nM6");
    // Subprogram templates lose their trailing white space too; the others keep it.
    EXPECT_EQ(loaded.m_Subprogram.Start_SP, "O1\r\nG0 X0");
    EXPECT_EQ(loaded.m_TurningCycles.m_Cycles[0].Preparation, "G0 X1\r\nG0 Z2 ");
    EXPECT_EQ(loaded.m_TurningCycles.m_Cycles[0].Cancel, "G80 \"c\"");
}

// The locale is changed for the whole process, so results are gathered first and judged only once
// the former locale is back.
TEST_F(ConfigFileTest, RealsAreWrittenWithAPointWhateverTheLocale)
{
    CPpConfigDlg config;
    Scramble(config);
    const std::string inC = config.SaveToText();
    // setlocale returns a pointer to storage that a later call may overwrite, so the name is
    // copied into a string before the locale changes.
    const std::string savedLocale = std::setlocale(LC_ALL, nullptr);
    // A failed setlocale changes nothing, so skipping here leaves no locale to restore.
    if (!std::setlocale(LC_ALL, "fr_FR.UTF-8"))
        GTEST_SKIP() << "no fr_FR.UTF-8 locale";
    const std::string inFrench = config.SaveToText();
    const std::string path = PathOf("fr.dpp");
    // Saving and loading both run under the French locale, whose decimal sign is a comma. Their
    // results are only stored: a failing ASSERT here would leave the function and keep that locale
    // for the tests that follow.
    const bool saved = config.SaveTo(path.c_str());
    CPpConfigDlg loaded;
    const bool read = loaded.Load(path.c_str());
    std::setlocale(LC_ALL, savedLocale.c_str());
    EXPECT_TRUE(SameText(inFrench, inC));
    // This value is padded on the left to seven characters with three decimals, so 90.125 gets one
    // blank. The tangency value below has six decimals and no padding.
    EXPECT_NE(inFrench.find("<RMaxOpenAngle=\" 90.125\"/>"), std::string::npos);
    EXPECT_NE(inFrench.find("<Tangency_value=\"12.500000\"/>"), std::string::npos);
    ASSERT_TRUE(saved);
    ASSERT_TRUE(read);
    // Checks the reading side: a conversion that followed the locale would stop at the point and
    // give 0 instead of 0.05.
    EXPECT_DOUBLE_EQ(loaded.m_Misc.Toll_Splines, 0.05);
    EXPECT_DOUBLE_EQ(loaded.m_General.RMaxOpenAngle, 90.125);
}

TEST_F(ConfigFileTest, WhereConfigurationsAreFound)
{
    // Each file gets its own Partno, so the value read back tells which file was really opened.
    CPpConfigDlg written;
    written.m_General.Partno = "DANS PP_CONFIG";
    ASSERT_TRUE(written.SaveTo(PathOf("machine").c_str()));
    std::filesystem::create_directories(data + "/pp_config/sub");
    written.m_General.Partno = "SOUS-DOSSIER";
    ASSERT_TRUE(written.SaveTo(PathOf("sub/m2.dpp").c_str()));
    std::filesystem::create_directories(data + "/ailleurs");
    written.m_General.Partno = "ABSOLU";
    ASSERT_TRUE(written.SaveTo((data + "/ailleurs/abs").c_str()));

    // A bare name is read from the data folder's pp_config, and no extension is added.
    CPpConfigDlg c;
    EXPECT_TRUE(c.Load("machine"));
    EXPECT_EQ(c.m_General.Partno, "DANS PP_CONFIG");
    // The last configuration holds the resolved path, not the bare name that was passed in.
    EXPECT_EQ(c.m_strLastConfig, CString(data.c_str()) + "\\pp_config\\machine");
    // A relative folder without drive goes there too.
    EXPECT_TRUE(c.Load("sub\\m2.dpp"));
    EXPECT_EQ(c.m_General.Partno, "SOUS-DOSSIER");
    // A rooted folder is used as it stands.
    EXPECT_TRUE(c.Load((data + "/ailleurs/abs").c_str()));
    EXPECT_EQ(c.m_General.Partno, "ABSOLU");
    EXPECT_EQ(CPpConfigDlg::ResolvePath("C:\\machines\\m.dpp"), "C:\\machines\\m.dpp");
    // A drive letter alone does not make a path rooted. With no backslash after the colon, the
    // whole of "D:m.dpp" is appended to pp_config, whereas the rooted path without a drive below
    // is left alone.
    EXPECT_EQ(CPpConfigDlg::ResolvePath("D:m.dpp"), CString(data.c_str()) + "\\pp_config\\D:m.dpp");
    EXPECT_EQ(CPpConfigDlg::ResolvePath("\\machines\\m"), "\\machines\\m");

    // A missing file: the message, the last configuration emptied, nothing changed.
    EXPECT_FALSE(c.Load("absent"));
    // Exactly one box also proves that the successful loads above showed none. It is an ASSERT
    // because boxes[0] is read next.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, CString("Impossble d'ouvrir:") + data.c_str() + "\\pp_config\\absent");
    // The box type also carries button bits, so only the icon part is compared.
    EXPECT_EQ(boxes[0].type & MB_ICONMASK, MB_ICONEXCLAMATION);
    EXPECT_TRUE(c.m_strLastConfig.IsEmpty());
    EXPECT_EQ(c.m_General.Partno, "ABSOLU");
}

TEST_F(ConfigFileTest, LoadAndSaveWithoutAPathAskTheUser)
{
    CPpConfigDlg c;
    c.m_General.Partno = "AVANT";
    // The answer must be queued before the call that opens the dialog. FALSE stands for the user
    // cancelling.
    UiTestPushFileDialogAnswer("", FALSE);
    EXPECT_FALSE(c.Load(""));
    ASSERT_EQ(UiTestFileDialogs().size(), 1u);
    // Taken as a copy, because its filter is still compared after the second dialog has added a
    // record to the list.
    const UiTestFileDialogRecord open = UiTestFileDialogs()[0];
    EXPECT_TRUE(open.open);
    EXPECT_EQ(open.fileName, CString(data.c_str()) + "\\pp_config\\My_machine_def");
    EXPECT_EQ(open.filter, "Fichiers Dpp (*.DPP)|*.dpp|Tous les fichiers (*.*)|*.*||");
    EXPECT_TRUE(open.flags & OFN_HIDEREADONLY);
    EXPECT_TRUE(open.flags & OFN_OVERWRITEPROMPT);
    EXPECT_EQ(c.m_General.Partno, "AVANT");
    EXPECT_TRUE(c.m_strLastConfig.IsEmpty());

    // Save asks the same way; the file chosen gets the groups, the last configuration stays.
    const std::string path = PathOf("choisi.dpp");
    UiTestPushFileDialogAnswer(path.c_str(), TRUE);
    EXPECT_TRUE(c.Save());
    ASSERT_EQ(UiTestFileDialogs().size(), 2u);
    EXPECT_FALSE(UiTestFileDialogs()[1].open);
    EXPECT_EQ(UiTestFileDialogs()[1].filter, open.filter);
    EXPECT_TRUE(c.m_strLastConfig.IsEmpty());
    // The cancelled dialog still carries a valid path, so only its result can keep Save from
    // writing there.
    UiTestPushFileDialogAnswer(path.c_str(), FALSE);
    c.m_General.Partno = "PAS ECRIT";
    EXPECT_FALSE(c.Save());

    CPpConfigDlg other;
    UiTestPushFileDialogAnswer(path.c_str(), TRUE);
    EXPECT_TRUE(other.Load(""));
    // The file still holds "AVANT" and not "PAS ECRIT", which shows that the cancelled Save left
    // it untouched.
    EXPECT_EQ(other.m_General.Partno, "AVANT");
    EXPECT_EQ(other.m_strLastConfig, path.c_str());
}

// Loading merges by section: a section present in the file replaces the current values, an absent
// one leaves them as the previous load set them.
TEST_F(ConfigFileTest, ASecondConfigurationKeepsWhatItDoesNotCarry)
{
    CPpConfigDlg first;
    Scramble(first);
    const std::string a = PathOf("first.dpp");
    ASSERT_TRUE(first.SaveTo(a.c_str()));
    // The second file lacks <LASER> and <POSAGES>.
    CPpConfigDlg second;
    second.m_General.Partno = "SECOND";
    std::string text = second.SaveToText();
    text = ReplaceSection(text, "LASER", "");
    text = ReplaceSection(text, "POSAGES", "");
    const std::string b = WriteFile("second.dpp", text);

    CPpConfigDlg c;
    ASSERT_TRUE(c.Load(a.c_str()));
    // Missing sections are not an error: Load still reports success.
    EXPECT_TRUE(c.Load(b.c_str()));
    EXPECT_EQ(c.m_General.Partno, "SECOND");
    EXPECT_TRUE(SameText(SectionOf(c.SaveToText(), "LASER"), SectionOf(first.SaveToText(), "LASER")));
    EXPECT_TRUE(SameText(SectionOf(c.SaveToText(), "POSAGES"), SectionOf(first.SaveToText(), "POSAGES")));
    EXPECT_TRUE(SameText(SectionOf(c.SaveToText(), "ConfigSP"), SectionOf(second.SaveToText(), "ConfigSP")));
    // SectionOf gives an empty text for a missing section, and two empty texts would compare
    // equal. Finding the last scrambled entry proves that the LASER comparison above had real
    // content.
    EXPECT_NE(SectionOf(first.SaveToText(), "LASER").find("seq 239"), std::string::npos);
}

TEST_F(ConfigFileTest, AFailedSaveLeavesTheFormerFileAndSaysSo)
{
    CPpConfigDlg c;
    const std::string path = PathOf("machine.dpp");
    c.m_General.Partno = "ANCIEN";
    ASSERT_TRUE(c.SaveTo(path.c_str()));
    // The exact bytes before the failing save, compared again at the end.
    const std::string former = ReadFile(path);

    // A folder that does not exist cannot take the file.
    const std::string nowhere = data + "/absent/m.dpp";
    EXPECT_FALSE(c.SaveTo(nowhere.c_str()));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, CString("Impossble d'ouvrir:") + nowhere.c_str());

    // A disk that fills up: the writes fail, the former file stays whole.
    Scramble(c);
    struct rlimit savedLimit;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &savedLimit), 0);
    // By default SIGXFSZ ends the process when a write passes the size limit. Ignored, it lets the
    // write return an error that SaveTo can handle.
    const sighandler_t savedSignal = signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = savedLimit;
    // Only the soft limit is lowered; the hard one stays, so the former value can be restored
    // without privileges. The scrambled configuration, with its 240 filled sequences, is well over
    // 4096 bytes, so the save fails partway.
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const BOOL written = c.SaveTo(path.c_str());
    // The limit and the signal are restored before anything is checked, since the limit holds for
    // every file the process writes and an ASSERT could leave the function early.
    setrlimit(RLIMIT_FSIZE, &savedLimit);
    signal(SIGXFSZ, savedSignal);
    EXPECT_FALSE(written);
    EXPECT_EQ(ReadFile(path), former);
    // The partly written temporary file, named after the target with ".tmp" added, must be removed
    // after the failure.
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
    // The box of the first failure is still in the list, so the second one is at index 1.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_NE(boxes[1].text.Find(path.c_str()), -1);
    EXPECT_EQ(boxes[1].type & MB_ICONMASK, MB_ICONEXCLAMATION);
}
