// The update description read into its model: one table of small descriptions over the
// readers, the parse-error lines, INI/registry/shortcuts/pop-up menu, events and the
// GENERAL values.
#include "UpdateFileTestUtil.h"

#include <functional>

using namespace updater_test;

namespace {

struct ReaderCase
{
    const char* what;
    std::string xml;
    bool ok;
    std::function<void(const CUpdateFile&, const std::string& temp)> check;
};

template <class T>
const T& ActionOf(const CUpdateFile& f, int file, int action)
{
    const CFileAction* a = f.GetFile(file)->GetAction(action);
    const T* t = dynamic_cast<const T*>(a);
    if (!t)
        throw std::runtime_error("action of another kind");
    return *t;
}

// A description whose GENERAL holds more after its VERSION.
std::string WithGeneral(const std::string& more)
{
    std::string xml = Description("");
    return xml.insert(xml.find("</GENERAL>"), more);
}

std::string FileXml(const std::string& attributes, const std::string& actions)
{
    return "<FILE " + attributes + ">" + actions + "</FILE>";
}

}  // namespace

class UpdateFileTest : public UpdaterFixture
{
protected:
    void RunCases(const std::vector<ReaderCase>& cases)
    {
        for (const ReaderCase& c : cases) {
            SCOPED_TRACE(c.what);
            EXPECT_EQ(ParseText(c.xml), c.ok);
            try {
                c.check(CUpdateFile::Instance(), temp);
            } catch (const std::exception& e) {
                ADD_FAILURE() << e.what();
            }
        }
    }
};

