/*
 * Supplies the updater's texts by number, from a loaded XML language file where its translation
 * fits and from the built-in English table otherwise. SystemLanguageId turns the locale variables
 * into a language id, ChooseBySystemLanguage maps such an id to a file under lng/, and Load parses
 * that file and leaves the document positioned inside DATA. GetText searches there for the key.
 * Load, Reset and GetText share the document and its position under m_lock.
 */
#include "UpdaterLanguage.h"

#include "FileFunctions.h"
#include "LanguageTables.h"

#include "base/widetext.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

namespace {

const char16_t kAuthorCredit[] = u"Mivo";

}  // namespace

CUpdaterLanguage& CUpdaterLanguage::Instance()
{
    static CUpdaterLanguage language;
    return language;
}

CUpdaterLanguage::CUpdaterLanguage()
{
    BuildLanguageTable();
    m_name = u"English (default)";
}

void CUpdaterLanguage::BuildLanguageTable()
{
    // Each name is also a file name under lng/: 3079 gives german and so lng/german.xml. An id
    // belongs under one name only, since LanguageOfId returns the first match.
    m_table = {
        {u"czech", {1029}},       {u"danish", {1030}},           {u"dutch", {1043, 2067}},
        {u"finnish", {1035}},     {u"french", {1036, 2060, 3084, 4108}},
        {u"german", {1031, 2055, 3079}}, {u"greek", {1032}},     {u"hungarian", {1038}},
        {u"icelandic", {1039}},   {u"italian", {1040, 2064}},    {u"norwegian", {1044, 2068}},
        {u"polish", {1045}},      {u"portuguese", {1046}},       {u"russian", {1049}},
        {u"slovak", {1051}},      {u"spanish", {1034, 2058, 3082}}, {u"swedish", {1053}},
        {u"turkish", {1055}},
    };
}

void CUpdaterLanguage::Reset()
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_doc.SetDoc(u"");
    m_loaded = false;
    m_translator.clear();
    m_version.clear();
}

// Fails at the first element missing. On success the position stays inside DATA, where GetText
// looks for its keys, so moving it out afterwards would break the lookups. The caller holds
// m_lock.
bool CUpdaterLanguage::ReadHeader()
{
    CXmlDocument& d = m_doc;
    if (!d.FindElem(u"UPDATERLANGUAGE") || !d.IntoElem() || !d.FindElem(u"INFO") || !d.IntoElem())
        return false;
    if (!d.FindElem(u"LANGUAGE"))
        return false;
    m_name = d.GetData();
    d.ResetMainPos();
    if (!d.FindElem(u"VERSION"))
        return false;
    m_version = d.GetData();
    if (!d.FindElem(u"TRANSLATOR"))
        return false;
    m_translator = d.GetData();
    d.OutOfElem();
    d.ResetMainPos();
    if (!d.FindElem(u"DATA") || !d.IntoElem())
        return false;
    return true;
}

bool CUpdaterLanguage::Load(const std::string& path, const std::u16string& name, bool showErrors)
{
    // Reset takes m_lock itself, so it must run before the guard below; one thread cannot lock a
    // std::mutex twice.
    Reset();
    std::lock_guard<std::mutex> guard(m_lock);
    struct stat st{};
    if (stat(path.c_str(), &st) != 0) {
        m_name = u"English (default)";
        return false;
    }
    m_doc.SetDoc(ReadTextFile(path));
    if (!ReadHeader()) {
        m_doc.SetDoc(u"");
        return false;
    }
    if (m_name.empty())
        m_name = name;
    if (CFileFunctions::CompareVersions(m_version, REQUIRED_LANGUAGE_VERSION) == 2) {
        const std::u16string message = u"You are using a wrong version (" + m_version
                                       + u") of the language file!\nYou should use version "
                                       + REQUIRED_LANGUAGE_VERSION
                                       + u"! Updater will now use default language (English)";
        // The sink runs while m_lock is held, so it must not call Load, Reset, GetText or
        // GetString on this object.
        if (showErrors && m_errorSink)
            m_errorSink(message);
        m_name = u"english";
        m_doc.SetDoc(u"");
        return false;
    }
    m_loaded = true;
    return true;
}

std::u16string CUpdaterLanguage::LanguageOfId(int languageId) const
{
    for (const Entry& e : m_table)
        for (int id : e.ids)
            if (id == languageId)
                return e.name;
    return std::u16string();
}

