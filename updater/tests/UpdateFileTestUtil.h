// Helpers of the update description's tests: a prepared updater (settings, folders, log in a
// scratch folder), descriptions signed with the test key, the log read back and a text dump
// of the model for comparisons.
#pragma once

#include "TestUtil.h"
#include "UpdateFile.h"
#include "UpdaterLog.h"
#include "UpdaterPaths.h"
#include "UpdaterSettings.h"
#include "UpdateTrust.h"
#include "XmlDocument.h"
#include "ProgressWeights.h"
#include "base/widetext.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace updater_test {

inline std::string KeyFile(const char* name)
{
    return std::string(MIVO_UPDATER_TEST_DIR) + "/keys/" + name;
}

// Signs the file with the given private key into "<path>.sig".
inline void SignFile(const std::string& path, const char* key = "test-maker.key")
{
    ASSERT_EQ(RunShell("openssl pkeyutl -sign -rawin -inkey '" + KeyFile(key) + "' -in '" + path + "' -out '" + path
                       + ".sig'"),
              0);
}

inline void WriteSigned(const std::string& path, const std::string& bytes, const char* key = "test-maker.key")
{
    WriteBytes(path, bytes);
    SignFile(path, key);
}

class UpdaterFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (MakerPublicKeys().empty())
            GTEST_SKIP() << "built without MIVO_UPDATER_KEYS: every description is refused (UpdateTrust tests)";
        dir.UseAsHome();
        CUpdaterSettings& s = CUpdaterSettings::Instance();
        s.LoadSettings(dir / "settings.ini");
        s.SetAppVersion(u"1.0");
        s.SetUpdateFileUrl(u"https://updates.example.com/mivo/updatefile.xml");
        s.SetUpdateFileKey(u"quorbel_vintasky");
        CUpdaterPaths& p = CUpdaterPaths::Instance();
        ASSERT_TRUE(p.InitSystemPaths());
        ASSERT_TRUE(p.InitUpdaterPaths());
        temp = U8(p.GetUpdaterTempFolder());
        CUpdateFile::Instance().Clear();
        CUpdateFile::Instance().SetReaderHook(nullptr);
        CEventList::Instance().Clear();
        OpenLog();
    }
    void TearDown() override
    {
        CUpdaterLog::Instance().Close();
        CUpdateFile::Instance().Clear();
        CUpdateFile::Instance().SetReaderHook(nullptr);
        CEventList::Instance().Clear();
    }
    void OpenLog()
    {
        CUpdaterLog::Instance().Open(dir / "log.txt", false);
    }
    // The log's lines so far; the log is closed (OpenLog starts a new one).
    std::vector<std::string> LogLines()
    {
        CUpdaterLog::Instance().Close();
        const std::string text = U8(ReadTextFile(dir / "log.txt"));
        std::vector<std::string> lines;
        size_t start = 0;
        for (size_t at; (at = text.find("\r\n", start)) != std::string::npos; start = at + 2)
            lines.push_back(text.substr(start, at - start));
        return lines;
    }
    bool LogHas(const std::string& line)
    {
        for (const std::string& l : LogLines())
            if (l == line)
                return true;
        return false;
    }
    bool LogContains(const std::string& part)
    {
        for (const std::string& l : LogLines())
            if (l.find(part) != std::string::npos)
                return true;
        return false;
    }
    // Clears the model and the log, writes and signs the description, parses it.
    bool ParseText(const std::string& xml, const std::string& name = "updatefile.xml")
    {
        CUpdateFile::Instance().Clear();
        CEventList::Instance().Clear();
        OpenLog();
        WriteSigned(dir / name, xml);
        return CUpdateFile::Instance().Parse(dir / name);
    }

    ScratchDir dir;
    std::string temp;
};

// A description with the required GENERAL and the given elements.
inline std::string Description(const std::string& inner, const std::string& version = "1.0.010101")
{
    return "<UPDATEINFO><GENERAL><VERSION>" + version + "</VERSION></GENERAL>" + inner + "</UPDATEINFO>";
}

// Every record of the model and the events as text.
inline std::string Dump(const CUpdateFile& f)
{
    std::u16string out = u"version=" + f.GetVersion() + u" license=" + f.GetLicenseText() + u" url=" + f.GetHtmlMessageUrl()
                       + u" close=" + std::u16string(1, char16_t(u'0' + f.GetCloseApplicationMode())) + u"\n";
    for (int i = 0; i < f.GetSectionCount(); ++i) {
        const CSectionData* s = f.GetSection(i);
        out += u"section " + s->name + u"|" + s->title + u"|" + s->version + u"|" + s->description + u"|" + s->parent + u"|"
             + s->url + (s->checked ? u"|c" : u"|-") + (s->enabled ? u"e\n" : u"-\n");
    }
    for (int i = 0; i < f.GetFileCount(); ++i) {
        const CFileData* d = f.GetFile(i);
        out += u"file " + d->name + u"|" + d->location + u"|" + d->version + u"|" + d->date + u"|" + d->hash + u"|" + d->check
             + u"|" + d->section + u"\n";
        for (int a = 0; a < d->GetActionCount(); ++a) {
            const CFileAction* act = d->GetAction(a);
            out += u"  " + act->GetType();
            if (auto* dl = dynamic_cast<const CFileActionDownload*>(act)) {
                for (const CDownloadSource& s : dl->sources)
                    out += u" <" + s.address + u">";
                out += u" -> " + dl->destination + u" sha=" + dl->sha256;
            } else if (auto* c = dynamic_cast<const CFileActionCopy*>(act)) {
                out += u" " + c->oldLocation + u" " + c->newLocation + (c->overwrite ? u" o" : u" -");
            } else if (auto* r = dynamic_cast<const CFileActionRun*>(act)) {
                out += u" " + r->location + u" " + r->parameters + (r->wait ? u" w" : u" -");
            }
            out += u"\n";
        }
    }
    for (int i = 0; i < f.GetIniCount(); ++i)
        out += u"ini " + f.GetIni(i)->location + u"|" + f.GetIni(i)->group + u"|" + f.GetIni(i)->key + u"|" + f.GetIni(i)->value + u"\n";
    for (int i = 0; i < f.GetRegistryCount(); ++i)
        out += u"reg " + f.GetRegistry(i)->type + u"|" + f.GetRegistry(i)->key + u"|" + f.GetRegistry(i)->value + u"\n";
    for (int i = 0; i < f.GetShortcutCount(); ++i)
        out += u"shortcut " + f.GetShortcut(i)->targetFile + u"|" + f.GetShortcut(i)->linkFile + u"\n";
    for (int i = 0; i < f.GetPopupMenuItemCount(); ++i)
        out += u"popup " + f.GetPopupMenuItem(i).text + u"|" + f.GetPopupMenuItem(i).bitmap + u"\n";
    for (int i = 0; i < f.GetFeatureCount(); ++i)
        out += u"feature " + f.GetFeature(i).text + u"|" + f.GetFeature(i).link + u"\n";
    for (int e = 0; e < CEventList::kEventCount; ++e) {
        const CEventData& ev = CEventList::Instance().GetEvent(e);
        for (int a = 0; a < ev.GetActionCount(); ++a)
            out += u"event " + std::u16string(CEventList::EventName(e)) + u" " + ev.GetAction(a).type + u" "
                 + ev.GetAction(a).location + u"\n";
    }
    return U8(out);
}

}  // namespace updater_test