TEST_F(UpdateFileTest, GeneralConstantsFilesAndSectionsReadAsWritten)
{
    const std::vector<ReaderCase> cases = {
        {"only GENERAL and VERSION", Description("", "3.5.270911"), true,
         [](const CUpdateFile& f, const std::string&) {
             EXPECT_EQ(U8(f.GetVersion()), "3.5.110927");
             EXPECT_EQ(f.GetCloseApplicationMode(), 1);
             EXPECT_TRUE(f.IsShowErrors() && f.IsSelfUpdate() && f.IsResumeDownloads() && f.IsAskUserForShortcuts());
             EXPECT_FALSE(f.IsCheckSeparately() || f.IsRollbackEnabled() || f.IsForceUpdate());
             EXPECT_EQ(f.GetLicenseText(), u"");
             EXPECT_EQ(f.GetHtmlMessageUrl(), u"");
             EXPECT_EQ(f.GetHtmlMessageTime(), 0);
             EXPECT_EQ(f.GetFileCount() + f.GetSectionCount() + f.GetIniCount() + f.GetRegistryCount()
                           + f.GetShortcutCount() + f.GetPopupMenuItemCount() + f.GetFeatureCount(),
                       0);
         }},
        {"GENERAL flags, licence and HTML message",
         "<UPDATEINFO><HTMLMESSAGE><URL>http://h/m.html</URL><TIME> 12s</TIME></HTMLMESSAGE><GENERAL><VERSION>2.0.311299</VERSION>"
         "<LICENSE>a\nb</LICENSE><CHECKSEPARATELY>TRUE</CHECKSEPARATELY><ENABLEROLLBACK>true</ENABLEROLLBACK>"
         "<FORCEUPDATE>yes</FORCEUPDATE><SHOWERRORS>False</SHOWERRORS><SELFUPDATE>no</SELFUPDATE>"
         "<RESUMEDOWNLOADS>FALSE</RESUMEDOWNLOADS></GENERAL></UPDATEINFO>",
         true,
         [](const CUpdateFile& f, const std::string&) {
             EXPECT_EQ(U8(f.GetVersion()), "2.0.991231");
             EXPECT_EQ(f.GetLicenseText(), u"a\r\nb");
             EXPECT_EQ(f.GetHtmlMessageUrl(), u"http://h/m.html");
             EXPECT_EQ(f.GetHtmlMessageTime(), 12);
             EXPECT_TRUE(f.IsCheckSeparately() && f.IsRollbackEnabled());
             EXPECT_FALSE(f.IsForceUpdate());
             EXPECT_FALSE(f.IsShowErrors() || f.IsResumeDownloads());
             EXPECT_TRUE(f.IsSelfUpdate());  // only "false" clears it
         }},
        {"constants after FILES, without percent signs, empty value, chained",
         Description("<FILES>" + FileXml("name=\"A %ver%\" version=\"%ver%\" location=\"%empty%\" date=\"%both%\"", "")
                     + "</FILES><CONSTANTS><CONSTANT name=\"ver\" value=\"3.5\"/><CONSTANT name=\"empty\" value=\"\"/>"
                       "<CONSTANT name=\"%both%\" value=\"%ver%-%updatertemp%\"/><CONSTANT name=\"\" value=\"x\"/></CONSTANTS>"),
         true,
         [](const CUpdateFile& f, const std::string& temp) {
             ASSERT_EQ(f.GetFileCount(), 1);
             EXPECT_EQ(f.GetConstantCount(), 2);
             EXPECT_EQ(U8(f.GetFile(0)->name), "A 3.5");
             EXPECT_EQ(U8(f.GetFile(0)->version), "3.5");
             EXPECT_EQ(U8(f.GetFile(0)->location), "%empty%");
             EXPECT_EQ(U8(f.GetFile(0)->date), "3.5-" + temp);
         }},
        {"&amp; decoded in an attribute, kept in a LOCATION",
         Description("<FILES>" + FileXml("name=\"a&amp;b\"", "<ACTION type=\"download\"><LOCATION>http://h/f.zip?a=1&amp;b=2</LOCATION></ACTION>")
                     + "</FILES>"),
         true,
         [](const CUpdateFile& f, const std::string&) {
             EXPECT_EQ(U8(f.GetFile(0)->name), "a&b");
             EXPECT_EQ(U8(ActionOf<CFileActionDownload>(f, 0, 0).GetLocation(0)), "http://h/f.zip?a=1&amp;b=2");
         }},
        {"action types: Download counts, unknown and missing skipped",
         Description("<FILES>" + FileXml("name=\"f\"", "<ACTION type=\"Download\"><LOCATION>http://h/a.bin</LOCATION></ACTION>"
                                                     "<ACTION type=\"explode\"><LOCATION>x</LOCATION></ACTION><ACTION/>"
                                                     "<ACTION type=\"DELETE\"><LOCATION>/tmp/x</LOCATION></ACTION>")
                     + "</FILES>"),
         true,
         [](const CUpdateFile& f, const std::string&) {
             ASSERT_EQ(f.GetFileCount(), 1);
             ASSERT_EQ(f.GetFile(0)->GetActionCount(), 2);
             EXPECT_EQ(f.GetFile(0)->GetAction(0)->GetType(), u"download");
             EXPECT_EQ(f.GetFile(0)->GetAction(1)->GetType(), u"delete");
             EXPECT_FALSE(ActionOf<CFileActionDelete>(f, 0, 1).askUser);
             EXPECT_TRUE(f.GetFile(0)->IsPending());
         }},
        {"OVERWRITE, WAIT and register ASKUSER flags",
         Description("<FILES>" + FileXml("name=\"f\"",
                                      "<ACTION type=\"copy\"><OLDLOCATION>a</OLDLOCATION><NEWLOCATION>b</NEWLOCATION><OVERWRITE>TRUE</OVERWRITE></ACTION>"
                                      "<ACTION type=\"copy\"><OVERWRITE>yes</OVERWRITE><NEWLOCATION>b</NEWLOCATION><OLDLOCATION>a</OLDLOCATION></ACTION>"
                                      "<ACTION type=\"run\"><LOCATION>p</LOCATION><WAIT>yes</WAIT></ACTION>"
                                      "<ACTION type=\"run\"><LOCATION>p</LOCATION><WAIT></WAIT></ACTION>"
                                      "<ACTION type=\"run\"><LOCATION>p</LOCATION><WAIT>False</WAIT><PARAMETERS>-q</PARAMETERS></ACTION>"
                                      "<ACTION type=\"run\"><LOCATION>p</LOCATION></ACTION>"
                                      "<ACTION type=\"register\"><ASKUSER>false</ASKUSER><LOCATION>l.so</LOCATION></ACTION>"
                                      "<ACTION type=\"register\"><LOCATION>l.so</LOCATION><ASKUSER>false</ASKUSER></ACTION>")
                     + "</FILES>"),
         true,
         [](const CUpdateFile& f, const std::string&) {
             ASSERT_EQ(f.GetFile(0)->GetActionCount(), 8);
             EXPECT_TRUE(ActionOf<CFileActionCopy>(f, 0, 0).overwrite);
             EXPECT_FALSE(ActionOf<CFileActionCopy>(f, 0, 1).overwrite);
             EXPECT_EQ(U8(ActionOf<CFileActionCopy>(f, 0, 1).oldLocation), "a");
             EXPECT_TRUE(ActionOf<CFileActionRun>(f, 0, 2).wait);
             EXPECT_TRUE(ActionOf<CFileActionRun>(f, 0, 3).wait);
             EXPECT_FALSE(ActionOf<CFileActionRun>(f, 0, 4).wait);
             EXPECT_EQ(U8(ActionOf<CFileActionRun>(f, 0, 4).parameters), "-q");
             EXPECT_FALSE(ActionOf<CFileActionRun>(f, 0, 5).wait);
             EXPECT_TRUE(ActionOf<CFileActionRegister>(f, 0, 6).askUser);
             EXPECT_FALSE(ActionOf<CFileActionRegister>(f, 0, 7).askUser);
         }},
        {"attribute masks",
         Description("<FILES>" + FileXml("name=\"f\"",
                                      "<ACTION type=\"setfileattr\"><LOCATION>x</LOCATION><ATTRIBUTES>ReadOnly; HIDDEN</ATTRIBUTES></ACTION>"
                                      "<ACTION type=\"setfileattr\"><LOCATION>x</LOCATION><ATTRIBUTES>readonlyhidden</ATTRIBUTES></ACTION>"
                                      "<ACTION type=\"setfileattr\"><LOCATION>x</LOCATION><ATTRIBUTES>System,Archive|compressed</ATTRIBUTES></ACTION>"
                                      "<ACTION type=\"setfileattr\"><LOCATION>x</LOCATION><ATTRIBUTES>normal</ATTRIBUTES></ACTION>"
                                      "<ACTION type=\"setfileattr\"><LOCATION>x</LOCATION></ACTION>")
                     + "</FILES>"),
         true,
         [](const CUpdateFile& f, const std::string&) {
             const uint32_t expected[] = {3, 3, 0x824, 0, 0x80};
             for (int i = 0; i < 5; ++i)
                 EXPECT_EQ(ActionOf<CFileActionSetFileAttr>(f, 0, i).attributes, expected[i]) << i;
         }},
        {"CLOSEAPPLICATION Restart", WithGeneral("<CLOSEAPPLICATION>Restart</CLOSEAPPLICATION>"), true,
         [](const CUpdateFile& f, const std::string&) { EXPECT_EQ(f.GetCloseApplicationMode(), 2); }},
        {"CLOSEAPPLICATION unknown word", WithGeneral("<CLOSEAPPLICATION>maybe</CLOSEAPPLICATION>"), true,
         [](const CUpdateFile& f, const std::string&) { EXPECT_EQ(f.GetCloseApplicationMode(), 1); }},
        {"CLOSEAPPLICATION true, restartsystem, RestartSystemApp, user",
         WithGeneral("<CLOSEAPPLICATION>RestartSystemApp</CLOSEAPPLICATION>"), true,
         [](const CUpdateFile& f, const std::string&) { EXPECT_EQ(f.GetCloseApplicationMode(), 4); }},
        {"seven FEATURE keep five",
         Description("<FEATURES><FEATURE><LINK>l0</LINK></FEATURE><FEATURE><TEXT>a</TEXT><LINK>la</LINK></FEATURE><FEATURE><TEXT>b</TEXT></FEATURE>"
                     "<FEATURE><TEXT>c</TEXT></FEATURE><FEATURE><TEXT>d</TEXT></FEATURE><FEATURE><TEXT>e</TEXT></FEATURE>"
                     "<FEATURE><TEXT>f</TEXT></FEATURE><FEATURE><TEXT>g</TEXT></FEATURE></FEATURES>"),
         true,
         [](const CUpdateFile& f, const std::string&) {
             ASSERT_EQ(f.GetFeatureCount(), 5);
             EXPECT_EQ(U8(f.GetFeature(0).text + f.GetFeature(0).link), "ala");
             EXPECT_EQ(U8(f.GetFeature(1).link), "");
             EXPECT_EQ(U8(f.GetFeature(4).text), "e");
         }},
        {"sections nested two deep, flags",
         Description("<SECTIONS><SECTION name=\"outer\" title=\"T\" check=\"FALSE\"><SECTION name=\"middle\" enabled=\"no\">"
                     "<SECTION name=\"inner\" enabled=\"False\"/></SECTION></SECTION><SECTION name=\"next\" url=\"u\"/></SECTIONS>"),
         true,
         [](const CUpdateFile& f, const std::string&) {
             ASSERT_EQ(f.GetSectionCount(), 4);
             const char* names[] = {"outer", "middle", "inner", "next"};
             const char* parents[] = {"", "outer", "middle", ""};
             for (int i = 0; i < 4; ++i) {
                 EXPECT_EQ(U8(f.GetSection(i)->name), names[i]);
                 EXPECT_EQ(U8(f.GetSection(i)->parent), parents[i]);
             }
             EXPECT_FALSE(f.GetSection(0)->IsChecked());
             EXPECT_FALSE(f.GetSection(0)->IsSelected());
             EXPECT_TRUE(f.GetSection(0)->IsEnabled());
             EXPECT_TRUE(f.GetSection(1)->IsEnabled() && f.GetSection(1)->IsChecked());
             EXPECT_FALSE(f.GetSection(2)->IsEnabled());
         }},
        {"download destinations",
         Description("<FILES>" + FileXml("name=\"f\"",
                                      "<ACTION type=\"download\"><LOCATION>http://h/d/setup.exe</LOCATION></ACTION>"
                                      "<ACTION type=\"download\"><DESTINATION>sub</DESTINATION><LOCATION>http://h/d/setup.exe</LOCATION></ACTION>"
                                      "<ACTION type=\"download\"><LOCATION>http://h/d/setup.exe</LOCATION><DESTINATION>/opt/mivo/new.exe</DESTINATION></ACTION>"
                                      "<ACTION type=\"download\"><LOCATION>http://h/d/setup.exe</LOCATION><DESTINATION>/opt/mivo</DESTINATION></ACTION>"
                                      "<ACTION type=\"download\"><LOCATION>http://h/a.bin</LOCATION><LOCATION>ftp://m/a.bin</LOCATION><DESTINATION></DESTINATION></ACTION>"
                                      "<ACTION type=\"download\"><DESTINATION>x.bin</DESTINATION></ACTION>")
                     + "</FILES>"),
         true,
         [](const CUpdateFile& f, const std::string& temp) {
             EXPECT_EQ(U8(ActionOf<CFileActionDownload>(f, 0, 0).destination), temp + "setup.exe");
             EXPECT_EQ(U8(ActionOf<CFileActionDownload>(f, 0, 1).destination), temp + "sub/setup.exe");
             EXPECT_EQ(U8(ActionOf<CFileActionDownload>(f, 0, 2).destination), "/opt/mivo/new.exe");
             EXPECT_EQ(U8(ActionOf<CFileActionDownload>(f, 0, 3).destination), "/opt/mivo/setup.exe");
             const CFileActionDownload& two = ActionOf<CFileActionDownload>(f, 0, 4);
             ASSERT_EQ(two.GetLocationCount(), 2);
             EXPECT_EQ(U8(two.GetLocation(1)), "ftp://m/a.bin");
             EXPECT_EQ(U8(two.destination), temp + "a.bin");
             EXPECT_EQ(ActionOf<CFileActionDownload>(f, 0, 5).GetLocationCount(), 0);
             EXPECT_EQ(U8(ActionOf<CFileActionDownload>(f, 0, 5).destination), temp);
             EXPECT_TRUE(ActionOf<CFileActionDownload>(f, 0, 0).flag);
         }},
        {"copy without NEWLOCATION fails, the files before remain",
         Description("<FILES>" + FileXml("name=\"first\"", "") + FileXml("name=\"second\"",
                                                                  "<ACTION type=\"run\"><LOCATION>p</LOCATION></ACTION>"
                                                                  "<ACTION type=\"copy\"><OLDLOCATION>a</OLDLOCATION></ACTION>")
                     + FileXml("name=\"third\"", "") + "</FILES><INI><ITEM><LOCATION>l</LOCATION></ITEM></INI>"),
         false,
         [](const CUpdateFile& f, const std::string&) {
             ASSERT_EQ(f.GetFileCount(), 1);
             EXPECT_EQ(U8(f.GetFile(0)->name), "first");
             EXPECT_EQ(f.GetIniCount(), 0);
         }},
    };
    RunCases(cases);
    EXPECT_TRUE(LogHas("UPDATEFILE PARSE ERROR: file copy new location not found"));
    EXPECT_TRUE(LogHas("updatefile.xml NOT succesfully parsed"));
}

