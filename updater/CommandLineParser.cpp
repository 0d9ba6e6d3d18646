/*
 * Turns a command line into a list of options with values, checked against a table of definitions.
 * AddOption and DefineUpdaterOptions fill that table and have to run before Parse, since a word
 * that matches no definition ends parsing with an exception. Parse cuts the text into words, finds
 * the definition for each, takes the value from the same word or the next one and hands both to
 * AddParsed. Callers then read the result through GetParsedCount and GetParsed. A new Parse drops
 * the parsed options but keeps the definitions.
 */
#include "CommandLineParser.h"

#include <cctype>
#include <cstdlib>

namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::string Lower(std::string s)
{
    // tolower is undefined for negative values other than EOF, so a char above 127 has to pass
    // through unsigned char first.
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

bool CCommandLineParser::AddOption(const std::string& name, bool valueExpected, int type)
{
    if (static_cast<int>(m_definitions.size()) >= kMaxEntries)
        return false;
    m_definitions.push_back({name, std::string(), valueExpected, type});
    return true;
}

void CCommandLineParser::DefineUpdaterOptions()
{
    static const struct { const char* name; bool value; int type; } kOptions[] = {
        {"-language", true, 0},       {"-updatefile", true, 0},        {"-timeout", true, 1},
        {"-appname", true, 0},        {"-appversion", true, 0},        {"-applocation", true, 0},
        {"-approot", true, 0},        {"-mode", true, 0},              {"-ftpusername", true, 0},
        {"-ftppassword", true, 0},    {"-httpusername", true, 0},      {"-httppassword", true, 0},
        {"-checkconnection", true, 2}, {"-selfupdatelocation", true, 0}, {"-updateselector", true, 0},
        {"-settingsfile", true, 0},   {"-restore", false, 0},          {"-proxysettings", false, 0},
        {"-service", false, 0},       {"-log", false, 0},              {"-checkforupdates", false, 0},
    };
    for (const auto& o : kOptions)
        AddOption(o.name, o.value, o.type);
}

CommandLineOption CCommandLineParser::GetParsed(int index) const
{
    // An index out of range yields a default option with an empty name instead of failing.
    if (index < 0 || index >= GetParsedCount())
        return CommandLineOption{};
    return m_parsed[static_cast<size_t>(index)];
}

std::string CCommandLineParser::Trim(const std::string& s)
{
    size_t b = 0, e = s.size();
    while (b < e && IsBlank(s[b]))
        ++b;
    while (e > b && IsBlank(s[e - 1]))
        --e;
    return s.substr(b, e - b);
}

std::string CCommandLineParser::TakeWord(const std::string& s, bool honourQuotes)
{
    // A quoted word keeps its quotes, so Parse can cut exactly value.size() characters from the
    // text; AddParsed strips them later. Without a closing quote, the whole remaining text is the
    // word.
    if (honourQuotes && !s.empty() && s[0] == '"') {
        const size_t close = s.find('"', 1);
        return close == std::string::npos ? s : s.substr(0, close + 1);
    }
    size_t e = 0;
    while (e < s.size() && !IsBlank(s[e]))
        ++e;
    return s.substr(0, e);
}

std::string CCommandLineParser::StripQuotes(const std::string& s)
{
    size_t b = 0, e = s.size();
    while (b < e && s[b] == '"')
        ++b;
    while (e > b && s[e - 1] == '"')
        --e;
    return s.substr(b, e - b);
}

bool CCommandLineParser::CheckType(const std::string& value, int type)
{
    switch (type) {
    case 0:
    case 3:
        return true;
    case 1:
        // atoi returns 0 both for zero and for text that is no number, so "0" is compared
        // separately: "30" passes, "abc" does not.
        return Trim(value) == "0" || std::atoi(value.c_str()) != 0;
    case 2: {
        if (value == "1" || value == "0")
            return true;
        const std::string v = Lower(Trim(value));
        return v == "yes" || v == "no" || v == "true" || v == "false";
    }
    default:
        return false;
    }
}

void CCommandLineParser::AddParsed(const CommandLineOption& definition, const std::string& value)
{
    for (const CommandLineOption& p : m_parsed) {
        // Both names come from the definitions, not from the typed text, so "-LOG -log" counts as
        // a double while case is ignored.
        if (m_caseSensitive ? p.name == definition.name : Lower(p.name) == Lower(definition.name))
            throw DoubleParametersException();
    }
    if (static_cast<int>(m_parsed.size()) >= kMaxEntries)
        throw UnknownParameterException();
    CommandLineOption parsed = definition;
    parsed.value = StripQuotes(value);
    m_parsed.push_back(parsed);
}

void CCommandLineParser::Parse(const std::string& commandLine)
{
    m_parsed.clear();
    std::string rest = commandLine;
    while (!rest.empty()) {
        rest = Trim(rest);
        if (rest.empty())
            break;
        const std::string word = TakeWord(rest, false);
        rest = rest.size() > word.size() + 1 ? rest.substr(word.size() + 1) : std::string();
        rest = Trim(rest);

        const std::string lowerWord = Lower(word);
        const CommandLineOption* def = nullptr;
        // An exact match is looked for first, so a definition that merely begins the word cannot
        // win over one that equals it.
        for (const CommandLineOption& d : m_definitions) {
            if (m_caseSensitive ? d.name == word : Lower(d.name) == lowerWord) {
                def = &d;
                break;
            }
        }
        if (!def) {
            for (const CommandLineOption& d : m_definitions) {
                const std::string n = Lower(d.name);
                // Allows a value glued to its name: "-timeout30" begins with "-timeout", and the
                // remaining "30" becomes the value.
                if (!n.empty() && lowerWord.compare(0, n.size(), n) == 0)
                    def = &d;  // of several, the last one wins
            }
        }
        if (!def)
            throw UnknownParameterException();
        std::string value = word.substr(def->name.size());
        if (def->valueExpected) {
            if (value.empty()) {
                // For -appname "My App" this takes eight characters, quotes included, and the next
                // line cuts the same eight from rest.
                value = TakeWord(rest, true);
                rest = rest.substr(value.size());
            }
            if (value.empty())
                throw ValueExpectedException();
            if (!CheckType(value, def->type))
                throw WrongTypeException();
        } else if (!value.empty()) {
            // A switch takes no value: "-logfile" matches "-log" by its beginning, and the
            // leftover "file" makes it unknown.
            throw UnknownParameterException();
        }
        AddParsed(*def, value);
    }
    if (!Trim(rest).empty())
        throw UnknownParameterException();
}
