/*
 * Writes small XML language files into a scratch folder, loads them into CUpdaterLanguage and
 * compares the texts it returns by number with the expected ones. LanguageFile builds the usual
 * file, WriteBytes stores it, Load reads it and GetString answers, with the built-in English for
 * each text the file lacks or gives in an unusable form. A refused or missing file has to leave
 * English in force, even when another language was loaded before. The last test needs no file: it
 * walks the static table of keys and English texts.
 */
#include "UpdaterLanguage.h"

#include "TestUtil.h"

#include "base/CString.h"

#include <gtest/gtest.h>

#include <random>
#include <sys/stat.h>

using namespace updater_test;

namespace {

// Returns Windows-1252 bytes, not UTF-8: \xe7 is the c with cedilla. A non-empty info replaces the
// whole content of the header, and version is then ignored.
std::string LanguageFile(const std::string& version, const std::string& data,
                         const std::string& info = std::string())
{
    // The literal is split after \xe7 because a hex escape takes in every hex digit that follows,
    // and the a of "ais" is one.
    return "<?xml version=\"1.0\"?>\r\n<UPDATERLANGUAGE>\r\n<INFO>"
           + (info.empty() ? "<LANGUAGE>Fran\xe7" "ais</LANGUAGE><VERSION>" + version + "</VERSION><TRANSLATOR>T</TRANSLATOR>" : info)
           + "</INFO>\r\n<DATA>" + data + "</DATA>\r\n</UPDATERLANGUAGE>\r\n";
}

}  // namespace

TEST(UpdaterLanguage, TranslationsWithEnglishFallback)
{
    ScratchDir dir;
    const std::string file = dir / "french.xml";
    // The doubled backslash puts a backslash and an n into the file; the check of 10017 expects
    // them back as one line break.
    WriteBytes(file, LanguageFile("0.8.1.5",
                                  "<IDS_GENERAL_OK>Oui</IDS_GENERAL_OK><ids_general_yes>oui</ids_general_yes>"
                                  "<IDS_SILENT_FINISH>Pr\xeat !\\nVersion : %s</IDS_SILENT_FINISH>"
                                  "<IDS_QUESTION_CLOSE>%s %s</IDS_QUESTION_CLOSE>"
                                  "<IDS_ERROR_FILENOTFOUND>Fichier %d absent</IDS_ERROR_FILENOTFOUND>"
                                  "<IDS_ERROR_NODISKSPACE>Il manque %d Mo (100%%)</IDS_ERROR_NODISKSPACE>"
                                  "<IDS_GENERAL_NO></IDS_GENERAL_NO>"));
    CUpdaterLanguage lang;
    EXPECT_EQ(lang.GetString(10001), u"OK");
    ASSERT_TRUE(lang.Load(file, u"french", true));
    EXPECT_EQ(lang.GetLanguageName(), u"Fran\u00e7ais");
    EXPECT_EQ(lang.GetString(10001), u"Oui");
    // The file has no element for 10002, so the English text stands in.
    EXPECT_EQ(lang.GetString(10002), u"Cancel");
    EXPECT_EQ(lang.GetString(10003), u"Yes");  // lower-case element matches nothing
    EXPECT_EQ(lang.GetString(10004), u"No");   // empty text
    EXPECT_EQ(lang.GetString(10017), u"Pr\u00eat !\nVersion : %s");
    // Conversions unlike the English text's: the English text is used.
    EXPECT_EQ(lang.GetString(10008), u"Are you sure you want to stop updating %s?");
    // The translation has %d where the English has %s, so a caller's string argument would be read
    // as a number. 10008 above differs in the count instead: two conversions against one.
    EXPECT_EQ(lang.GetString(10024), u"File %s not found");
    // Here the conversions agree, so the translation is used; the percent sign comes back still
    // doubled, as a format string needs it.
    EXPECT_EQ(lang.GetString(10023), u"Il manque %d Mo (100%%)");
    // GetText returns the file's text without the conversion check, so its result must not be
    // formatted with the arguments meant for the English text.
    EXPECT_EQ(lang.GetText(10008), u"%s %s");
    EXPECT_EQ(CUpdaterLanguage::GetKeyOfId(10175), u"IDS_CONFIRMATION_CLOSEAPPLICATION_USER_EXPLANATION");
    // 10140 is a gap in the numbering: it has no key, and its text is empty.
    EXPECT_EQ(CUpdaterLanguage::GetKeyOfId(10140), u"");
    EXPECT_EQ(lang.GetString(10140), u"");
    lang.Reset();
    EXPECT_EQ(lang.GetString(10001), u"OK");
    // A UTF-16 file with its mark reads the same.
    const std::u16string wide = Cp1252ToUtf16(LanguageFile("0.9", "<IDS_GENERAL_OK>\xc9</IDS_GENERAL_OK>"));
    WriteBytes(dir / "w.xml", "\xFF\xFE" + TextToUtf16LeBytes(wide));
    ASSERT_TRUE(lang.Load(dir / "w.xml", u"w", false));
    EXPECT_EQ(lang.GetString(10001), u"\u00c9");

    // Files made by glibc iconv from UTF-8 text: UTF-16LE behind its mark, and Windows-1252.
    WriteBytes(dir / "src.xml", "<?xml version=\"1.0\"?>\r\n<UPDATERLANGUAGE><INFO><LANGUAGE>Fran\xc3\xa7" "ais</LANGUAGE>"
                                "<VERSION>0.9</VERSION><TRANSLATOR>Zo\xc3\xa9</TRANSLATOR></INFO><DATA>"
                                "<IDS_GENERAL_CANCEL>\xc3\x89" "chap \xe2\x82\xac \xc5\x93</IDS_GENERAL_CANCEL>"
                                "</DATA></UPDATERLANGUAGE>\r\n");
    // iconv writes no mark for UTF-16LE, so printf puts the bytes FF FE in front. The euro sign
    // and the oe ligature lie between 0x80 and 0x9F in Windows-1252, where Latin-1 has control
    // codes, so reading ansi.xml as Latin-1 would fail the check below.
    ASSERT_EQ(RunShell("cd '" + dir.path() + "' && { printf '\\377\\376'; iconv -f UTF-8 -t UTF-16LE src.xml; } > u16.xml"
                       " && iconv -f UTF-8 -t CP1252 src.xml > ansi.xml"), 0);
    for (const char* name : {"u16.xml", "ansi.xml"}) {
        // A new object for each file, so that the second cannot pass on texts left from the first.
        CUpdaterLanguage l;
        ASSERT_TRUE(l.Load(dir / name, u"fr", false)) << name;
        EXPECT_EQ(l.GetLanguageName(), u"Fran\u00e7ais") << name;
        EXPECT_EQ(l.GetString(10002), u"\u00c9chap \u20ac \u0153") << name;
    }
}

