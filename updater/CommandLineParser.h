// The updater's command-line options: definitions, parsing and the four parse exceptions.
// (Called CommandLineParser in some descriptions: it is this class.)
// Works on single-byte text; the caller converts the UTF-16 command line first.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

class UnknownParameterException : public std::runtime_error
{
public:
    UnknownParameterException() : std::runtime_error("Unknown parameters are used") {}
};

class ValueExpectedException : public std::runtime_error
{
public:
    ValueExpectedException() : std::runtime_error("Value was expected, but none was given") {}
};

class WrongTypeException : public std::runtime_error
{
public:
    WrongTypeException() : std::runtime_error("Wrong parameter type is used") {}
};

class DoubleParametersException : public std::runtime_error
{
public:
    DoubleParametersException() : std::runtime_error("Parameters are used twice") {}
};

struct CommandLineOption
{
    std::string name;  // with its leading "-"
    std::string value;
    bool valueExpected = true;
    int type = 0;  // 0 text, 1 integer, 2 boolean, 3 accepted like text
};

class CCommandLineParser
{
public:
    static constexpr int kMaxEntries = 256;

    // Appends a definition; false when the table is full.
    bool AddOption(const std::string& name, bool valueExpected, int type);
    // Empties the parsed options and parses; throws one of the four exceptions on the first
    // problem, leaving the options parsed so far in place.
    void Parse(const std::string& commandLine);
    int GetParsedCount() const { return static_cast<int>(m_parsed.size()); }
    CommandLineOption GetParsed(int index) const;
    static bool CheckType(const std::string& value, int type);

    // The updater's 21 options, in their fixed order.
    void DefineUpdaterOptions();

private:
    static std::string Trim(const std::string& s);
    static std::string TakeWord(const std::string& s, bool honourQuotes);
    static std::string StripQuotes(const std::string& s);
    void AddParsed(const CommandLineOption& definition, const std::string& value);

    std::vector<CommandLineOption> m_definitions;
    std::vector<CommandLineOption> m_parsed;
    bool m_caseSensitive = false;
};
