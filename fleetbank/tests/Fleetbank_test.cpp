// The exported interface: activating a machine, copying its settings out,
// listing the machines, and the feed limits of the records.
#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "FleetbankTestUtil.h"
#include "fleetbank/Fleetbank.h"
#include "fleetbank/OneMachine.h"

using fbtest::ReadBytes;

namespace {

// Writes a database with two machines, "Centre" and "Tour", to a scratch folder before each test,
// and the tests then read that file through separate CFleetbank objects. What they compare has
// therefore gone through the writer, the reader and the conversion into the property structs.
// Records hold most settings as text, while the structs hold numbers and decoded characters, so
// many values are picked to make that conversion visible.
class FleetbankInterface : public ::testing::Test {
protected:
    void SetUp() override
    {
        db.SetDataBaseName(Path().c_str());
        COneMachine& a = FleetbankTestPeer::Add(db);
        a.m_strName = "Centre";
        a.m_strDescription = "Centre 4 axes";
        // The fraction is there to be cut off: 2500.9 comes out as 2500, as -1.5 and 12.7 below
        // come out as -1 and 12.
        a.m_pMeca->m_MaxFeed = "2500.9";
        a.m_pMeca->m_MinFeed = "10";
        a.m_pMeca->m_StartZ = "150.25";
        a.m_pMeca->m_TlChgeX = "-20";
        a.m_pMeca->m_strToolFile = "C:\\outils\\fraises.tls";
        // Lower case on purpose, since the formula is expected back in capitals.
        a.m_pFeed->m_Factor = "$rc/$rb";
        a.m_pFeed->m_FeedMin = "50%";
        a.m_pReceive->m_TimeOut = "-1.5";
        a.m_pReceive->m_strStartReceiveAfter = "%\\13\\10";
        // The doubled backslashes make this the literal text \13\10, not the two control
        // characters. Records and file hold the escaped form, and decoding shows up in the
        // copied-out properties.
        a.m_pSend->m_strEndOfLine = "\\13\\10";
        a.m_pSend->m_Delay = "12.7";
        a.m_pSend->m_strCloseTransferBy = "\\4";
        a.m_pPort->m_strXon = " \\17";
        a.m_pPort->m_strXoff = "\\147";
        a.m_pPort->m_nPort = 3;
        a.m_pFiles->m_strDefaultDir = "D:\\nc";
        a.m_pAxis->m_Axis[0].m_bActive = 1;
        a.m_pAxis->m_Axis[0].m_bSpindleAxis = 1;
        a.m_pAxis->m_Axis[0].m_strName = "A";
        // The direction (0, 1) differs from the (1, 0) of an axis left alone, so swapped or
        // ignored values would be noticed.
        a.m_pAxis->m_Axis[0].m_DirY = "1";
        a.m_pAxis->m_Axis[0].m_DirX = "0";
        COneMachine& b = FleetbankTestPeer::Add(db);
        b.m_strName = "Tour";
        b.m_strDescription = "Tour 2 axes";
        b.m_pMeca->m_nType = 2;
        // A fatal failure here keeps the test body from running against a missing or partial file.
        ASSERT_EQ(FleetbankTestPeer::Write(db), 1);
    }
    std::string Path() const { return dir / "machines.mch"; }

