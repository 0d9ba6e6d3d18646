// The machine database file: the layout written today, the older layouts the
// reader accepts, and reads that stop early.
#include <gtest/gtest.h>

#include <string>

#include "FleetbankTestUtil.h"
#include "fleetbank/Fleetbank.h"
#include "fleetbank/OneMachine.h"

using fbtest::Crlf;
using fbtest::ReadBytes;
using fbtest::WriteBytes;

namespace {

// Checks the database reader and writer by building file bytes from one model text, loading them
// and comparing the machines, return values and messages that result. Machine puts a name into the
// model text and Replace edits single spots in it, so a test spells out just what differs from the
// current layout. Load stores the bytes in the fixture's temporary folder and reads them into the
// shared db; tests of writing go the other way, from Add through Write to ReadBytes. The model
// text uses plain line feeds, which Crlf adapts where a whole written file is compared.
const char* const kHeader = "<Machines Database Mivo V=\"3.0\">\n";

// A new machine with an empty name, as the writer puts it.
const std::string kDefaultMachine =
    "<MACHINE_DESCRIPTION name=\"\" description=\"\"/>\n"
    "<MECA_CONFIGURATION v=\"2.0\">\n"
    "<datas type=\"1\" max_feed_rate=\"9999\" min_feed_rate=\"10\" output_first_move=\"0\" rapid_feed=\"9999\" "
    "max_spindle=\"99999\" min_spindle=\"10\" tool_chge_time=\"2\" h_mini=\"0\"/>\n"
    "<start_pos X=\"0\" Y=\"0\" Z=\"400\"/>\n"
    "<tl_chge_pos X=\"0\" Y=\"0\" Z=\"400\"/>\n"
    "<tool_file name=\"DEFAULT\"/>\n"
    "<postprocessor name=\"DEFAULT\" options=\"\"/>\n"
    "</MECA_CONFIGURATION>\n"
    "<RS232_CONFIGURATION v=\"3.0\">\n"
    "<port number=\"1\" baudrate=\"4\" parity=\"0\" databits=\"0\" stopbits=\"0\" ctrlflux=\"5\" xoff=\"\\19\", "
    "xon=\"\\17\", Rts_on=\"1\", Dtr_on=\"1\"/>\n"
    "</RS232_CONFIGURATION>\n"
    "<RECEIVE_CONFIGURATION v=\"1.0\">\n"
    "<parameters1 end_reception=\"\" ignored_char=\"2\" endoflines=\"\\13\\10\" ignorelinewith=\"\" "
    "remove_empty_line=\"0\"/>\n"
    "<parameters2 remove_spaces=\"0\" reply_to_start=\"\" send_to_receive=\"\" start_receive_after=\"\" "
    "timeout=\"30\"/>\n"
    "</RECEIVE_CONFIGURATION>\n"
    "<SEND_CONFIGURATION v=\"1.0\">\n"
    "<parameters1 endoflines=\"\\13\\10\" end_by=\"\" ignore_lines_with=\"\" ignore_those_car=\"\" "
    "remove_spaces=\"0\" replace_tab=\"0\"/>\n"
    "<parameters2 start_after=\"\" delay_before_next_line=\"0\" wait_for_xon=\"0\" close_tranfert_by=\"\"/>\n"
    "</SEND_CONFIGURATION>\n"
    "<FILES_CONFIGURATION v=\"1.0\">\n"
    "<parameters1 default_dir=\"\" ext_file=\"iso\"/>\n"
    "</FILES_CONFIGURATION>\n"
    "<FEED_MODULATION v=\"1.0\">\n"
    "<parameters1 f_mini=\"\" f_maxi=\"\" r_mini=\"\" r_maxi=\"\" factor=\"$RC/$RB\"/>\n"
    "</FEED_MODULATION>\n"
    "<AXIS_PROPERTIES v=\"1.0\">\n"
    "</AXIS_PROPERTIES>\n"
    "</MACHINE_DESCRIPTION>\n";

// Changes the first occurrence only. When the text is not found the test is marked failed and the
// input comes back unchanged, so an edit that no longer matches the model text cannot pass
// unnoticed.
std::string Replace(std::string s, const std::string& from, const std::string& to)
{
    const size_t at = s.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    // std::string::replace throws out_of_range for npos; the guard lets the test go on to its own
    // checks.
    if (at != std::string::npos)
        s.replace(at, from.size(), to);
    return s;
}

// A machine of the current layout with a name, the rest as a new machine.
std::string Machine(const std::string& name, const std::string& description = "")
{
    // The name and description pair stands only in the machine's opening line, so the other empty
    // attributes of the model text stay as they are.
    return Replace(kDefaultMachine, "name=\"\" description=\"\"",
                   "name=\"" + name + "\" description=\"" + description + "\"");
}

// Members are destroyed in reverse order: db goes first, while the message recorder and the
// temporary folder still exist.
class MachineDatabase : public ::testing::Test {
protected:
    std::string Path() const { return dir / "machines.mch"; }
    // Reads the file into a fresh database object.
    int Load(const std::string& bytes)
    {
        // Each Load in a test reads into the same db member, over whatever the previous one left.
        // The size checks after a second Load therefore also show that the list is replaced, not
        // extended.
        WriteBytes(Path(), bytes);
        db.SetDataBaseName(Path().c_str());
        return FleetbankTestPeer::Read(db);
    }
    std::vector<std::unique_ptr<COneMachine>>& Machines() { return FleetbankTestPeer::Machines(db); }
    // The index starts at 0 while m_nNumber starts at 1. An index past the end throws from at()
    // instead of reading outside the list.
    COneMachine& M(size_t i) { return *Machines().at(i); }

