// The ISO post-processor's configuration file: the defaults as written, reading back, the
// positional layout's edge cases, and damaged files.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "PpsScratchTest.h"
#include "base/msgbox.h"
#include "NexolinConfig.h"

namespace {

using NexolinConfigTest = PpsScratchTest;

// The exact bytes that SaveText gives for an untouched configuration, CRLF line ends included. The
// bytes 01 and 02 inside End_File stand for the CR and LF of its value, so that each entry stays
// on one line. Later tests cut this text at "<D word" and "<Divers>", so both markers must stay
// findable.
const char* const kDefaults =
    "Partno = \"\"\r\n"
    "Comments = \"0\"\r\n"
    "Start_Prog = \"\"\r\n"
    "End_Prog = \"\"\r\n"
    "Char_End_Block = \"\"\r\n"
    "Char_Word_Separator = \" \"\r\n"
    "Numerotation = \"1\"\r\n"
    "Inc_Num = \"1\"\r\n"
    "Arc_Format = \"1\"\r\n"
    "Sp_Management_Type = \"1\"\r\n"
    "Editor = \"\"\r\n"
    "Num SProg = \"1\"\r\n"
    "End_File = \"#%\x01\x02\"\r\n"
    "<GSimple code=\"81\", char=\"QZ\", enable=\"1\"></GSimple>\r\n"
    "<GDeep code=\"83\", char=\"/\", enable=\"1\"></GDeep>\r\n"
    "<GBrkchp code=\"81\", char=\"R\", enable=\"1\"></GBrkchp>\r\n"
    "<GReam code=\"89\", enable=\"1\"></GReam>\r\n"
    "<GBore code=\"86\", enable=\"1\"></GBore>\r\n"
    "<GThread code=\"84\", enable=\"1\"></GThread>\r\n"
    "<D word=\"D\", format=\"4.3\", decim_forced=\"0\"></D>\r\n"
    "<F word=\"F\", format=\"4\", decim_forced=\"0\"></F>\r\n"
    "<G word=\"G\", format=\"2\", decim_forced=\"0\"></G>\r\n"
    "<H word=\"H\", format=\"2\", decim_forced=\"0\"></H>\r\n"
    "<I word=\"I\", format=\"4.3\", decim_forced=\"0\"></I>\r\n"
    "<J word=\"J\", format=\"4.3\", decim_forced=\"0\"></J>\r\n"
    "<M word=\"M\", format=\"2\", decim_forced=\"0\"></M>\r\n"
    "<N word=\"N\", format=\"4\", decim_forced=\"0\"></N>\r\n"
    "<O word=\"O\", format=\"4\", decim_forced=\"0\"></O>\r\n"
    "<P word=\"/\", format=\"4\", decim_forced=\"0\"></P>\r\n"
    "<Q word=\"QZ\", format=\"4.3\", decim_forced=\"0\"></Q>\r\n"
    "<R word=\"R\", format=\"4.3\", decim_forced=\"0\"></R>\r\n"
    "<S word=\"S\", format=\"4\", decim_forced=\"0\"></S>\r\n"
    "<T word=\"T\", format=\"2\", decim_forced=\"0\"></T>\r\n"
    "<X word=\"X\", format=\"4.3\", decim_forced=\"0\"></X>\r\n"
    "<Y word=\"Y\", format=\"4.3\", decim_forced=\"0\"></Y>\r\n"
    "<Z word=\"Z\", format=\"4.3\", decim_forced=\"0\"></Z>\r\n"
    "Arc_Z_Allowed = \"1\"\r\n"
    "<Divers>\r\n"
    "<Revision=\"1.0\"/>\r\n"
    "<Toll_Splines=\"0.010000\"/>\r\n"
    "<Defaut_Origin=\"\"/>\r\n"
    "<Output_Face_Change=\"0\"/>\r\n"
    "</Divers>\r\n";

// The same text is checked twice, once from memory and once through a file on disk, so a
// difference in the second check alone points to the writing and not to the formatting.
TEST_F(NexolinConfigTest, TheDefaultsAreWrittenAsTheFileLaysThemOutInAnyLocale)
{
    const CNexolinConfig defaults;
    EXPECT_EQ(defaults.SaveText(), kDefaults);
    const std::string path = dir + "/defaults.dpp";
    ASSERT_TRUE(defaults.SaveFile(path.c_str()));
    EXPECT_EQ(Read(path), kDefaults);
    // A locale with a decimal comma changes nothing.
    if (setlocale(LC_ALL, "fr_FR.UTF-8") || setlocale(LC_ALL, "fr_FR.utf8")) {
        // EXPECT and not ASSERT, so that a mismatch still reaches the reset below. Toll_Splines is
        // the entry at stake: it must stay 0.010000 and not become 0,010000. On a machine with
        // neither spelling of the French locale this check is skipped.
        EXPECT_EQ(defaults.SaveText(), kDefaults);
        // The locale belongs to the whole process, so leaving it French would carry over into the
        // tests that run afterwards.
        setlocale(LC_ALL, "C");
    }
}

// Fields are set away from their defaults, saved, loaded into a second object and compared through
// SaveText, which covers each field that the file carries.
TEST_F(NexolinConfigTest, ReadingBackGivesTheSameRecordButEndFileLosesItsLastLineBreak)
{
    CNexolinConfig written;
    written.partno = "P1";
    written.startProg = "%\r\n#(PROGRAMME)";
    written.cycles[1].code = 73;
    written.cycles[4].enable = 0;
    written.words[CNexolinConfig::LetterIndex('X')] = "X";
    written.formats[CNexolinConfig::LetterIndex('X')] = "+4.3";
    written.decimForced[CNexolinConfig::LetterIndex('F')] = 1;
    written.tollSplines = 0.05;
    written.outputFaceChange = 1;
    const std::string path = Write("w.dpp", written.SaveText());
    // The start text of two lines is one line in the file.
    EXPECT_NE(Read(path).find("Start_Prog = \"%\x01\x02#(PROGRAMME)\"\r\n"), std::string::npos);
    CNexolinConfig read;
    // The file holds Comments = "0", which is also the default. Starting from 5 makes the final
    // comparison show that loading really overwrites the field.
    read.comments = 5;
    ASSERT_TRUE(read.LoadFile(path.c_str()));
    EXPECT_EQ(std::string(read.startProg.GetString()), "%\r\n#(PROGRAMME)");
    EXPECT_EQ(std::string(read.endFile.GetString()), "#%");
    // The saved value was "#%" with a line break and came back as "#%". Copying the original over
    // it removes this one expected difference, so the whole texts can be compared.
    read.endFile = written.endFile;
    EXPECT_EQ(read.SaveText(), written.SaveText());
    EXPECT_TRUE(boxes.empty());
}

// The layout is positional, so a long or quoted value that was split or ended early would shift
// what follows. Num SProg comes right after Editor, and Arc_Z_Allowed and Defaut_Origin come after
// the words; their non-default values would expose such a shift.
TEST_F(NexolinConfigTest, LongTextsAndQuotesComeBackWithEveryLaterFieldInPlace)
{
    CNexolinConfig written;
    written.startProg = CString(std::string(1500, 'a').c_str()) + "\r\n#(B)";
    written.partno = "P\"1";
    written.editor = "/opt/my \"editor\"";
    written.words[CNexolinConfig::LetterIndex('T')] = "T\"";
    written.numSProg = 7;
    written.arcZAllowed = 0;
    written.defautOrigin = "G54";
    CNexolinConfig read;
    ASSERT_TRUE(read.LoadFile(Write("long.dpp", written.SaveText()).c_str()));
    EXPECT_EQ(std::string(read.endFile.GetString()), "#%");
    read.endFile = written.endFile;
    EXPECT_EQ(read.SaveText(), written.SaveText());
}

TEST_F(NexolinConfigTest, OlderAndShortFilesKeepWhatTheyDoNotCarry)
{
    const std::string all = kDefaults;
    // Without <Divers>: the tolerance set before reading stays.
    {
        CNexolinConfig c;
        // 0.003 differs from the default 0.01, so a load that reset the field would be noticed.
        c.tollSplines = 0.003;
        ASSERT_TRUE(c.LoadFile(Write("old.dpp", all.substr(0, all.find("<Divers>"))).c_str()));
        EXPECT_EQ(c.tollSplines, 0.003);
        EXPECT_EQ(c.arcZAllowed, 1);
    }
    // A word block of two letters: those are read, the next line is Arc_Z_Allowed.
    {
        const size_t words = all.find("<D word");
        // X comes before F here, against the order of the full block, so the letter must come from
        // the tag and not from the line's position. Letters that are not listed keep their
        // defaults, as Y does below.
        const std::string text = all.substr(0, words) +
                                 "<X word=\"XX\", format=\"5.2\", decim_forced=\"1\"></X>\r\n"
                                 "<F word=\"FF\", format=\"5\", decim_forced=\"0\"></F>\r\n"
                                 "Arc_Z_Allowed = \"0\"\r\n";
        CNexolinConfig c;
        ASSERT_TRUE(c.LoadFile(Write("words.dpp", text).c_str()));
        const int x = CNexolinConfig::LetterIndex('X');
        EXPECT_EQ(std::string(c.words[x].GetString()), "XX");
        EXPECT_EQ(std::string(c.formats[x].GetString()), "5.2");
        EXPECT_EQ(c.decimForced[x], 1);
        EXPECT_EQ(std::string(c.words[CNexolinConfig::LetterIndex('F')].GetString()), "FF");
        EXPECT_EQ(std::string(c.words[CNexolinConfig::LetterIndex('Y')].GetString()), "Y");
        // The default is 1, so a 0 proves that the line after the shortened block was taken as
        // Arc_Z_Allowed and not as another word.
        EXPECT_EQ(c.arcZAllowed, 0);
    }
    // Lines missing at the end keep the rest; a line with one quote gives an empty value.
    {
        CNexolinConfig c;
        c.editor = "kept";
        // The second value has no closing quote, so its 1 is not taken and the number reads as 0.
        // The file then ends, and the fields after it keep what the object held before loading.
        ASSERT_TRUE(c.LoadFile(Write("short.dpp", "Partno = \"AB\"\r\nComments = \"1\r\n").c_str()));
        EXPECT_EQ(std::string(c.partno.GetString()), "AB");
        EXPECT_EQ(c.comments, 0);
        EXPECT_EQ(std::string(c.editor.GetString()), "kept");
        EXPECT_EQ(c.numerotation, 1);
    }
}

TEST_F(NexolinConfigTest, AFileThatCannotBeOpenedIsNamedAndChangesNothing)
{
    CNexolinConfig c;
    c.partno = "X";
    const std::string missing = dir + "/missing.dpp";
    EXPECT_FALSE(c.LoadFile(missing.c_str()));
    // ASSERT, because the next lines index boxes[0].
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(std::string(boxes[0].text.GetString()), "Impossible d'ouvrir: " + missing);
    EXPECT_NE(boxes[0].type & MB_ICONEXCLAMATION, 0u);
    EXPECT_EQ(std::string(c.partno.GetString()), "X");
    EXPECT_FALSE(c.SaveFile((dir + "/no/such/folder/x.dpp").c_str()));
    // The failed save adds one message box of its own to the one from the failed load.
    EXPECT_EQ(boxes.size(), 2u);
}

TEST_F(NexolinConfigTest, CutAndDamagedFilesReadWhatComesBeforeTheDamage)
{
    CNexolinConfig written;
    written.partno = "P1";
    written.editor = "ed";
    written.numSProg = 9;
    const std::string text = written.SaveText();
    const std::string path = dir + "/cut.dpp";
    // Cut 0 gives an empty file, which must still load with success: the return value does not
    // tell whether the content was complete.
    for (size_t cut = 0; cut <= text.size(); cut += 7) {
        // The temporary stream closes at the end of the statement, so the bytes are on disk before
        // LoadFile opens the file. Binary mode keeps the CRLF pairs and the cut position exact.
        std::ofstream(path, std::ios::binary) << text.substr(0, cut);
        CNexolinConfig c;
        ASSERT_TRUE(c.LoadFile(path.c_str()));
        // Each field whose line is whole in the cut file has its value.
        if (cut >= text.find("Comments")) {
            EXPECT_EQ(std::string(c.partno.GetString()), "P1") << cut;
        }
        // Num SProg = "9" is 15 characters, so 16 also covers the CR; the value must be read even
        // when the LF is cut off.
        if (cut >= text.find("Num SProg") + 16) {
            EXPECT_EQ(c.numSProg, 9) << cut;
        }
    }
    // A fixed seed makes the 300 damaged files the same on each run, so a failure can be
    // reproduced.
    unsigned seed = 7;
    for (int round = 0; round < 300; ++round) {
        std::string damaged = text;
        for (int k = 0; k < 3; ++k) {
            seed = seed * 1103515245u + 12345u;
            // The position comes from bit 8 upwards and the new byte from bits 16 to 23. The first
            // step from 7 wraps to 3429651764, which gives the byte 108, an 'l'. The bytes can
            // also be quotes, line breaks or zeros, and the length never changes.
            damaged[(seed >> 8) % damaged.size()] = static_cast<char>(seed >> 16);
        }
        std::ofstream(path, std::ios::binary) << damaged;
        CNexolinConfig c;
        // No field is compared, since the damage may hit any of them; loading has only to come to
        // an end and report success.
        EXPECT_TRUE(c.LoadFile(path.c_str()));
    }
}

} // namespace