TEST(UpdaterLanguage, VersionsAndHeaderChecks)
{
    ScratchDir dir;
    const struct { std::string version; bool taken; } versions[] = {
        {"0.8.1.4", false}, {"0.8.1.5", true}, {"0.8.1.5.0", true}, {"0.9", true}, {"", false}};
    for (const auto& v : versions) {
        WriteBytes(dir / "l.xml", LanguageFile(v.version, "<IDS_GENERAL_OK>Oui</IDS_GENERAL_OK>"));
        CUpdaterLanguage lang;
        std::u16string shown;
        lang.SetErrorSink([&](const std::u16string& m) { shown = m; });
        EXPECT_EQ(lang.Load(dir / "l.xml", u"french", true), v.taken) << v.version;
        EXPECT_EQ(lang.GetString(10001), v.taken ? u"Oui" : u"OK");
        if (!v.taken) {
            // A refused version gives the name "english", while a missing file gives "English
            // (default)", as the end of this test shows.
            EXPECT_EQ(lang.GetLanguageName(), u"english");
            EXPECT_EQ(U8(shown), "You are using a wrong version (" + v.version + ") of the language file!\n"
                                 "You should use version 0.8.1.5! Updater will now use default language (English)");
        }
    }
    // TRANSLATOR before VERSION fails the header.
    WriteBytes(dir / "t.xml", LanguageFile("", "<IDS_GENERAL_OK>Oui</IDS_GENERAL_OK>",
                                           "<LANGUAGE>x</LANGUAGE><TRANSLATOR>T</TRANSLATOR><VERSION>0.9</VERSION>"));
    CUpdaterLanguage lang;
    // Version 0.9 would be accepted, so the refusal comes from the order of the header elements
    // alone.
    EXPECT_FALSE(lang.Load(dir / "t.xml", u"x", false));
    EXPECT_EQ(lang.GetString(10001), u"OK");
    // An empty LANGUAGE takes the caller's name.
    WriteBytes(dir / "n.xml", LanguageFile("", "", "<LANGUAGE></LANGUAGE><VERSION>1.0</VERSION><TRANSLATOR>T</TRANSLATOR>"));
    ASSERT_TRUE(lang.Load(dir / "n.xml", u"given", false));
    EXPECT_EQ(lang.GetLanguageName(), u"given");
    // The object still holds the language "given" here; the failed load has to drop it, not keep
    // it.
    EXPECT_FALSE(lang.Load(dir / "missing.xml", u"x", false));
    EXPECT_EQ(lang.GetLanguageName(), u"English (default)");
}

