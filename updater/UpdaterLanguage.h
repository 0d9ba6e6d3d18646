// The updater's texts by string id: the loaded language file ("lng/<language>.xml") with the
// built-in English string table as fallback.
#pragma once

#include "XmlDocument.h"

#include <functional>
#include <mutex>
#include <string>
#include <vector>

inline constexpr const char16_t* REQUIRED_LANGUAGE_VERSION = u"0.8.1.5";

class CUpdaterLanguage
{
public:
    static CUpdaterLanguage& Instance();
    CUpdaterLanguage();

    bool Load(const std::string& path, const std::u16string& name, bool showErrors);
    // Loads "<updater folder>/lng/<language>.xml" for the identifier; false without an entry.
    bool ChooseBySystemLanguage(int languageId, const std::u16string& updaterFolder);
    std::u16string GetString(int id);
    std::u16string GetText(int id);
    static std::u16string GetKeyOfId(int id);
    static std::u16string GetEnglishText(int id);
    void Reset();
    std::u16string GetLanguageName() const { return m_name; }
    std::u16string GetLanguageVersion() const { return m_version; }
    std::u16string GetTranslator() const { return m_translator; }
    // The language named for an identifier by the table, empty when none.
    std::u16string LanguageOfId(int languageId) const;

    // Where error messages go (the user interface's message box).
    void SetErrorSink(std::function<void(const std::u16string&)> sink) { m_errorSink = std::move(sink); }

private:
    struct Entry
    {
        std::u16string name;
        std::vector<int> ids;
    };
    void BuildLanguageTable();
    bool ReadHeader();

    std::mutex m_lock;
    std::u16string m_name, m_translator, m_version;
    CXmlDocument m_doc;
    bool m_loaded = false;
    std::vector<Entry> m_table;
    std::function<void(const std::u16string&)> m_errorSink;
};

// The system's language as a Windows language identifier, from LC_ALL, LC_MESSAGES or LANG
// ("fr_CA.UTF-8" gives 3084); 1033 (English) when none names a known language.
int SystemLanguageId();
// The printf conversions of a text ("%s", "%d", ...) in order; "%%" is none.
std::string FormatConversions(const std::u16string& text);
