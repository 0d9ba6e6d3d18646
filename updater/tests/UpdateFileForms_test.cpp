// The forms of the update description (UTF-16, ANSI, "enc"), the sequence file, the
// self-update description, the signature and digest checks, the credentials of download
// addresses, and damaged input.
#include "UpdateFileTestUtil.h"
#include "UpdateTrust.h"
#include "base/CString.h"

#include <cstdio>
#include <random>

using namespace updater_test;

namespace {

// A description touching every reader, with "é" and "€" in it.
std::u16string RichDescription()
{
    return u"<?xml version=\"1.0\"?>\r\n<UPDATEINFO><CONSTANTS><CONSTANT name=\"v\" value=\"2.1\"/></CONSTANTS>"
           u"<GENERAL><VERSION>%v%.150326</VERSION><LICENSE>Licence é\nsecond</LICENSE></GENERAL>"
           u"<FEATURES><FEATURE><TEXT>Faster €</TEXT></FEATURE></FEATURES>"
           u"<FILES><FILE name=\"Mivo é€\" location=\"%app%mivo\" version=\"%v%\" check=\"version\" section=\"base\">"
           u"<ACTION type=\"download\"><LOCATION>https://updates.example.com/mivo/mivo-2.1.zip</LOCATION>"
           u"<SHA256>9F86D081884C7D659A2FEAA0C55AD015A3BF4F1B2B0B822CD15D6C15B0F00A08</SHA256></ACTION>"
           u"<ACTION type=\"unzip\"><LOCATION>%updatertemp%mivo-2.1.zip</LOCATION><DESTINATION>%app%</DESTINATION></ACTION>"
           u"<ACTION type=\"run\"><LOCATION>%app%post</LOCATION><PARAMETERS>-q</PARAMETERS></ACTION></FILE></FILES>"
           u"<INI><ITEM><LOCATION>%app%mivo.ini</LOCATION><GROUP>G</GROUP><KEY>K</KEY><VALUE>%v%</VALUE></ITEM></INI>"
           u"<REGISTRY><ITEM type=\"dword\"><KEY>HKCU\\Software\\Mivo\\V</KEY><VALUE>1</VALUE></ITEM></REGISTRY>"
           u"<EVENTS><ONCLOSE><ACTION type=\"run\"><LOCATION>%updatertemp%x</LOCATION></ACTION></ONCLOSE></EVENTS>"
           u"<POPUPMENU><ITEM><TEXT>Ouvrir</TEXT><BITMAP>https://updates.example.com/b.png</BITMAP></ITEM></POPUPMENU>"
           u"<SHORTCUTS><SHORTCUT><TARGETFILE>%app%mivo</TARGETFILE><LINKFILE>%desktopcurrentuser%Mivo</LINKFILE></SHORTCUT></SHORTCUTS>"
           u"<SECTIONS><SECTION name=\"base\" title=\"Base\"><SECTION name=\"extra\"/></SECTION></SECTIONS></UPDATEINFO>";
}

std::string BytesToHex(const std::string& bytes)
{
    static const char d[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out.push_back(d[c >> 4]);
        out.push_back(d[c & 15]);
    }
    return out;
}

// The "enc" form: four capital hex digits per character, NUL padding, AES-128-ECB by openssl.
std::string EncryptedForm(const std::string& scratch, const std::string& groups)
{
    std::string plain = groups;
    plain.resize((plain.size() + 15) / 16 * 16, '\0');
    WriteBytes(scratch + "/plain", plain);
    EXPECT_EQ(RunShell("openssl enc -aes-128-ecb -nopad -K " + BytesToHex("quorbel_vintasky") + " -in '" + scratch
                       + "/plain' -out '" + scratch + "/cipher'"),
              0);
    return "enc" + ReadBytes(scratch + "/cipher");
}

std::string HexGroups(const std::u16string& text)
{
    std::string out;
    char group[8];
    for (char16_t c : text) {
        std::snprintf(group, sizeof group, "%04X", static_cast<unsigned>(c));
        out += group;
    }
    return out;
}

}  // namespace