TEST(UpdaterLanguage, SystemLanguageChoosesTheFile)
{
    ScratchDir dir;
    mkdir((dir / "lng").c_str(), 0700);
    WriteBytes(dir / "lng/french.xml", LanguageFile("0.9", "<IDS_GENERAL_OK>Oui</IDS_GENERAL_OK>"));
    CUpdaterLanguage lang;
    // The path passed is the parent folder: the file is found in lng below it.
    EXPECT_TRUE(lang.ChooseBySystemLanguage(3084, Utf8ToUtf16(dir.path())));
    EXPECT_EQ(lang.GetString(10001), u"Oui");
    // A false result also replaces the French loaded just before, in both name and texts.
    EXPECT_FALSE(lang.ChooseBySystemLanguage(1033, Utf8ToUtf16(dir.path())));
    EXPECT_EQ(lang.GetLanguageName(), u"English (default)");
    EXPECT_EQ(lang.GetString(10001), u"OK");
    // 5132 (0x140C) shares its low byte with 3084 (0x0C0C) and still finds no file, so that byte
    // alone does not decide the language.
    EXPECT_FALSE(lang.ChooseBySystemLanguage(5132, Utf8ToUtf16(dir.path())));
    EXPECT_EQ(lang.LanguageOfId(2060), u"french");

    // LC_ALL wins over LANG, hence 3079 for de_AT. The encoding suffix is optional, and "frx" must
    // not match as French by its first two letters: it gives 1033, like C.
    const struct { const char* lcAll; const char* lang; int id; } envs[] = {
        {"", "fr_CA.UTF-8", 3084}, {"", "fr_FR.UTF-8", 1036}, {"de_AT.UTF-8", "fr_FR", 3079},
        {"", "en_GB.UTF-8", 1033}, {"", "C.UTF-8", 1033}, {"", "frx", 1033}, {"", "es_ES", 3082}};
    for (const auto& e : envs) {
        dir.Set("LC_ALL", e.lcAll);
        // Emptied so that a value from the machine running the test cannot decide before LANG
        // does.
        dir.Set("LC_MESSAGES", "");
        dir.Set("LANG", e.lang);
        EXPECT_EQ(SystemLanguageId(), e.id) << e.lang;
    }
}

TEST(UpdaterLanguage, DamagedFilesGiveEnglish)
{
    ScratchDir dir;
    const std::string good = LanguageFile("0.9", "<IDS_GENERAL_OK>Oui</IDS_GENERAL_OK><IDS_GENERAL_CANCEL>Annuler</IDS_GENERAL_CANCEL>");
    // The fixed seed gives the same 400 files on every run, so a failing i can be repeated.
    std::mt19937 rng(33);
    for (int i = 0; i < 400; ++i) {
        // The cut may fall anywhere from 0 bytes to the full length, so empty and uncut files
        // occur too.
        std::string b = good.substr(0, rng() % (good.size() + 1));
        // Overwrites up to two bytes; the check for an empty string also avoids a modulo by zero.
        for (int k = rng() % 3; k > 0 && !b.empty(); --k)
            b[rng() % b.size()] = static_cast<char>(rng());
        if (i % 40 == 0)
            b.insert(b.size() / 2, std::string(100000, 'z'));
        if (i % 9 == 0)
            b = "\xFF\xFE" + TextToUtf16LeBytes(Cp1252ToUtf16(b)) + "\x01";  // odd length
        WriteBytes(dir / "d.xml", b);
        CUpdaterLanguage lang;
        // The result is ignored, since some of the files are still whole enough to load.
        lang.Load(dir / "d.xml", u"d", false);
        const std::u16string ok = lang.GetString(10001);
        // Any text that is not empty passes, because an overwritten byte may fall inside "Oui" and
        // change it.
        EXPECT_TRUE(ok == u"OK" || ok == u"Oui" || !ok.empty()) << i;
        EXPECT_FALSE(lang.GetString(10002).empty());
    }
}