bool CUpdaterLanguage::ChooseBySystemLanguage(int languageId, const std::u16string& updaterFolder)
{
    const std::u16string language = LanguageOfId(languageId);
    if (language.empty()) {
        Reset();
        m_name = u"English (default)";
        m_translator = kAuthorCredit;
        return false;
    }
    std::u16string folder = updaterFolder;
    if (!folder.empty() && folder.back() != u'/')
        folder += u'/';
    // The result of Load is not passed on: true means that the id has a language, even if its file
    // was missing or rejected, and GetString then answers in English.
    Load(Utf16ToUtf8(folder + u"lng/" + language + u".xml"), language, true);
    return true;
}

std::u16string CUpdaterLanguage::GetKeyOfId(int id)
{
    for (int i = 0; i < kLanguageKeyCount; ++i)
        if (kLanguageKeys[i].id == id)
            return WideFromAscii(kLanguageKeys[i].key);
    return std::u16string();
}

std::u16string CUpdaterLanguage::GetEnglishText(int id)
{
    for (int i = 0; i < kEnglishTextCount; ++i)
        if (kEnglishTexts[i].id == id)
            return kEnglishTexts[i].text;
    return std::u16string();
}

std::u16string CUpdaterLanguage::GetText(int id)
{
    const std::u16string key = GetKeyOfId(id);
    if (key.empty())
        return std::u16string();
    std::lock_guard<std::mutex> guard(m_lock);
    if (!m_loaded)
        return std::u16string();
    m_doc.ResetMainPos();
    std::u16string text;
    if (m_doc.FindElem(key) && m_doc.GetTagName() == key)
        text = m_doc.GetData();
    m_doc.ResetMainPos();
    std::u16string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // Turns the two characters backslash and n into one line break; a backslash before
        // anything else, or at the end, is copied unchanged.
        if (text[i] == u'\\' && i + 1 < text.size() && text[i + 1] == u'n') {
            out += u'\n';
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::u16string CUpdaterLanguage::GetString(int id)
{
    const std::u16string english = GetEnglishText(id);
    const std::u16string text = GetText(id);
    // A translation is a format of the caller's arguments: it is taken only with the English
    // text's conversions, in the same number, order and kind.
    if (!text.empty() && FormatConversions(text) == FormatConversions(english))
        return text;
    return english;
}

// Collects the conversions of a printf-style text so that GetString can compare two texts. "%d of
// %5.1f%%" gives "%d%5.1f", since a doubled percent takes no argument. Width and precision count
// too, so %5d does not match %d. A lone percent at the end gives "%?".
std::string FormatConversions(const std::u16string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != u'%')
            continue;
        size_t k = i + 1;
        if (k < text.size() && text[k] == u'%') {
            i = k;
            continue;
        }
        // Flags, width, precision and length, then the conversion letter, kept whole.
        std::string spec = "%";
        while (k < text.size() && text[k] < 0x80 && std::strchr("-+ #0123456789.*hlLqjzt", static_cast<char>(text[k])))
            spec += static_cast<char>(text[k++]);
        spec += k < text.size() && text[k] < 0x80 ? static_cast<char>(text[k]) : '?';
        out += spec;
        i = k;
    }
    return out;
}

int SystemLanguageId()
{
    // The first match wins, so a prefix with a region must stand before its bare language: with nl
    // first, nl_BE would give 1043 instead of 2067.
    static const struct { const char* prefix; int id; } kLocales[] = {
        {"cs", 1029}, {"da", 1030}, {"nl_BE", 2067}, {"nl", 1043}, {"fi", 1035},
        {"fr_BE", 2060}, {"fr_CA", 3084}, {"fr_CH", 4108}, {"fr", 1036},
        {"de_CH", 2055}, {"de_AT", 3079}, {"de", 1031}, {"el", 1032}, {"hu", 1038}, {"is", 1039},
        {"it_CH", 2064}, {"it", 1040}, {"nn", 2068}, {"nb", 1044}, {"no", 1044}, {"pl", 1045},
        {"pt", 1046}, {"ru", 1049}, {"sk", 1051}, {"es_MX", 2058}, {"es", 3082}, {"sv", 1053},
        {"tr", 1055},
    };
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(var);
        if (!v || !*v)
            continue;
        const std::string value(v);
        for (const auto& l : kLocales) {
            const size_t n = std::strlen(l.prefix);
            // The prefix must not run on into another letter: de_AT.UTF-8 gives 3079, while fil_PH
            // is not taken for fi.
            if (value.compare(0, n, l.prefix) == 0 && (value.size() == n || !std::isalpha(static_cast<unsigned char>(value[n]))))
                return l.id;
        }
        // The first variable that is set and not empty decides, even when its locale is not
        // listed. 1033 has no entry in the language table, so ChooseBySystemLanguage stays with
        // English.
        return 1033;
    }
    return 1033;
}