class UpdateFormsTest : public UpdaterFixture
{
protected:
    std::string ParsedDump(const std::string& bytes, bool expected = true)
    {
        CUpdateFile::Instance().Clear();
        CEventList::Instance().Clear();
        OpenLog();
        WriteSigned(dir / "updatefile.xml", bytes);
        EXPECT_EQ(CUpdateFile::Instance().Parse(dir / "updatefile.xml"), expected);
        return Dump(CUpdateFile::Instance());
    }
};

TEST_F(UpdateFormsTest, Utf16AnsiAndEncryptedFormsGiveTheSameRecords)
{
    const std::u16string doc = RichDescription();
    const std::string utf16 = ParsedDump("\xFF\xFE" + TextToUtf16LeBytes(doc));
    EXPECT_NE(utf16.find("file Mivo é€|"), std::string::npos) << utf16;
    EXPECT_NE(utf16.find("sha=9F86D081884C7D659A2FEAA0C55AD015A3BF4F1B2B0B822CD15D6C15B0F00A08"), std::string::npos);
    EXPECT_EQ(ParsedDump(Utf16ToCp1252(doc)), utf16);
    EXPECT_EQ(ParsedDump(EncryptedForm(dir.path(), HexGroups(doc))), utf16);
    // The groups 00E9 and 20AC are the characters E9 and 20AC.
    EXPECT_EQ(DecodeHexText(u"00E920AC003C"), u"\u00e9\u20ac<");
    EXPECT_EQ(DecodeHexText(u"00G1"), std::u16string(1, char16_t(1)));
}