// Every key has its built-in English text, and the texts the callers format carry the
// conversions in the order those callers fill them (their translations are checked against it).
TEST(UpdaterLanguage, EnglishTableCoversEveryKey)
{
    int keys = 0;
    for (int id = 10001; id <= 10179; ++id) {
        if (CUpdaterLanguage::GetKeyOfId(id).empty())
            continue;
        ++keys;
        EXPECT_FALSE(CUpdaterLanguage::GetEnglishText(id).empty()) << id;
    }
    // The range holds 179 numbers, so 11 of them are gaps. Adding or removing a key means changing
    // this count.
    EXPECT_EQ(keys, 168);

    // The second column joins the conversions of a text in order, so "%s%d%s" means string,
    // number, string; an empty one demands a text without conversions.
    const struct { const char* key; const char* conversions; } kFormats[] = {
        {"IDS_FULL_WELCOME_EXPLANATION", "%s"}, {"IDS_FULL_CHECKVERSION_EXPLANATION", "%s"},
        {"IDS_FULL_DOWNLOAD_EXPLANATION", "%s"}, {"IDS_FULL_INSTALL_EXPLANATION", "%s"},
        {"IDS_FULL_SELECTUPDATE_EXPLANATION", "%s"}, {"IDS_ERROR_FILENOTFOUND_MORE", "%s"},
        {"IDS_ERROR_CLOSEAPP_EXPLANATION", "%s"}, {"IDS_ERROR_CLOSEAPP_MORE", "%s"},
        {"IDS_ERROR_FILECORRUPT_MORE", "%s"}, {"IDS_ERROR_UNZIPFILE_MORE", "%s"}, {"IDS_ERROR_NOKEY_EXPLANATION", "%s"},
        {"IDS_INFORMATION_RESTARTSYSTEM_EXPLANATION", "%s"}, {"IDS_WARNING_REGISTER_EXPLANATION", "%s"},
        {"IDS_FULL_FINISH_EXPLANATION", "%s%s"},
        {"IDS_CONFIRMATION_STOPUPDATING_EXPLANATION", "%s%s%s"},
        {"IDS_CONFIRMATION_DELETEFILE_EXPLANATION", "%s%s%s"},
        {"IDS_CONFIRMATION_CLOSEAPPLICATION_EXPLANATION", "%s%s%s"},
        {"IDS_CONFIRMATION_REGISTER_EXPLANATION", "%s%s%s"}, {"IDS_RESTORE_EXPLANATION", "%s%s%s"},
        {"IDS_CONFIRMATION_CLOSEAPPLICATION_USER_EXPLANATION", "%s%s%s"},
        {"IDS_CLOSEAPPLICATION_EXPLANATION", "%s%d%s"},
        {"IDS_FULL_WELCOME_TITLE", ""}, {"IDS_FULL_INSTALL_SUBTITLE", ""}, {"IDS_FULL_ROLLBACK_EXPLANATION", ""},
        {"IDS_ERROR_NODISKSPACE_MORE", ""}, {"IDS_ABOUT_TITLE", ""}, {"IDS_LOGVIEWER_TITLE", ""},
    };
    for (const auto& f : kFormats) {
        int id = 0;
        for (int i = 10001; i <= 10179 && id == 0; ++i)
            if (CUpdaterLanguage::GetKeyOfId(i) == WideFromAscii(f.key))
                id = i;
        // 0 means that no number has this key; stopping here keeps a misspelled key from being
        // compared with the text of number 0.
        ASSERT_NE(id, 0) << f.key;
        EXPECT_EQ(FormatConversions(CUpdaterLanguage::GetEnglishText(id)), f.conversions) << f.key;
    }
    // Texts kept word for word.
    EXPECT_EQ(CUpdaterLanguage::GetEnglishText(10162), u"Auto-detect proxy settings (recommended)");
    EXPECT_EQ(CUpdaterLanguage::GetEnglishText(10084), u"Authentication needed");
    EXPECT_EQ(CUpdaterLanguage::GetEnglishText(10155), u"Updater - Restore");
}
