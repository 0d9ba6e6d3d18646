#include "CommandLineParser.h"
#include "VersionInfo.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <typeinfo>
#include <unistd.h>
#include <vector>

namespace {

enum class Outcome { Ok, Unknown, ValueExpected, WrongType, Double };

Outcome ParseLine(CCommandLineParser& p, const std::string& line)
{
    try {
        p.Parse(line);
        return Outcome::Ok;
    } catch (const UnknownParameterException&) {
        return Outcome::Unknown;
    } catch (const ValueExpectedException&) {
        return Outcome::ValueExpected;
    } catch (const WrongTypeException&) {
        return Outcome::WrongType;
    } catch (const DoubleParametersException&) {
        return Outcome::Double;
    }
}

struct Case
{
    const char* line;
    Outcome outcome;
    std::vector<std::pair<std::string, std::string>> parsed;  // name, value (when Ok)
};

}  // namespace

TEST(CommandLineParser, TableOfLines)
{
    const Case cases[] = {
        {"-language french -mode full", Outcome::Ok, {{"-language", "french"}, {"-mode", "full"}}},
        {"-languagefrench -mode full", Outcome::Ok, {{"-language", "french"}, {"-mode", "full"}}},
        {"-LANGUAGE french", Outcome::Ok, {{"-language", "french"}}},
        {"  -mode   hidden  ", Outcome::Ok, {{"-mode", "hidden"}}},
        {"-logx", Outcome::Unknown, {}},
        {"-nosuch 1", Outcome::Unknown, {}},
        {"french", Outcome::Unknown, {}},
        {"-updatefile \"/a b/c.xml\"", Outcome::Ok, {{"-updatefile", "/a b/c.xml"}}},
        {"-updatefile \"/a b/c.xml\" -log", Outcome::Ok, {{"-updatefile", "/a b/c.xml"}, {"-log", ""}}},
        {"-updatefile \"/open quote", Outcome::Ok, {{"-updatefile", "/open quote"}}},
        {"-timeout", Outcome::ValueExpected, {}},
        {"-log -timeout", Outcome::ValueExpected, {}},
        {"-timeout abc", Outcome::WrongType, {}},
        {"-timeout 0", Outcome::Ok, {{"-timeout", "0"}}},
        {"-timeout 12", Outcome::Ok, {{"-timeout", "12"}}},
        {"-timeout 12abc", Outcome::Ok, {{"-timeout", "12abc"}}},
        {"-checkconnection Yes", Outcome::Ok, {{"-checkconnection", "Yes"}}},
        {"-checkconnection 0", Outcome::Ok, {{"-checkconnection", "0"}}},
        {"-checkconnection FALSE", Outcome::Ok, {{"-checkconnection", "FALSE"}}},
        {"-checkconnection 2", Outcome::WrongType, {}},
        {"-checkconnection maybe", Outcome::WrongType, {}},
        {"-log -log", Outcome::Double, {}},
        {"-timeout 1 -TIMEOUT 2", Outcome::Double, {}},
        {"", Outcome::Ok, {}},
        {"   \t ", Outcome::Ok, {}},
        {"-restore -proxysettings -service -checkforupdates", Outcome::Ok,
         {{"-restore", ""}, {"-proxysettings", ""}, {"-service", ""}, {"-checkforupdates", ""}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        CCommandLineParser p;
        p.DefineUpdaterOptions();
        EXPECT_EQ(ParseLine(p, c.line), c.outcome);
        if (c.outcome != Outcome::Ok)
            continue;
        ASSERT_EQ(p.GetParsedCount(), static_cast<int>(c.parsed.size()));
        for (size_t i = 0; i < c.parsed.size(); ++i) {
            EXPECT_EQ(p.GetParsed(static_cast<int>(i)).name, c.parsed[i].first);
            EXPECT_EQ(p.GetParsed(static_cast<int>(i)).value, c.parsed[i].second);
        }
    }
}

TEST(CommandLineParser, ExceptionsCarryTheirTextsAndKeepWhatWasParsed)
{
    CCommandLineParser p;
    p.DefineUpdaterOptions();
    try {
        p.Parse("-mode full -timeout abc");
        FAIL() << "no exception";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Wrong parameter type is used");
    }
    ASSERT_EQ(p.GetParsedCount(), 1);
    EXPECT_EQ(p.GetParsed(0).value, "full");
    // Out of range: empty name and value, value expected, type 0.
    const CommandLineOption none = p.GetParsed(5);
    EXPECT_TRUE(none.name.empty() && none.value.empty() && none.valueExpected && none.type == 0);
    EXPECT_STREQ(UnknownParameterException().what(), "Unknown parameters are used");
    EXPECT_STREQ(ValueExpectedException().what(), "Value was expected, but none was given");
    EXPECT_STREQ(DoubleParametersException().what(), "Parameters are used twice");
    // A new parse starts from nothing.
    p.Parse("");
    EXPECT_EQ(p.GetParsedCount(), 0);
}

TEST(CommandLineParser, CheckTypeRules)
{
    EXPECT_TRUE(CCommandLineParser::CheckType(" 0 ", 1));
    EXPECT_TRUE(CCommandLineParser::CheckType("-3", 1));
    EXPECT_FALSE(CCommandLineParser::CheckType("00x", 1));
    EXPECT_TRUE(CCommandLineParser::CheckType(" No ", 2));
    EXPECT_FALSE(CCommandLineParser::CheckType(" 1", 2));  // "1" and "0" only exactly
    EXPECT_TRUE(CCommandLineParser::CheckType("anything", 3));
    EXPECT_FALSE(CCommandLineParser::CheckType("x", 4));
}

TEST(VersionInfo, FileWithoutRecordGivesEmptyTexts)
{
    char dir[] = "/tmp/updater_vi_XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string plain = std::string(dir) + "/plain.txt";
    std::ofstream(plain) << "not a program";
    const std::string missing = std::string(dir) + "/missing";
    // /bin/true is an ELF program of the system, without the project's record.
    for (const std::string& path : {plain, missing, std::string("/bin/true")}) {
        SCOPED_TRACE(path);
        CVersionInfo v;
        EXPECT_FALSE(v.Load(path));
        EXPECT_EQ(v.GetFileVersion(), "");
        EXPECT_EQ(v.GetInternalName(), "");
        EXPECT_EQ(v.GetCompanyName(), "");
        EXPECT_EQ(v.GetLegalCopyright(), "");
        EXPECT_EQ(v.GetProductName(), "");
    }
    std::remove(plain.c_str());
    rmdir(dir);
}

TEST(VersionInfo, ProgramRecordGivesTheProjectVersion)
{
    // This test program carries the record the updater program carries.
    CVersionInfo v;
    ASSERT_TRUE(v.Load("/proc/self/exe"));
    EXPECT_EQ(v.GetFileVersion(), MIVO_VERSION_TEXT);
    EXPECT_EQ(v.GetProductName(), "Mivo");
    EXPECT_EQ(v.GetInternalName(), "updater");
    EXPECT_EQ(v.GetTranslation(), 0x040904b0u);
    EXPECT_EQ(v.GetString("FileVersion", 0x040904b0u), MIVO_VERSION_TEXT);
    EXPECT_EQ(v.GetString("FileVersion", 0x040C04b0u), "");
    v.Free();
    EXPECT_EQ(v.GetFileVersion(), "");
}

TEST(VersionInfo, DamagedElfHeadersAreRefused)
{
    std::string bytes;
    {
        std::ifstream in("/proc/self/exe", std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    ASSERT_GT(bytes.size(), 4096u);
    std::string contents;
    ASSERT_TRUE(FindElfSection(bytes, ".mivo_version", contents));
    // Cut at many lengths and with the section-header fields flipped: never a read outside.
    srand(7);
    for (int i = 0; i < 200; ++i) {
        std::string b = bytes.substr(0, static_cast<size_t>(rand()) % bytes.size());
        if (b.size() > 0x40 && (i & 1))
            b[0x28 + rand() % 0x18] = static_cast<char>(rand());
        FindElfSection(b, ".mivo_version", contents);
    }
}