TEST_F(UpdateFormsTest, BrokenEncryptedFilesFailWithTheUsualLines)
{
    const std::string good = EncryptedForm(dir.path(), HexGroups(u"<UPDATEINFO><GENERAL><VERSION>1</VERSION></GENERAL></UPDATEINFO>"));
    ParsedDump(good);
    const struct { const char* what; std::string bytes; } cases[] = {
        {"enc alone", "enc"},
        {"17 bytes of cipher text", good.substr(0, 3 + 17)},
        {"text not a multiple of four", EncryptedForm(dir.path(), HexGroups(u"<UPDATEINFO><GENERAL><VERSION>1</VERSION></GENERAL></UPDATEINFO>") + "00")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ParsedDump(c.bytes, false);
        const std::vector<std::string> lines = LogLines();
        ASSERT_EQ(lines.size(), 4u);
        EXPECT_EQ(lines[1].rfind("UPDATEFILE DECRYPTION ERROR: ", 0), 0u) << lines[1];
        EXPECT_EQ(lines[2], "UPDATEFILE PARSE ERROR: updateinfo node not found");
        EXPECT_EQ(lines[3], "updatefile.xml NOT succesfully parsed");
    }
    // The program goes on: the next file parses.
    ParsedDump(good);
    // Another key setting gives another plain text.
    CUpdaterSettings::Instance().SetUpdateFileKey(u"another_key_0123");
    ParsedDump(good, false);
}

TEST_F(UpdateFormsTest, SequenceLocationByMinimumVersion)
{
    const std::string seq = "<UPDATEINFO><SEQUENCE><LOCATION>https://updates.example.com/old/updatefile.xml</LOCATION>"
                            "<MINIMUMVERSION>2.0</MINIMUMVERSION></SEQUENCE></UPDATEINFO>";
    WriteSigned(dir / "seq.xml", seq);
    WriteSigned(dir / "seq.enc", EncryptedForm(dir.path(), HexGroups(Utf8ToUtf16(seq))));
    WriteSigned(dir / "plain.xml", Description(""));
    CUpdateFile& f = CUpdateFile::Instance();
    const struct { const char16_t* version; const char* location; } cases[] = {
        {u"1.9", "https://updates.example.com/old/updatefile.xml"}, {u"2.0", ""}, {u"2.1", ""}, {u"2.10", ""},
        {u"1.10", "https://updates.example.com/old/updatefile.xml"}};
    for (const auto& c : cases) {
        CUpdaterSettings::Instance().SetAppVersion(c.version);
        EXPECT_EQ(U8(f.GetSequenceLocation(dir / "seq.xml")), c.location) << U8(c.version);
        EXPECT_EQ(U8(f.GetSequenceLocation(dir / "seq.enc")), c.location) << U8(c.version);
        EXPECT_EQ(U8(f.GetSequenceLocation(dir / "plain.xml")), "");
    }
    EXPECT_EQ(f.GetFileCount() + f.GetSectionCount(), 0);
}

TEST_F(UpdateFormsTest, SelfUpdateOnlyForANewerUpdater)
{
    const std::u16string running = CSelfUpdateInfo::RunningVersion();
    ASSERT_FALSE(running.empty());
    CSelfUpdateInfo& info = CSelfUpdateInfo::Instance();
    const CUpdateFile& f = CUpdateFile::Instance();
    const CEventData& onClose = CEventList::Instance().GetEvent(CEventList::ONCLOSE);
    auto prepare = [&](const std::string& general, const std::string& selfXml) {
        info.location.clear();
        info.version = running;
        info.sha256.clear();
        ParseText(Description(general).insert(0, ""));
        WriteSigned(dir / "selfupdate.xml", selfXml);
        CUpdateFile::Instance().PrepareSelfUpdate(dir / "selfupdate.xml");
    };
    const std::string newer = "<SELFUPDATE><VERSION>99.0.0.0</VERSION><LOCATION>https://updates.example.com/bin/mivo-updater</LOCATION>"
                              "<SHA256>ab</SHA256></SELFUPDATE>";
    // GENERAL/SELFUPDATE false: nothing whatever selfupdate.xml says.
    info.location.clear();
    ParseText("<UPDATEINFO><GENERAL><VERSION>1.0.010101</VERSION><SELFUPDATE>false</SELFUPDATE></GENERAL></UPDATEINFO>");
    WriteSigned(dir / "selfupdate.xml", newer);
    CUpdateFile::Instance().PrepareSelfUpdate(dir / "selfupdate.xml");
    EXPECT_EQ(f.GetFileCount() + onClose.GetActionCount(), 0);
    // The running version, and an older one: nothing.
    for (const std::string& v : {U8(running), std::string("0.9")}) {
        prepare("", "<SELFUPDATE><VERSION>" + v + "</VERSION><LOCATION>https://h/u</LOCATION></SELFUPDATE>");
        EXPECT_EQ(f.GetFileCount() + onClose.GetActionCount(), 0) << v;
    }
    // LOCATION before VERSION: the version is read, the location not.
    prepare("", "<SELFUPDATE><LOCATION>https://h/u</LOCATION><VERSION>0.5</VERSION></SELFUPDATE>");
    EXPECT_EQ(U8(info.version), "0.5");
    EXPECT_EQ(U8(info.location), "");
    // A newer updater: the record "Updater" and the replacement at ONCLOSE, the digest kept.
    prepare("<FILES><FILE name=\"app\"/></FILES>", newer);
    ASSERT_EQ(f.GetFileCount(), 2);
    const CFileData* u = f.GetFile(1);
    EXPECT_EQ(U8(u->name), "Updater");
    EXPECT_EQ(U8(u->location + u->version + u->check), "");
    ASSERT_EQ(u->GetActionCount(), 2);
    const auto* download = dynamic_cast<const CFileActionDownload*>(u->GetAction(0));
    const auto* copy = dynamic_cast<const CFileActionCopy*>(u->GetAction(1));
    ASSERT_TRUE(download && copy);
    EXPECT_EQ(U8(download->GetLocation(0)), "https://updates.example.com/bin/mivo-updater");
    EXPECT_EQ(U8(download->destination), temp + "mivo-updater");
    EXPECT_EQ(U8(download->sha256), "ab");
    EXPECT_EQ(U8(copy->oldLocation), temp + "mivo-updater");
    // Straight over the running program; no hand-over program at ONCLOSE.
    EXPECT_EQ(U8(copy->newLocation), U8(CUpdaterPaths::Instance().GetProgramFile()));
    EXPECT_TRUE(copy->overwrite);
    EXPECT_EQ(onClose.GetActionCount(), 0);
}

TEST_F(UpdateFormsTest, UnverifiedDescriptionsAreRefusedBeforeAnyReader)
{
    std::vector<std::string> calls;
    CUpdateFile& f = CUpdateFile::Instance();
    // Each file would act if it were read: a sequence hop for version 1.0, a newer updater.
    const std::string description = "<UPDATEINFO><GENERAL><VERSION>1.0.010101</VERSION></GENERAL><SEQUENCE><MINIMUMVERSION>9</MINIMUMVERSION>"
                                    "<LOCATION>https://h/next.xml</LOCATION></SEQUENCE><FILES><FILE name=\"f\"/></FILES></UPDATEINFO>";
    const std::string selfUpdate = "<SELFUPDATE><VERSION>99.0</VERSION><LOCATION>https://h/next</LOCATION></SELFUPDATE>";
    std::string xml;
    const struct { const char* what; std::function<void(const std::string&)> make; const char* line; } cases[] = {
        {"no signature", [&](const std::string& p) { WriteBytes(p, xml); std::remove((p + ".sig").c_str()); },
         "signature of %s not found"},
        {"another key", [&](const std::string& p) { WriteSigned(p, xml, "other.key"); }, "signature of %s not valid"},
        {"one byte changed", [&](const std::string& p) {
             WriteSigned(p, xml);
             std::string b = xml;
             b[b.find("next")] = 'N';
             WriteBytes(p, b);
         }, "signature of %s not valid"},
        {"empty signature", [&](const std::string& p) { WriteSigned(p, xml); WriteBytes(p + ".sig", ""); }, "signature of %s not valid"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const char* name : {"updatefile.xml", "hop.xml", "selfupdate.xml"}) {
            const std::string path = dir / name;
            xml = std::string(name) == "selfupdate.xml" ? selfUpdate : description;
            c.make(path);
            f.Clear();
            CEventList::Instance().Clear();
            OpenLog();
            calls.clear();
            f.SetReaderHook([&calls](const char* step) { calls.push_back(step); });
            std::string expectedLine = std::string("UPDATEFILE SIGNATURE ERROR: ") + c.line;
            expectedLine.replace(expectedLine.find("%s"), 2, name);
            if (std::string(name) == "updatefile.xml")
                EXPECT_FALSE(f.Parse(path));
            else if (std::string(name) == "hop.xml")
                EXPECT_EQ(U8(f.GetSequenceLocation(path)), "");
            else {
                ASSERT_TRUE(ParseText(Description("")));
                OpenLog();
                f.PrepareSelfUpdate(path);
            }
            EXPECT_TRUE(calls.empty() || std::string(name) == "selfupdate.xml") << calls.size();
            EXPECT_EQ(f.GetLastError(), UPDATE_ERROR_FILECORRUPT) << name;
            EXPECT_EQ(U8(f.GetLastErrorFile()), name);
            EXPECT_EQ(f.GetFileCount(), 0);
            EXPECT_EQ(CEventList::Instance().GetEvent(CEventList::ONCLOSE).GetActionCount(), 0);
            EXPECT_TRUE(LogHas(expectedLine)) << expectedLine;
            f.SetReaderHook(nullptr);
        }
    }
    // Signed with the test key, the hop is followed, the description read, the updater added.
    xml = description;
    WriteSigned(dir / "hop.xml", xml);
    CUpdaterSettings::Instance().SetAppVersion(u"1.0");
    EXPECT_EQ(U8(f.GetSequenceLocation(dir / "hop.xml")), "https://h/next.xml");
    EXPECT_EQ(f.GetLastError(), UPDATE_ERROR_NONE);
    EXPECT_TRUE(ParseText(xml));
    WriteSigned(dir / "selfupdate.xml", selfUpdate);
    f.PrepareSelfUpdate(dir / "selfupdate.xml");
    EXPECT_EQ(f.GetFileCount(), 2);
    EXPECT_EQ(CEventList::Instance().GetEvent(CEventList::ONCLOSE).GetActionCount(), 0);
}

TEST_F(UpdateFormsTest, SignedDescriptionReadsLikeItsBytesWithoutTheCheck)
{
    const std::string bytes = "\xFF\xFE" + TextToUtf16LeBytes(RichDescription());
    std::vector<std::string> calls;
    CUpdateFile::Instance().SetReaderHook([&calls](const char* step) { calls.push_back(step); });
    const std::string signedDump = ParsedDump(bytes);
    EXPECT_EQ(calls, (std::vector<std::string>{"LoadDocument", "ParseDocument"}));
    CEventList::Instance().Clear();
    CUpdateFile plain;
    CXmlDocument doc;
    plain.DecodeDocument(bytes, doc);
    ASSERT_TRUE(plain.ParseDocument(doc));
    EXPECT_EQ(Dump(plain), signedDump);
}

TEST(UpdateTrust, MakerKeysAreTheBuildsAndDigestsAreChecked)
{
    ScratchDir dir;
    ASSERT_EQ(MakerPublicKeys().size(), static_cast<size_t>(MIVO_UPDATER_KEY_COUNT));
    if (MIVO_UPDATER_KEY_COUNT > 0) {
        EXPECT_EQ(MakerPublicKeys()[0], ReadBytes(KeyFile("test-maker.pub.pem")));
    } else {
        // Built without keys: every description is refused.
        WriteSigned(dir / "u.xml", Description(""));
        std::string bytes;
        EXPECT_FALSE(ReadSignedFile(dir / "u.xml", bytes));
    }
    WriteBytes(dir / "a.zip", "payload");
    const std::u16string digest = Utf8ToUtf16(Capture("sha256sum '" + (dir / "a.zip") + "'").substr(0, 64));
    EXPECT_TRUE(CheckFileDigest(dir / "a.zip", digest));
    EXPECT_TRUE(CheckFileDigest(dir / "a.zip", UpperCaseCopy(digest)));
    EXPECT_FALSE(CheckFileDigest(dir / "a.zip", u""));
    std::u16string other = digest;
    other[0] = other[0] == u'0' ? u'1' : u'0';
    EXPECT_FALSE(CheckFileDigest(dir / "a.zip", other));
    EXPECT_FALSE(CheckFileDigest(dir / "missing.zip", digest));
}

TEST(UpdateTrust, SequenceChainStopsAtFourHopsAndRepeats)
{
    CSequenceChain chain(u"https://h/a.xml");
    EXPECT_FALSE(chain.Visit(u"https://h/a.xml"));
    for (const char16_t* next : {u"https://h/b.xml", u"https://h/c.xml", u"https://h/d.xml", u"https://h/e.xml"})
        EXPECT_TRUE(chain.Visit(next));
    EXPECT_EQ(chain.GetHops(), 4);
    EXPECT_FALSE(chain.Visit(u"https://h/f.xml"));
    CSequenceChain loop(u"https://h/a.xml");
    EXPECT_TRUE(loop.Visit(u"https://h/b.xml"));
    EXPECT_FALSE(loop.Visit(u"https://h/a.xml"));
}

TEST_F(UpdateFormsTest, CredentialsOnlyForTheUpdateHostAndNeverInTheAddress)
{
    CUpdaterSettings::Instance().SetFtpCredentials(u"ftpuser", u"s3cret-ftp");
    CUpdaterSettings::Instance().SetHttpCredentials(u"httpuser", u"s3cret-http");
    ASSERT_TRUE(ParseText(Description(
        "<FILES><FILE name=\"f\"><ACTION type=\"download\">"
        "<LOCATION>ftp://%ftpusername%:%ftppassword%@updates.example.com/mivo/a.zip</LOCATION>"
        "<LOCATION>http://%httpusername%:%httppassword%@evil.example.org/b.zip</LOCATION>"
        "<LOCATION>https://evil.example.org/c.zip?p=%HTTPPASSWORD%</LOCATION>"
        "<LOCATION>https://updates.example.com:8443/d.zip</LOCATION></ACTION></FILE></FILES>"
        "<POPUPMENU><ITEM><TEXT>t</TEXT><BITMAP>https://%httpusername%:%httppassword%@UPDATES.example.com/i.png</BITMAP></ITEM></POPUPMENU>")));
    const CUpdateFile& f = CUpdateFile::Instance();
    const auto* d = dynamic_cast<const CFileActionDownload*>(f.GetFile(0)->GetAction(0));
    ASSERT_TRUE(d);
    ASSERT_EQ(d->GetLocationCount(), 4);
    const struct { const char* address; const char* user; const char* password; } expected[] = {
        {"ftp://updates.example.com/mivo/a.zip", "ftpuser", "s3cret-ftp"},
        {"http://evil.example.org/b.zip", "", ""},
        {"https://evil.example.org/c.zip?p=", "", ""},
        {"https://updates.example.com:8443/d.zip", "", ""},
    };
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(U8(d->sources[static_cast<size_t>(i)].address), expected[i].address);
        EXPECT_EQ(U8(d->sources[static_cast<size_t>(i)].userName), expected[i].user);
        EXPECT_EQ(U8(d->sources[static_cast<size_t>(i)].password), expected[i].password);
    }
    EXPECT_EQ(U8(f.GetPopupMenuItem(0).bitmap), "https://UPDATES.example.com/i.png");
    EXPECT_EQ(U8(f.GetPopupMenuItem(0).bitmapSource.password), "s3cret-http");
    const auto* bitmap = dynamic_cast<const CFileActionDownload*>(f.GetFile(1)->GetAction(0));
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(U8(bitmap->sources[0].userName), "httpuser");
    EXPECT_EQ(Dump(f).find("s3cret"), std::string::npos);
    EXPECT_FALSE(LogContains("s3cret"));
}