TEST_F(UpdateFileTest, EveryParseErrorLineFromItsOwnFixture)
{
    const std::string files = "<FILES><FILE name=\"f\"><ACTION type=\"";
    const struct { std::string xml; const char* line; } cases[] = {
        {"<updateinfo><GENERAL><VERSION>1</VERSION></GENERAL></updateinfo>", "updateinfo node not found"},
        {"  ", "updateinfo node not found"},
        {"<UPDATEINFO/>", "general information node not found"},
        {"<UPDATEINFO><GENERAL><LICENSE>x</LICENSE></GENERAL></UPDATEINFO>", "general information -> version not found"},
        {Description("<INI><ITEM><GROUP>g</GROUP><KEY>k</KEY><VALUE>v</VALUE></ITEM></INI>"), "ini location not found"},
        {Description("<INI><ITEM><LOCATION>l</LOCATION></ITEM></INI>"), "ini group not found"},
        {Description("<INI><ITEM><LOCATION>l</LOCATION><GROUP>g</GROUP><VALUE>v</VALUE></ITEM></INI>"), "ini key not found"},
        {Description("<INI><ITEM><LOCATION>l</LOCATION><GROUP>g</GROUP><KEY>k</KEY></ITEM></INI>"), "ini value not found"},
        {Description("<REGISTRY><ITEM><VALUE>v</VALUE></ITEM></REGISTRY>"), "registry key not found"},
        {Description("<REGISTRY><ITEM><KEY>k</KEY></ITEM></REGISTRY>"), "registry value not found"},
        {Description("<POPUPMENU><ITEM><LOCATION>x</LOCATION></ITEM></POPUPMENU>"), "popup text not found"},
        {Description("<SHORTCUTS><SHORTCUT><LINKFILE>l</LINKFILE></SHORTCUT></SHORTCUTS>"), "shortcut targetfile not found"},
        {Description("<SHORTCUTS><SHORTCUT><TARGETFILE>t</TARGETFILE></SHORTCUT></SHORTCUTS>"), "shortcut linkfile not found"},
        {Description(files + "copy\"/></FILE></FILES>"), "file copy old location not found"},
        {Description(files + "copy\"><OLDLOCATION>a</OLDLOCATION></ACTION></FILE></FILES>"), "file copy new location not found"},
        {Description(files + "delete\"/></FILE></FILES>"), "file delete location not found"},
        {Description(files + "run\"><PARAMETERS>p</PARAMETERS></ACTION></FILE></FILES>"), "file run (execute) location not found"},
        {Description(files + "unzip\"><DESTINATION>d</DESTINATION></ACTION></FILE></FILES>"), "file unzip location not found"},
        {Description(files + "unzip\"><LOCATION>a.zip</LOCATION></ACTION></FILE></FILES>"), "file unzip destination not found"},
        {Description(files + "setfileattr\"><ATTRIBUTES>hidden</ATTRIBUTES></ACTION></FILE></FILES>"), "file set attributes location not found"},
        {Description(files + "register\"><ASKUSER>false</ASKUSER></ACTION></FILE></FILES>"), "file register location not found"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_FALSE(ParseText(c.xml));
        const std::vector<std::string> lines = LogLines();
        // "Start parsing", the one error line, "NOT succesfully parsed".
        ASSERT_EQ(lines.size(), 3u);
        EXPECT_EQ(lines[0], "Start parsing updatefile.xml");
        EXPECT_EQ(lines[1], std::string("UPDATEFILE PARSE ERROR: ") + c.line);
        EXPECT_EQ(lines[2], "updatefile.xml NOT succesfully parsed");
        EXPECT_EQ(CUpdateFile::Instance().GetLastError(), UPDATE_ERROR_FILECORRUPT);
    }
    // A copy without both locations reports only the first.
    EXPECT_FALSE(ParseText(Description(files + "copy\"/></FILE></FILES>")));
    EXPECT_EQ(LogLines()[1], "UPDATEFILE PARSE ERROR: file copy old location not found");
    EXPECT_TRUE(ParseText(Description("")));
    EXPECT_EQ(LogLines()[1], "updatefile.xml succesfully parsed");
    EXPECT_EQ(CUpdateFile::Instance().GetLastError(), UPDATE_ERROR_NONE);
}

TEST_F(UpdateFileTest, IniRegistryShortcutsAndPopupMenu)
{
    const std::vector<ReaderCase> cases = {
        {"registry types and INI order",
         Description("<INI><ITEM><VALUE>v</VALUE><KEY>k</KEY><GROUP>g</GROUP><LOCATION>%updatertemp%a.ini</LOCATION></ITEM></INI>"
                     "<REGISTRY><ITEM type=\"DWORD\"><KEY>HKCU\\k\\v</KEY><VALUE>1</VALUE></ITEM><ITEM type=\"qword\"><KEY>k</KEY><VALUE>2</VALUE></ITEM>"
                     "<ITEM><VALUE>3</VALUE><KEY>k</KEY></ITEM><ITEM type=\"Binary\"><KEY>k</KEY><VALUE>00</VALUE></ITEM></REGISTRY>"),
         true,
         [](const CUpdateFile& f, const std::string& temp) {
             ASSERT_EQ(f.GetIniCount(), 1);
             EXPECT_EQ(U8(f.GetIni(0)->location + u"|" + f.GetIni(0)->group + u"|" + f.GetIni(0)->key + u"|" + f.GetIni(0)->value),
                       temp + "a.ini|g|k|v");
             ASSERT_EQ(f.GetRegistryCount(), 4);
             const char* types[] = {"dword", "string", "string", "binary"};
             for (int i = 0; i < 4; ++i)
                 EXPECT_EQ(U8(f.GetRegistry(i)->type), types[i]);
             // The folder variables' expansion writes every backslash as a slash.
             EXPECT_EQ(U8(f.GetRegistry(0)->key), "HKCU/k/v");
         }},
        {"INI item without GROUP and KEY fails with the group line",
         Description("<INI><ITEM><LOCATION>l</LOCATION><GROUP>g</GROUP><KEY>k</KEY><VALUE>v</VALUE></ITEM>"
                     "<ITEM><LOCATION>l</LOCATION><VALUE>v</VALUE></ITEM></INI>"),
         false, [](const CUpdateFile& f, const std::string&) { EXPECT_EQ(f.GetIniCount(), 1); }},
        {"shortcuts",
         Description("<SHORTCUTS askuser=\"FALSE\"><SHORTCUT><LINKFILE>l1</LINKFILE><TARGETFILE>t1</TARGETFILE><ICONINDEX>2</ICONINDEX>"
                     "<SHOWMODE>sw_showmaximized</SHOWMODE></SHORTCUT><SHORTCUT><TARGETFILE>t2</TARGETFILE><LINKFILE>l2</LINKFILE>"
                     "<ICONFILE>i2</ICONFILE><ICONINDEX>abc</ICONINDEX><SHOWMODE>SW_HIDE</SHOWMODE><WORKINGDIRECTORY>w</WORKINGDIRECTORY>"
                     "</SHORTCUT><SHORTCUT><TARGETFILE>t3</TARGETFILE><LINKFILE>l3</LINKFILE><ICONINDEX> -7x</ICONINDEX>"
                     "<SHOWMODE>SW_SHOWMINNOACTIVE</SHOWMODE></SHORTCUT></SHORTCUTS>"),
         true,
         [](const CUpdateFile& f, const std::string&) {
             EXPECT_FALSE(f.IsAskUserForShortcuts());
             ASSERT_EQ(f.GetShortcutCount(), 3);
             EXPECT_EQ(U8(f.GetShortcut(0)->iconFile), "t1");
             EXPECT_EQ(f.GetShortcut(0)->iconIndex, 2);
             EXPECT_EQ(f.GetShortcut(0)->showMode, 3);
             EXPECT_EQ(U8(f.GetShortcut(1)->iconFile), "i2");
             EXPECT_EQ(f.GetShortcut(1)->iconIndex, 0);
             EXPECT_EQ(f.GetShortcut(1)->showMode, 1);
             EXPECT_EQ(U8(f.GetShortcut(1)->workingDirectory), "w");
             EXPECT_EQ(f.GetShortcut(2)->iconIndex, -7);
             EXPECT_EQ(f.GetShortcut(2)->showMode, 7);
         }},
        {"askuser no leaves it set", Description("<SHORTCUTS askuser=\"no\"/>"), true,
         [](const CUpdateFile& f, const std::string&) { EXPECT_TRUE(f.IsAskUserForShortcuts()); }},
        {"pop-up menu of two items, one bitmap",
         Description("<FILES><FILE name=\"f\"/></FILES><POPUPMENU><ITEM><TEXT>Open</TEXT><LOCATION>%updatertemp%x</LOCATION>"
                     "<PARAMETERS>-p</PARAMETERS></ITEM><ITEM><BITMAP>http://h/img/b.bmp</BITMAP><TEXT>Help</TEXT></ITEM></POPUPMENU>"),
         true,
         [](const CUpdateFile& f, const std::string& temp) {
             ASSERT_EQ(f.GetPopupMenuItemCount(), 2);
             EXPECT_EQ(U8(f.GetPopupMenuItem(0).location), temp + "x");
             EXPECT_EQ(U8(f.GetPopupMenuItem(0).parameters), "-p");
             ASSERT_EQ(f.GetFileCount(), 2);
             const CFileData* bitmaps = f.GetFile(1);
             EXPECT_EQ(U8(bitmaps->name), "Popup menu bitmaps");
             EXPECT_EQ(U8(bitmaps->check), "hash");
             ASSERT_EQ(bitmaps->GetActionCount(), 1);
             const CFileActionDownload& d = ActionOf<CFileActionDownload>(f, 1, 0);
             EXPECT_EQ(U8(d.GetLocation(0)), "http://h/img/b.bmp");
             EXPECT_EQ(U8(d.destination), temp + "b.bmp");
         }},
        {"pop-up menu without ITEM", Description("<POPUPMENU/>"), true,
         [](const CUpdateFile& f, const std::string&) {
             ASSERT_EQ(f.GetFileCount(), 1);
             EXPECT_EQ(U8(f.GetFile(0)->name), "Popup menu bitmaps");
             EXPECT_EQ(f.GetFile(0)->GetActionCount(), 0);
         }},
        {"pop-up menu failing: no bitmap record",
         Description("<POPUPMENU><ITEM><TEXT>a</TEXT><BITMAP>b.bmp</BITMAP></ITEM><ITEM/></POPUPMENU>"), false,
         [](const CUpdateFile& f, const std::string&) {
             EXPECT_EQ(f.GetPopupMenuItemCount(), 1);
             EXPECT_EQ(f.GetFileCount(), 0);
         }},
    };
    RunCases(cases);
    // The INI item without GROUP and KEY reports the group.
    EXPECT_FALSE(ParseText(cases[1].xml));
    EXPECT_EQ(LogLines()[1], "UPDATEFILE PARSE ERROR: ini group not found");
}

TEST_F(UpdateFileTest, EventsReadWithTheirOwnRules)
{
    const std::string xml = Description(
        "<CONSTANTS><CONSTANT name=\"c\" value=\"C\"/></CONSTANTS><EVENTS>"
        "<ONCLOSE><ACTION type=\"run\"><PARAMETERS>-early</PARAMETERS><LOCATION>%updatertemp%tool %c%</LOCATION></ACTION>"
        "<ACTION type=\"Run\"><LOCATION>skipped</LOCATION></ACTION><ACTION type=\"close\"/></ONCLOSE>"
        "<ONNEWVERSION><ACTION type=\"closeapplication\"><TITLE>T</TITLE><FILENAME>mivo</FILENAME></ACTION>"
        "<ACTION type=\"closeapplication\"><ASKUSER>FALSE</ASKUSER></ACTION>"
        "<ACTION type=\"run\"><LOCATION>a&amp;b</LOCATION><PARAMETERS>%updatertemp%p</PARAMETERS></ACTION>"
        "<ACTION type=\"setmode\"><MODE>silent</MODE></ACTION><ACTION type=\"shownotifier\"><DESCRIPTION>d</DESCRIPTION><TITLE>t</TITLE></ACTION>"
        "<ACTION type=\"skipnexttask\"/><ACTION type=\"startnexttask\"/></ONNEWVERSION>"
        "<ONNEWVERSION><ACTION type=\"close\"/></ONNEWVERSION><AFTERINSTALL><ACTION type=\"close\"/></AFTERINSTALL></EVENTS>");
    ASSERT_TRUE(ParseText(xml));
    CEventList& events = CEventList::Instance();
    const CEventData& close = events.GetEvent(CEventList::ONCLOSE);
    ASSERT_EQ(close.GetActionCount(), 2);
    EXPECT_EQ(U8(close.GetAction(0).location), temp + "tool %c%");
    EXPECT_EQ(U8(close.GetAction(0).parameters), "");
    EXPECT_EQ(U8(close.GetAction(1).type), "close");
    const CEventData& found = events.GetEvent(CEventList::ONNEWVERSION);
    ASSERT_EQ(found.GetActionCount(), 7);  // the second ONNEWVERSION does not count
    EXPECT_TRUE(found.GetAction(0).askUser);
    EXPECT_EQ(U8(found.GetAction(0).title + found.GetAction(0).fileName), "Tmivo");
    EXPECT_FALSE(found.GetAction(1).askUser);
    EXPECT_EQ(U8(found.GetAction(2).location), "a&amp;b");
    EXPECT_EQ(U8(found.GetAction(2).parameters), temp + "p");
    EXPECT_EQ(U8(found.GetAction(3).mode), "silent");
    EXPECT_EQ(U8(found.GetAction(4).title + found.GetAction(4).description), "td");
    EXPECT_EQ(events.GetEvent(CEventList::AFTERINSTALL).GetActionCount(), 1);
    // Actions are appended to what the events hold.
    CXmlDocument doc;
    doc.SetDoc(u"<EVENTS><AFTERINSTALL><ACTION type=\"close\"/></AFTERINSTALL></EVENTS>");
    doc.FindElem(u"EVENTS");
    events.ReadEvents(doc);
    EXPECT_EQ(doc.GetTagName(), u"EVENTS");
    EXPECT_EQ(events.GetEvent(CEventList::AFTERINSTALL).GetActionCount(), 2);
}

TEST_F(UpdateFileTest, ElementOrderAndMissingGeneral)
{
    // Without GENERAL: CONSTANTS and HTMLMESSAGE were read, nothing of FILES or SECTIONS.
    EXPECT_FALSE(ParseText("<UPDATEINFO><FILES><FILE name=\"%k%\"/></FILES><SECTIONS><SECTION name=\"s\"/></SECTIONS>"
                           "<HTMLMESSAGE><URL>http://h/%k%</URL></HTMLMESSAGE><CONSTANTS><CONSTANT name=\"k\" value=\"v\"/></CONSTANTS></UPDATEINFO>"));
    const CUpdateFile& f = CUpdateFile::Instance();
    EXPECT_EQ(U8(f.GetHtmlMessageUrl()), "http://h/v");
    EXPECT_EQ(f.GetConstantCount(), 1);
    EXPECT_EQ(f.GetFileCount() + f.GetSectionCount(), 0);
    EXPECT_EQ(LogLines()[1], "UPDATEFILE PARSE ERROR: general information node not found");
    // SECTIONS before FILES is still read after it (a failing FILES stops it); a second FILES is ignored.
    EXPECT_FALSE(ParseText(Description("<SECTIONS><SECTION name=\"s\"/></SECTIONS><FILES><FILE name=\"a\"><ACTION type=\"delete\"/></FILE></FILES>")));
    EXPECT_EQ(f.GetSectionCount(), 0);
    EXPECT_TRUE(ParseText(Description("<SECTIONS><SECTION name=\"s\"/></SECTIONS><FILES><FILE name=\"a\"/></FILES><FILES><FILE name=\"b\"/></FILES>")));
    EXPECT_EQ(f.GetSectionCount(), 1);
    ASSERT_EQ(f.GetFileCount(), 1);
    EXPECT_EQ(U8(f.GetFile(0)->name), "a");
}

TEST_F(UpdateFileTest, InstallWeightsOfActions)
{
    WriteBytes(dir / "big.bin", std::string(300000, 'x'));
    ASSERT_EQ(RunShell("cd '" + dir.path() + "' && python3 -c \"import zipfile; z=zipfile.ZipFile('a.zip','w'); "
                       "[z.writestr('f%d'%i, 'x') for i in range(7)]; z.close()\""),
              0);
    CFileActionCopy copy;
    copy.oldLocation = Utf8ToUtf16(dir / "big.bin");
    EXPECT_EQ(GetInstallActionWeight(copy), GetLocationWeight(copy.oldLocation));
    EXPECT_GT(GetInstallActionWeight(copy), 0);
    CFileActionUnzip unzip;
    unzip.location = Utf8ToUtf16(dir / "a.zip");
    EXPECT_EQ(GetInstallActionWeight(unzip), 7);
    unzip.location = Utf8ToUtf16(dir / "big.bin");
    EXPECT_EQ(GetInstallActionWeight(unzip), 0);
    for (const char16_t* type : {u"run", u"register", u"setfileattr", u"delete", u"registry", u"ini"})
        EXPECT_EQ(GetInstallActionWeight(type, u""), 1);
    EXPECT_EQ(GetInstallActionWeight(CFileActionDownload()), 0);
}