    fbtest::TempDir dir;
    fbtest::MessageRecorder messages;
    CFleetbank db;
};

TEST_F(MachineDatabase, NewMachineIsWrittenLineForLine)
{
    db.SetDataBaseName(Path().c_str());
    FleetbankTestPeer::Add(db);
    ASSERT_EQ(FleetbankTestPeer::Write(db), 1);
    // Comparing every byte fixes the order of blocks, the odd commas behind max and xoff, and the
    // CR LF line ends. A change to a default value of a new machine shows up here too.
    EXPECT_EQ(ReadBytes(Path()), Crlf(kHeader + kDefaultMachine));
    EXPECT_TRUE(messages.boxes().empty());
}

TEST_F(MachineDatabase, ThreeMachinesRoundTrip)
{
    db.SetDataBaseName(Path().c_str());
    COneMachine& a = FleetbankTestPeer::Add(db);
    a.m_strName = "Fraiseuse 3 axes";
    a.m_strDescription = "atelier B";
    a.m_pMeca->m_nType = 0;
    a.m_pMeca->m_MaxFeed = "2500.9";
    a.m_pMeca->m_strPostProcessor = "C:\\Mivo\\pps\\Ostravel.dll";
    a.m_pMeca->m_strPpOptions = "fanuc.dpp -m -ngc";
    // The leading space and the typed backslash escape must both survive; a reader that trimmed or
    // decoded the value would lose them.
    a.m_pPort->m_strXon = " \\17";

    COneMachine& b = FleetbankTestPeer::Add(db);
    b.m_strName = "Tour";
    b.m_pMeca->m_nType = 2;
    b.m_pMeca->m_HMini = "1";
    b.m_pSend->m_Delay = "12.7";
    b.m_pReceive->m_TimeOut = "-1.5";
    b.m_pFeed->m_Factor = "$rc/$rb";
    b.m_pFiles->m_strDefaultDir = "D:\\nc";

    COneMachine& c = FleetbankTestPeer::Add(db);
    c.m_strName = "5 axes";
    // The two axes differ in each value derived from i: axis 0 has spindle flag 0, sense 2 and
    // name A, axis 1 has flag 1, sense 1 and name C. Swapped or merged axes would fail the checks
    // below.
    for (int i = 0; i < 2; ++i) {
        CExtraAxis& ax = c.m_pAxis->m_Axis[i];
        ax.m_bActive = 1;
        ax.m_bSpindleAxis = i;
        ax.m_nRotationSense = 2 - i;
        ax.m_strName = i == 0 ? "A" : "C";
        ax.m_DirX = "0";
        ax.m_DirY = i == 0 ? "0.7071" : "1";
        ax.m_OrgZ = "-12.5";
        ax.m_LimitMinus = "-90";
        ax.m_LimitPlus = "120";
        ax.m_FreqRapid = "3";
    }
    ASSERT_EQ(FleetbankTestPeer::Write(db), 1);
    const std::string first = ReadBytes(Path());

    // The machine without extra axes writes an empty axis block.
    EXPECT_NE(first.find("<AXIS_PROPERTIES v=\"1.0\">\r\n</AXIS_PROPERTIES>\r\n</MACHINE_DESCRIPTION>\r\n"
                         "<MACHINE_DESCRIPTION name=\"Tour\""),
              std::string::npos);
    // The axis index in the file starts at 0, so axe="1" is the second axis. The values 2 and 6
    // were never set above; they are what a new axis holds.
    EXPECT_NE(first.find("<parameters1 axe=\"1\" axe_broche=\"1\" sens_rotation=\"1\" m_name=\"C\"/>\r\n"
                         "<parameters2 ox=\"0\" oy=\"0\" oz=\"-12.5\"/>\r\n"
                         "<parameters3 dx=\"0\" dy=\"1\" dz=\"0\"/>\r\n"
                         "<parameters4 f_mini=\"2\" fmaxi=\"6\" frapid=\"3\"/>\r\n"
                         "<parameters5 limit_moins=\"-90\" limit_plus=\"120\"/>\r\n"
                         "</AXIS_PROPERTIES>\r\n"),
              std::string::npos);
    // The delay is written as a whole number of milliseconds.
    EXPECT_NE(first.find("delay_before_next_line=\"12\""), std::string::npos);

    CFleetbank other;
    other.SetDataBaseName(Path().c_str());
    ASSERT_EQ(FleetbankTestPeer::Read(other), 1);
    auto& list = FleetbankTestPeer::Machines(other);
    ASSERT_EQ(list.size(), 3u);
    // Numbers are not in the file text; they follow from the order of the machines, 1 to 3.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(list[i]->m_nNumber, i + 1);
    EXPECT_EQ(list[0]->m_strName, "Fraiseuse 3 axes");
    EXPECT_EQ(list[0]->m_strDescription, "atelier B");
    EXPECT_EQ(list[0]->m_pMeca->m_MaxFeed.text, "2500.9");
    EXPECT_DOUBLE_EQ(list[0]->m_pMeca->m_MaxFeed.value, 2500.9);
    EXPECT_EQ(list[0]->m_pMeca->m_strPostProcessor, "C:\\Mivo\\pps\\Ostravel.dll");
    EXPECT_EQ(list[0]->m_pMeca->m_strPpOptions, "fanuc.dpp -m -ngc");
    EXPECT_EQ(list[0]->m_pPort->m_strXon, " \\17");
    EXPECT_EQ(list[1]->m_pMeca->m_nType, 2);
    EXPECT_EQ(list[1]->m_pMeca->m_HMini.text, "1");
    // The writer had already cut 12.7 to 12, so the fraction is gone after reading. The time-out
    // next to it keeps its text -1.5, sign and fraction included.
    EXPECT_EQ(list[1]->m_pSend->m_Delay.text, "12");
    EXPECT_EQ(list[1]->m_pReceive->m_TimeOut.text, "-1.5");
    EXPECT_EQ(list[1]->m_pFiles->m_strDefaultDir, "D:\\nc");
    EXPECT_EQ(list[1]->m_pFeed->m_Factor.text, "$rc/$rb");
    EXPECT_EQ(list[0]->m_pAxis->m_Axis[0].m_bActive, 0);
    EXPECT_EQ(list[0]->m_pAxis->m_Axis[1].m_bActive, 0);
    for (int i = 0; i < 2; ++i) {
        const CExtraAxis& ax = list[2]->m_pAxis->m_Axis[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(ax.m_bActive, 1);
        EXPECT_EQ(ax.m_bSpindleAxis, i);
        EXPECT_EQ(ax.m_nRotationSense, 2 - i);
        EXPECT_EQ(ax.m_strName, i == 0 ? "A" : "C");
        EXPECT_EQ(ax.m_DirY.text, i == 0 ? "0.7071" : "1");
        EXPECT_DOUBLE_EQ(ax.m_OrgZ.value, -12.5);
        EXPECT_EQ(ax.m_LimitMinus.text, "-90");
        EXPECT_EQ(ax.m_FreqRapid.text, "3");
    }
    // Writing what was read gives the same bytes.
    ASSERT_EQ(FleetbankTestPeer::Write(other), 1);
    // Byte equality holds although 12.7 was shortened, because the first file already contained
    // 12.
    EXPECT_EQ(ReadBytes(Path()), first);
}

TEST_F(MachineDatabase, TextsThatWouldBreakALineRoundTrip)
{
    db.SetDataBaseName(Path().c_str());
    COneMachine& m = FleetbankTestPeer::Add(db);
    m.m_strName = "Broche 1/2\"";
    // This value mixes a real CR LF with the typed characters \13. The file must tell the two
    // apart, or the line break would split the line or the typed text would come back as a control
    // character.
    m.m_strDescription = "ligne 1\r\nligne 2 \\13";
    m.m_pSend->m_strEndBy = "%\\13\\10";
    ASSERT_EQ(FleetbankTestPeer::Write(db), 1);
    CFleetbank other;
    other.SetDataBaseName(Path().c_str());
    ASSERT_EQ(FleetbankTestPeer::Read(other), 1);
    ASSERT_EQ(FleetbankTestPeer::Machines(other).size(), 1u);
    const COneMachine& r = *FleetbankTestPeer::Machines(other)[0];
    EXPECT_EQ(r.m_strName, "Broche 1/2\"");
    EXPECT_EQ(r.m_strDescription, "ligne 1\r\nligne 2 \\13");
    // An escape typed by the user stays as typed.
    EXPECT_EQ(r.m_pSend->m_strEndBy, "%\\13\\10");
    // A quote or line break that leaked into the file unescaped could also stop the reader early,
    // which this flag would show.
    EXPECT_TRUE(FleetbankTestPeer::ReadWhole(other));
}

TEST_F(MachineDatabase, LongLinesAreReadWhole)
{
    // The path comes to 3 + 300 + 13 = 316 characters, longer than a 256-byte line buffer would
    // hold.
    const std::string longPath = "C:\\" + std::string(300, 'p') + "\\Ostravel.dll";
    ASSERT_EQ(Load(kHeader + Replace(Machine("M1"), "<postprocessor name=\"DEFAULT\"",
                                     "<postprocessor name=\"" + longPath + "\"") +
                   Machine("M2")),
              1);
    ASSERT_EQ(Machines().size(), 2u);
    EXPECT_EQ(M(0).m_pMeca->m_strPostProcessor.str(), longPath);
    // A reader that cut the long line would meet its remainder as the next line and lose its place
    // before M2.
    EXPECT_EQ(M(1).m_strName, "M2");
    EXPECT_TRUE(FleetbankTestPeer::ReadWhole(db));
}

TEST_F(MachineDatabase, HeaderFormsAndEmptyFiles)
{
    // The brackets, the quotes, the version and the final line end may vary, but the program name
    // must match and no space may come before the header.
    struct Case {
        const char* bytes;
        int result;
    } cases[] = {
        {"<Machines Database Mivo V=\"3.0\">\r\n", 1},
        {"<Machines Database Mivo V=\"3.0\">", 1},
        {"Machines Database Mivo V 2.0\n", 1},
        {"", 0},
        {"<Machines Database Other V=\"3.0\">\n", 0},
        {" <Machines Database Mivo V=\"3.0\">\n", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        // A machine is added before each read so that the empty list afterwards is a result of the
        // read. Even a refused header or an empty file clears the list, unlike a missing file.
        FleetbankTestPeer::Add(db);
        EXPECT_EQ(Load(c.bytes), c.result);
        EXPECT_TRUE(Machines().empty());
    }
}

TEST_F(MachineDatabase, MissingFileLeavesTheListAlone)
{
    FleetbankTestPeer::Add(db).m_strName = "kept";
    db.SetDataBaseName((dir / "none.mch").c_str());
    EXPECT_EQ(FleetbankTestPeer::Read(db), 0);
    // The failed open must leave the list untouched: the machine added before the read is still
    // there, and result 0 alone does not tell this from a refused header.
    ASSERT_EQ(Machines().size(), 1u);
    EXPECT_EQ(M(0).m_strName, "kept");
}

TEST_F(MachineDatabase, OldestLayoutLine)
{
    // Fifteen numbers come first, then three texts, all separated by tabs. The first number serves
    // as the machine's name, while m_nNumber still comes from the position in the file.
    const std::string line = "3\t1\t2000\t100\t0\t5000\t24000\t1000\t0,5\t0\t50\t0\t0\t100\t10\tPP |-e\tT.tls\tMill A\n";
    ASSERT_EQ(Load(std::string("Machines Database Mivo V 1.0\n") + line), 1);
    ASSERT_EQ(Machines().size(), 1u);
    const COneMachine& m = M(0);
    EXPECT_EQ(m.m_nNumber, 1);
    EXPECT_EQ(m.m_strName, "3");
    EXPECT_EQ(m.m_pMeca->m_nType, 1);
    EXPECT_EQ(m.m_pMeca->m_MaxFeed.text, "2000");
    EXPECT_EQ(m.m_pMeca->m_MinFeed.text, "100");
    EXPECT_EQ(m.m_pMeca->m_bOutputFirstMove, 0);
    EXPECT_EQ(m.m_pMeca->m_RapidFeed.text, "5000");
    EXPECT_EQ(m.m_pMeca->m_MaxSpindle.text, "24000");
    EXPECT_EQ(m.m_pMeca->m_MinSpindle.text, "1000");
    // Positions and the tool change time are parsed and written out again with six decimals, so
    // 0,5 becomes 0.500000. Feeds and spindle speeds keep their text, as 2000 shows.
    EXPECT_EQ(m.m_pMeca->m_StartX.text, "0.500000");
    EXPECT_DOUBLE_EQ(m.m_pMeca->m_StartX.value, 0.5);
    EXPECT_EQ(m.m_pMeca->m_StartZ.text, "50.000000");
    EXPECT_EQ(m.m_pMeca->m_TlChgeZ.text, "100.000000");
    EXPECT_EQ(m.m_pMeca->m_ToolChangeTime.text, "10.000000");
    // The line has no column for the minimum height, so it is 0.
    EXPECT_EQ(m.m_pMeca->m_HMini.text, "0");
    // The postprocessor column is split at the bar: "PP |-e" gives the name PP, without the space
    // before the bar, and the option -e.
    EXPECT_EQ(m.m_pMeca->m_strPostProcessor, "PP");
    EXPECT_EQ(m.m_pMeca->m_strPpOptions, "-e");
    EXPECT_EQ(m.m_pMeca->m_strToolFile, "T.tls");
    EXPECT_EQ(m.m_strDescription, "Mill A");
}

TEST_F(MachineDatabase, OldestLayoutTexts)
{
    // Only tabs separate the texts, so commas in a path or a description stay in place. The third
    // text takes the rest of the line, further tabs included, which is why "x\ty" is one
    // description. Missing texts become empty, and a bar in first place gives options without a
    // postprocessor.
    struct Case {
        const char* texts;  // behind the 15th tab; null: fewer than 15 tabs
        const char* pp;
        const char* options;
        const char* tools;
        const char* description;
    } cases[] = {
        {"PP\tT.tls\tMill, big", "PP", "", "T.tls", "Mill, big"},
        {"C:\\pp,1.dll\tC:\\t,1.tls\tx\ty", "C:\\pp,1.dll", "", "C:\\t,1.tls", "x\ty"},
        {"PP", "PP", "", "", ""},
        {"|-m\tT", "", "-m", "T", ""},
        {nullptr, "", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.texts ? c.texts : "(no texts)");
        // Without texts the numbers are separated by spaces, so the line has no tab at all; the
        // numbers must still be read. In both forms the fourteenth number, 6, is the Z of the tool
        // change position.
        const std::string numbers = c.texts ? "7\t0\t1\t2\t0\t3\t4\t5\t1\t2\t3\t4\t5\t6\t7\t"
                                            : "7 0 1 2 0 3 4 5 1 2 3 4 5 6 7";
        ASSERT_EQ(Load(std::string(kHeader) + numbers + (c.texts ? c.texts : "") + "\n"), 1);
        ASSERT_EQ(Machines().size(), 1u);
        EXPECT_EQ(M(0).m_strName, "7");
        EXPECT_EQ(M(0).m_pMeca->m_TlChgeZ.text, "6.000000");
        EXPECT_EQ(M(0).m_pMeca->m_strPostProcessor, c.pp);
        EXPECT_EQ(M(0).m_pMeca->m_strPpOptions, c.options);
        EXPECT_EQ(M(0).m_pMeca->m_strToolFile, c.tools);
        EXPECT_EQ(M(0).m_strDescription, c.description);
    }
}

TEST_F(MachineDatabase, SerialPortBlockVersions)
{
    // The oldest block: its lines are not read.
    ASSERT_EQ(Load(kHeader + Replace(Replace(Machine("M"), "<RS232_CONFIGURATION v=\"3.0\">",
                                             "<RS232_CONFIGURATION v=\"1.0\">"),
                                     "ctrlflux=\"5\" xoff=\"\\19\", xon=\"\\17\", Rts_on=\"1\", Dtr_on=\"1\"",
                                     "ctrlflux=\"2\" xoff=\"a\", xon=\"b\", Rts_on=\"0\", Dtr_on=\"0\"") +
                   Machine("N")),
              1);
    // Finding N as well shows that the reader passes over the old block's lines and picks up again
    // at the right place.
    ASSERT_EQ(Machines().size(), 2u);
    const CPortPage& p = *M(0).m_pPort;
    // The port is 0 although the skipped line says 1, and flow control stays 5 although that line
    // says 2.
    EXPECT_EQ(p.m_nPort, 0);
    EXPECT_EQ(p.m_nBaudRate, 4);
    EXPECT_EQ(p.m_nFlowControl, 5);
    EXPECT_EQ(p.m_strXoff, "\\19");
    EXPECT_EQ(p.m_strXon, "\\17");
    EXPECT_EQ(p.m_bRts, 1);
    EXPECT_EQ(p.m_bDtr, 1);

    // Version 2: the port line is read, RTS and DTR are 1.
    ASSERT_EQ(Load(kHeader + Replace(Replace(Machine("M"), "<RS232_CONFIGURATION v=\"3.0\">",
                                             "<RS232_CONFIGURATION v=\"2.0\">"),
                                     "<port number=\"1\" baudrate=\"4\" parity=\"0\" databits=\"0\" stopbits=\"0\" "
                                     "ctrlflux=\"5\" xoff=\"\\19\", xon=\"\\17\", Rts_on=\"1\", Dtr_on=\"1\"",
                                     "<port number=\"3\" baudrate=\"5\" parity=\"2\" databits=\"1\" stopbits=\"1\" "
                                     "ctrlflux=\"1\" xoff=\"\\21\", xon=\"\\22\"")),
              1);
    ASSERT_EQ(Machines().size(), 1u);
    // The page is fetched again after the second Load, since p refers to the list read before it.
    const CPortPage& q = *M(0).m_pPort;
    EXPECT_EQ(q.m_nPort, 3);
    EXPECT_EQ(q.m_nBaudRate, 5);
    EXPECT_EQ(q.m_nParity, 2);
    EXPECT_EQ(q.m_nDataBits, 1);
    EXPECT_EQ(q.m_nStopBits, 1);
    EXPECT_EQ(q.m_nFlowControl, 1);
    EXPECT_EQ(q.m_strXoff, "\\21");
    EXPECT_EQ(q.m_strXon, "\\22");
    EXPECT_EQ(q.m_bRts, 1);
    EXPECT_EQ(q.m_bDtr, 1);

    // Version 3 with flags 0, and port numbers outside 0..255.
    for (const char* number : {"300", "-1", "0"}) {
        // 300 and -1 fall outside the range and give port 1, while 0 is inside it and is kept.
        SCOPED_TRACE(number);
        ASSERT_EQ(Load(kHeader + Replace(Replace(Machine("M"), "number=\"1\"", std::string("number=\"") + number + "\""),
                                         "Rts_on=\"1\", Dtr_on=\"1\"", "Rts_on=\"0\", Dtr_on=\"2\"")),
                  1);
        ASSERT_EQ(Machines().size(), 1u);
        EXPECT_EQ(M(0).m_pPort->m_nPort, std::string(number) == "0" ? 0 : 1);
        EXPECT_EQ(M(0).m_pPort->m_bRts, 0);
        // A flag is stored as the number read: 2 stays 2 and is not turned into 1.
        EXPECT_EQ(M(0).m_pPort->m_bDtr, 2);
    }
}

TEST_F(MachineDatabase, OlderBlocks)
{
    // Mechanics version 1: no minimum height; a communication block of the
    // oldest programs is skipped with its 8 lines.
    std::string m = Replace(Replace(Machine("M"), "<MECA_CONFIGURATION v=\"2.0\">", "<MECA_CONFIGURATION v=\"1.0\">"),
                            "h_mini=\"0\"", "h_mini=\"55\"");
    // The inserted block is its opening line plus eight lines. Skipping one too many would swallow
    // the serial port's opening line, and one too few would leave the 8 to be taken for a block
    // line.
    m = Replace(m, "<RS232_CONFIGURATION", "<COMMUNICATION_CONFIGURATION v=\"1.0\">\n1\n2\n3\n4\n5\n6\n7\n8\n<RS232_CONFIGURATION");
    // The header says 2.0 while the blocks carry their own versions, so the reader must go by the
    // version in each block's opening line.
    ASSERT_EQ(Load("Machines Database Mivo V 2.0\n" + m + Machine("N")), 1);
    ASSERT_EQ(Machines().size(), 2u);
    // The 55 in the file is ignored because a version 1 block does not carry this value.
    EXPECT_EQ(M(0).m_pMeca->m_HMini.text, "0");
    EXPECT_EQ(M(0).m_pMeca->m_MaxFeed.text, "9999");
    EXPECT_EQ(M(1).m_strName, "N");
    EXPECT_TRUE(FleetbankTestPeer::ReadWhole(db));
}

TEST_F(MachineDatabase, FormulaTextsAreStoredAndEvaluated)
{
    ASSERT_EQ(Load(kHeader + Replace(Machine("M"), "<start_pos X=\"0\" Y=\"0\" Z=\"400\"/>",
                                     "<start_pos X=\"2*PI\" Y=\"1,5\" Z=\"abc\"/>")),
              1);
    ASSERT_EQ(Machines().size(), 1u);
    const CMecaPage& meca = *M(0).m_pMeca;
    // The formula stays as typed next to its computed value, 6.283185307. Unlike in the oldest
    // layout, a decimal comma is kept in the text, so 1,5 has the value 1.5 but is not rewritten.
    EXPECT_EQ(meca.m_StartX.text, "2*PI");
    EXPECT_NEAR(meca.m_StartX.value, 6.283185307, 1e-9);
    EXPECT_EQ(meca.m_StartY.text, "1,5");
    EXPECT_DOUBLE_EQ(meca.m_StartY.value, 1.5);
    // Only the text is checked for an entry that is no formula; the test sets no rule for its
    // value.
    EXPECT_EQ(meca.m_StartZ.text, "abc");
}

// A read that stops early keeps what came before, and the database is then
// not saved over the file: the machines behind the line would be lost.
TEST_F(MachineDatabase, ReadStoppedEarlyIsNotSavedOver)
{
    struct Case {
        const char* what;
        std::string bytes;
        size_t machines;
        int line;
    } cases[] = {
        {"mechanics block without its tool file line",
         kHeader + Machine("A") + Replace(Machine("B"), "<tool_file name=\"DEFAULT\"/>\n", "") + Machine("C"), 2,
         1 + 28 + 8},
        {"unknown line inside a block", kHeader + Replace(Machine("A"), "<tool_file", "<tool_fiel") + Machine("B"), 1,
         7},
        {"axis of index 2",
         kHeader + Replace(Machine("A"), "<AXIS_PROPERTIES v=\"1.0\">\n",
                           "<AXIS_PROPERTIES v=\"1.0\">\n<parameters1 axe=\"2\" axe_broche=\"0\" sens_rotation=\"0\" "
                           "m_name=\"B\"/>\n") +
             Machine("B"),
         1, 28},
        {"block before any machine", kHeader + std::string("<FILES_CONFIGURATION v=\"1.0\">\n") + Machine("A"), 0, 2},
        {"line that is no machine", kHeader + Machine("A") + "garbage\n" + Machine("B"), 1, 30},
        {"header of another program", "Not a machine database\n" + Machine("A"), 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Taken before Load, so the check below counts the messages of the read and the refused
        // write together: exactly one.
        const size_t before = messages.boxes().size();
        const int result = Load(c.bytes);
        // Only a stop in the header line gives 0. A later stop still returns 1 with the machines
        // read so far, so callers must ask ReadWhole to learn that the list is incomplete.
        EXPECT_EQ(result, c.line == 1 ? 0 : 1);
        EXPECT_EQ(Machines().size(), c.machines);
        EXPECT_FALSE(FleetbankTestPeer::ReadWhole(db));
        EXPECT_EQ(FleetbankTestPeer::StopLine(db), c.line);
        EXPECT_EQ(FleetbankTestPeer::Write(db), 0);
        // The refused write must not have opened the file for writing, as that alone could empty
        // it.
        EXPECT_EQ(ReadBytes(Path()), c.bytes);
        ASSERT_EQ(messages.boxes().size(), before + 1);
        const CString& text = messages.boxes().back().text;
        EXPECT_NE(text.Find(("ligne " + std::to_string(c.line) + " ").c_str()), -1) << text.GetString();
        EXPECT_NE(text.Find(Path().c_str()), -1) << text.GetString();
    }
    // Once the file reads whole again, it is saved.
    ASSERT_EQ(Load(kHeader + Machine("A")), 1);
    // A complete read clears the mark left by the stopped ones, on the same db object.
    EXPECT_TRUE(FleetbankTestPeer::ReadWhole(db));
    EXPECT_EQ(FleetbankTestPeer::Write(db), 1);
}

TEST_F(MachineDatabase, FileEndingInsideABlockKeepsWhatWasRead)
{
    std::string m = Machine("A");
    // The file now ends in the mechanics block, right after the start position line.
    m = m.substr(0, m.find("<tl_chge_pos"));
    ASSERT_EQ(Load(kHeader + Machine("Z") + m), 1);
    ASSERT_EQ(Machines().size(), 2u);
    EXPECT_EQ(M(1).m_strName, "A");
    // Running out of file counts as a whole read, since no machines remain behind the end that a
    // save could lose. Saving therefore stays allowed, unlike after a line the reader cannot
    // place.
    EXPECT_TRUE(FleetbankTestPeer::ReadWhole(db));
}

TEST_F(MachineDatabase, BlankLinesBetweenMachinesAreSkipped)
{
    // One line is empty and the other holds two spaces; both are passed over, and neither uses up
    // a machine number.
    ASSERT_EQ(Load(kHeader + Machine("A") + "\n  \n" + Machine("B")), 1);
    ASSERT_EQ(Machines().size(), 2u);
    EXPECT_EQ(M(1).m_nNumber, 2);
    EXPECT_TRUE(FleetbankTestPeer::ReadWhole(db));
}

TEST_F(MachineDatabase, WriterFailsWhenTheFileCannotBeCreated)
{
    db.SetDataBaseName((dir / "missing/folder/machines.mch").c_str());
    FleetbankTestPeer::Add(db);
    // The writer does not create missing folders. It reports this failure by its result alone,
    // whereas refusing to save after a stopped read also shows a message.
    EXPECT_EQ(FleetbankTestPeer::Write(db), 0);
    EXPECT_TRUE(messages.boxes().empty());
}

} // namespace