TEST_F(UpdateFormsTest, DamagedInputFailsWithALogLineOrReadsNeverCrashes)
{
    const std::u16string doc = RichDescription();
    const std::string forms[] = {Utf16ToCp1252(doc), "\xFF\xFE" + TextToUtf16LeBytes(doc),
                                 EncryptedForm(dir.path(), HexGroups(doc))};
    std::mt19937 rng(1080);
    auto check = [&](const std::string& bytes) {
        CUpdateFile model;
        CEventList::Instance().Clear();
        OpenLog();
        CXmlDocument xml;
        model.DecodeDocument(bytes, xml);
        const bool ok = model.ParseDocument(xml);
        const std::vector<std::string> lines = LogLines();
        if (!ok) {
            bool logged = false;
            for (const std::string& l : lines)
                logged = logged || l.find("ERROR") != std::string::npos;
            EXPECT_TRUE(logged);
        }
        EXPECT_LE(model.GetFileCount(), CUpdateFile::kMaxFiles);
        EXPECT_LE(model.GetPopupMenuItemCount(), CUpdateFile::kMaxPopupItems);
        EXPECT_LE(model.GetFeatureCount(), CUpdateFile::kMaxFeatures);
        for (int i = 0; i < model.GetFileCount(); ++i)
            for (int a = 0; a < model.GetFile(i)->GetActionCount(); ++a)
                EXPECT_NE(model.GetFile(i)->GetAction(a), nullptr);
        return ok;
    };
    int good = 0, failed = 0;
    for (const std::string& form : forms) {
        for (int i = 0; i < 120; ++i) {
            const std::string cut = form.substr(0, rng() % (form.size() + 1));
            (check(cut) ? good : failed)++;
            std::string flipped = form;
            for (int k = 0; k < 1 + int(rng() % 4); ++k)
                flipped[rng() % flipped.size()] ^= static_cast<char>(1 << (rng() % 8));
            (check(flipped) ? good : failed)++;
        }
    }
    EXPECT_GT(good, 0);
    EXPECT_GT(failed, 0);
    // 100 000 nested SECTION elements: read up to the table's capacity, no deeper.
    std::string nested = "<UPDATEINFO><GENERAL><VERSION>1</VERSION></GENERAL><SECTIONS>";
    for (int i = 0; i < 100000; ++i)
        nested += "<SECTION name=\"s\">";
    for (int i = 0; i < 100000; ++i)
        nested += "</SECTION>";
    nested += "</SECTIONS></UPDATEINFO>";
    {
        CUpdateFile model;
        CXmlDocument xml;
        model.DecodeDocument(nested, xml);
        model.ParseDocument(xml);
        EXPECT_EQ(model.GetSectionCount(), CUpdateFile::kMaxSections);
        EXPECT_EQ(U8(model.GetSection(CUpdateFile::kMaxSections - 1)->parent), "s");
    }
    // A 10 MB text element.
    {
        CUpdateFile model;
        CXmlDocument xml;
        model.DecodeDocument("<UPDATEINFO><GENERAL><VERSION>1</VERSION><LICENSE>" + std::string(10 << 20, 'a')
                                 + "</LICENSE></GENERAL></UPDATEINFO>",
                             xml);
        EXPECT_TRUE(model.ParseDocument(xml));
        EXPECT_EQ(model.GetLicenseText().size(), size_t(10 << 20));
    }
}