    // Declared first and so destroyed last: the folder outlives the other members. The recorder is
    // in place before SetUp runs, so it also catches boxes raised while writing.
    fbtest::TempDir dir;
    fbtest::MessageRecorder messages;
    CFleetbank db;
};

TEST_F(FleetbankInterface, ActivatingAMachineCopiesItOut)
{
    // A new object, not the fixture's db, so that nothing can come from the machines still in
    // memory.
    CFleetbank fb;
    fb.SetDataBaseName(Path().c_str());
    fb.ActiveMachine(1);
    EXPECT_TRUE(messages.boxes().empty());

    MachineProperties mp;
    fb.GetCurMachineProperties(&mp);
    EXPECT_EQ(mp.number, 1);
    EXPECT_EQ(mp.name, "Centre");
    EXPECT_EQ(mp.description, "Centre 4 axes");

    MachMecaProperties meca;
    fb.GetCurMecaProperties(&meca);
    EXPECT_EQ(meca.max_feed_rate, 2500);
    EXPECT_EQ(meca.min_feed_rate, 10);
    // SetUp never sets this or the next two values, so they show the defaults of an ordinary
    // record.
    EXPECT_EQ(meca.rapid_feed, 9999);
    EXPECT_EQ(meca.max_spindle, 99999);
    EXPECT_EQ(meca.tool_chge_time, 2);
    EXPECT_DOUBLE_EQ(meca.start_Z, 150.25);
    EXPECT_DOUBLE_EQ(meca.tl_chge_X, -20.0);
    // An ordinary record defaults to 400 here, whereas the fallback for a missing machine gives
    // 1000. The two sets of defaults are distinct.
    EXPECT_DOUBLE_EQ(meca.tl_chge_Z, 400.0);
    EXPECT_EQ(meca.tool_file, "C:\\outils\\fraises.tls");
    EXPECT_EQ(meca.postprocessor, "DEFAULT");
    EXPECT_EQ(meca.type, 1);

    MachFeedProperties feed;
    fb.GetCurFeedProperties(&feed);
    EXPECT_EQ(feed.factor.text, "$RC/$RB");
    EXPECT_EQ(feed.f_mini.text, "50%");
    EXPECT_DOUBLE_EQ(feed.f_mini.value, 50.0);

    MachReceiveProperties rec;
    fb.GetCurReceiveProperties(&rec);
    // Conversion cuts toward zero; rounding down would give -2.
    EXPECT_EQ(rec.timeout, -1);
    EXPECT_EQ(rec.start_receive_after, "%\r\n");
    EXPECT_EQ(rec.endoflines, "\r\n");
    EXPECT_EQ(rec.ignored_char, 2);

    MachSendProperties send;
    fb.GetCurSendProperties(&send);
    EXPECT_EQ(send.endoflines.str(), std::string("\r\n"));
    EXPECT_EQ(send.close_tranfert_by.str(), std::string("\x04"));
    EXPECT_EQ(send.delay_before_next_line, 12);

    MachPortsProperties port;
    fb.GetCurPortProperties(&port);
    EXPECT_EQ(port.number, 3);
    // The stored text was " \17", and the code is 17 rather than that of the leading blank. For
    // XOFF below, byte 147 gives 147 - 256 = -109.
    EXPECT_EQ(port.xon, 17);
    // A character above 127 comes sign-extended from its byte.
    EXPECT_EQ(port.xoff, static_cast<int>(static_cast<signed char>(147)));
    EXPECT_EQ(port.ctrlflux, 5);
    EXPECT_EQ(port.Rts_on, 1);
    // The record keeps the XON text without its leading blank.
    EXPECT_EQ(FleetbankTestPeer::Current(fb).m_pPort->m_strXon, "\\17");

    MachFilesProperties files;
    fb.GetCurFilesProperties(&files);
    EXPECT_EQ(files.default_dir, "D:\\nc");
    EXPECT_EQ(files.ext_file, "iso");

    MachAxisProperties axes;
    fb.GetCurAxisProperties(&axes);
    EXPECT_EQ(axes.axe[0], 1);
    EXPECT_EQ(axes.axe[1], 0);
    EXPECT_EQ(axes.axe_broche[0], 1);
    EXPECT_EQ(axes.m_name[0], "A");
    // Axis 0 returns the direction written in SetUp, and axis 1 the defaults.
    EXPECT_DOUBLE_EQ(axes.dx[0], 0.0);
    EXPECT_DOUBLE_EQ(axes.dy[0], 1.0);
    EXPECT_DOUBLE_EQ(axes.dx[1], 1.0);
    EXPECT_DOUBLE_EQ(axes.limit_moins[1], -360.0);
    EXPECT_DOUBLE_EQ(axes.fmaxi[1], 6.0);

    // Switching machines on the same object must replace the earlier values, and the same structs
    // are filled again to show it.
    fb.ActiveMachine(2);
    fb.GetCurMachineProperties(&mp);
    EXPECT_EQ(mp.number, 2);
    EXPECT_EQ(mp.name, "Tour");
    fb.GetCurMecaProperties(&meca);
    EXPECT_EQ(meca.type, 2);
}

// Asks for number 3 when the file has two machines, for number 0, and for a machine from a file
// that does not exist. All three must end in the same message and the same partial reset of the
// current record.
TEST_F(FleetbankInterface, ActivatingAMissingMachineGivesTheBuiltInDefaults)
{
    struct Case {
        const char* what;
        int number;
        bool missingFile;
    } cases[] = {{"beyond the file", 3, false}, {"zero", 0, false}, {"missing file", 1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CFleetbank fb;
        fb.SetDataBaseName(c.missingFile ? (dir / "none.mch").c_str() : Path().c_str());
        fb.ActiveMachine(1);  // machine 1 or, without a file, the defaults
        COneMachine& cur = FleetbankTestPeer::Current(fb);
        // Marks the current record to see what the fallback touches: the name and port number must
        // survive, while both flags of axis 1 must be cleared.
        cur.m_strName = "Ancienne";
        cur.m_pPort->m_nPort = 7;
        cur.m_pAxis->m_Axis[1].m_bActive = 1;
        cur.m_pAxis->m_Axis[1].m_bSpindleAxis = 1;
        // Counted only now, because in the missing-file case the first activation can already have
        // raised a box of its own.
        const size_t before = messages.boxes().size();
        // Both the message and the value checked afterwards stay at 1, even when 3 or 0 is asked
        // for.
        fb.m_nActiveMachine = 1;
        fb.ActiveMachine(c.number);

        ASSERT_EQ(messages.boxes().size(), before + 1);
        // The degree sign is the single byte B0, so the comparison depends on the encoding. The
        // blank after it also ends the hex escape.
        EXPECT_EQ(messages.boxes().back().text.str(),
                  "Erreur: Pas de machine N\xB0 1: Utilisation des parametres internes par defaut...");
        EXPECT_EQ(messages.boxes().back().type & MB_ICONMASK, 0u);
        EXPECT_EQ(fb.m_nActiveMachine, 1);

        MachineProperties mp;
        fb.GetCurMachineProperties(&mp);
        EXPECT_EQ(mp.name, "Ancienne");
        EXPECT_EQ(mp.description, "");
        MachMecaProperties meca;
        fb.GetCurMecaProperties(&meca);
        EXPECT_EQ(meca.postprocessor, "DEFAULT");
        EXPECT_EQ(meca.tool_file, "DEFAULT");
        EXPECT_DOUBLE_EQ(meca.start_Z, 1000.0);
        EXPECT_DOUBLE_EQ(meca.tl_chge_Z, 1000.0);
        EXPECT_DOUBLE_EQ(meca.start_X, 0.0);
        EXPECT_DOUBLE_EQ(meca.h_mini, 0.0);
        // A limit of 0 counts as no limit in MachMeca_LimitFeed and MachMeca_LimitSpindle, so
        // these zeros do not hold the machine at a standstill.
        for (int v : {meca.max_feed_rate, meca.min_feed_rate, meca.rapid_feed, meca.max_spindle, meca.min_spindle,
                      meca.tool_chge_time, meca.output_first_move})
            EXPECT_EQ(v, 0);
        MachAxisProperties axes;
        fb.GetCurAxisProperties(&axes);
        EXPECT_EQ(axes.axe[1], 0);
        EXPECT_EQ(axes.axe_broche[1], 0);
        // Other settings keep what the record held.
        MachPortsProperties port;
        fb.GetCurPortProperties(&port);
        EXPECT_EQ(port.number, 7);
    }
}

TEST_F(FleetbankInterface, MachineNamesAndDescriptions)
{
    CFleetbank fb;
    fb.SetDataBaseName(Path().c_str());
    // One slot more than there are machines: the third "x" must still be there afterwards.
    CString names[3] = {"x", "x", "x"}, descriptions[3] = {"x", "x", "x"};
    EXPECT_EQ(fb.GetMachinesNamesAndDescriptions(names, descriptions), 2);
    EXPECT_EQ(names[0], "Centre");
    EXPECT_EQ(names[1], "Tour");
    EXPECT_EQ(descriptions[1], "Tour 2 axes");
    EXPECT_EQ(names[2], "x");

    // Never more than the caller's arrays hold.
    CString one[1], oneDesc[1];
    // The result is the number of entries filled, 1, and not the 2 machines in the file.
    EXPECT_EQ(fb.GetMachinesNamesAndDescriptions(one, oneDesc, 1), 1);
    EXPECT_EQ(one[0], "Centre");

    CFleetbank missing;
    missing.SetDataBaseName((dir / "none.mch").c_str());
    CString n[1] = {"untouched"}, d[1] = {"untouched"};
    EXPECT_EQ(missing.GetMachinesNamesAndDescriptions(n, d), 0);
    EXPECT_EQ(n[0], "untouched");
    EXPECT_EQ(d[0], "untouched");
}

// A backslash followed by decimal digits becomes the character with that number, and a backslash
// without digits stays. All digits of a run belong to the number, leading zeros included: \00013
// is 13, a carriage return, not a zero byte followed by "013". With two backslashes before 65, the
// first stays and the second forms the "A".
TEST(FleetbankEscapes, ReplaceBackslashesByASCII)
{
    struct Case {
        std::string in;
        // A std::string with an explicit length can hold the zero byte expected for \0end; built
        // from a plain literal it would end before the first character.
        std::string out;
    } cases[] = {
        {"\\13\\10", "\r\n"},
        {"\\19", "\x13"},
        {"\\17", "\x11"},
        {"\\300", ","},  // 300 modulo 256 = 44
        {"a\\b", "a\\b"},
        {"%\\13\\10", "%\r\n"},
        {"\\", "\\"},
        {"x\\\\65", "x\\A"},
        {"\\92\\65", "\\A"},
        {"\\0end", std::string("\0end", 4)},
        {"\\00013", "\r"},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(FleetbankTestPeer::Decode(CString(c.in)).str(), c.out);
    }
}

// A machine without feed or spindle limits (0) must not turn feeds into 0,
// which post-processors write as rapid moves.
TEST(MachineLimits, ZeroLimitsMeanNoLimit)
{
    MachMecaProperties none;  // as the built-in defaults: every limit 0
    MachMecaProperties set;
    set.min_feed_rate = 100;
    set.max_feed_rate = 2000;
    set.min_spindle = 500;
    set.max_spindle = 24000;
    // The minimum stays 0, which shows that each limit is switched off on its own: 5 passes
    // unchanged while 4000 is cut to 3000.
    MachMecaProperties onlyMax;
    onlyMax.max_feed_rate = 3000;
    struct Case {
        const MachMecaProperties* meca;
        double feed;
        double limited;
    } feeds[] = {
        {&none, 1500.0, 1500.0}, {&none, 0.0, 0.0},     {&set, 2500.0, 2000.0}, {&set, 50.0, 100.0},
        {&set, 0.0, 0.0},        {&set, 0.0004, 0.0004}, {&set, 750.0, 750.0},  {&onlyMax, 5.0, 5.0},
        {&onlyMax, 4000.0, 3000.0},
    };
    // With limits 100 to 2000, a feed of 2500 drops to 2000 and 50 rises to 100. Feeds of 0 and
    // 0.0004 pass unchanged, so a feed that is practically zero is not lifted to the minimum.
    for (const Case& c : feeds)
        EXPECT_DOUBLE_EQ(MachMeca_LimitFeed(*c.meca, c.feed), c.limited) << c.feed;
    EXPECT_DOUBLE_EQ(MachMeca_LimitSpindle(none, 12000.0), 12000.0);
    EXPECT_DOUBLE_EQ(MachMeca_LimitSpindle(set, 30000.0), 24000.0);
    EXPECT_DOUBLE_EQ(MachMeca_LimitSpindle(set, 100.0), 500.0);
    EXPECT_DOUBLE_EQ(MachMeca_LimitSpindle(set, 0.0), 0.0);
    // A negative speed is passed through, not raised to the minimum of 500.
    EXPECT_DOUBLE_EQ(MachMeca_LimitSpindle(set, -100.0), -100.0);
}

// Takes the limits from a real failed activation instead of a default-built struct, so a change to
// the fallback values that began to restrict feeds or speeds would fail here.
TEST(MachineLimits, DefaultsOfAMissingMachineLeaveFeedsAlone)
{
    fbtest::TempDir dir;
    // Receives the box that the failed activation raises and answers it, so the test does not
    // depend on the handler installed before.
    fbtest::MessageRecorder messages;
    CFleetbank fb;
    fb.SetDataBaseName((dir / "none.mch").c_str());
    fb.ActiveMachine(1);
    MachMecaProperties meca;
    fb.GetCurMecaProperties(&meca);
    EXPECT_DOUBLE_EQ(MachMeca_LimitFeed(meca, 800.0), 800.0);
    EXPECT_DOUBLE_EQ(MachMeca_LimitSpindle(meca, 3000.0), 3000.0);
}

} // namespace
