/*
 * Turns an error code with named parameters into a readable message and throws it. MTErrorParams
 * carries the code and its name and value pairs, formatErrorMessage finds the code's text in a
 * constant table and fills in the placeholders, and MTExcepData keeps the result with the line and
 * unit of the error. MTThrowError joins these steps and throws the data wrapped in an
 * MTChainedExceptions. The parameters must be complete before MTExcepData is built, because the
 * message is formatted at that moment.
 */
#include "expressions/MTParserException.h"

#include <cstring>

namespace {

// Pairs a code with its message. A placeholder in the text is a percent sign followed by a
// parameter name, so the names given to MTErrorParams must match those in the text exactly,
// including case.
struct MessageEntry {
    const char* code;
    const char* text;
};

// Constant-initialised, so it is ready before any other static constructor runs.
const MessageEntry kMessages[] = {
    {"MTDEFEXCEP_OpAlreadyDefined", "Operator already defined: '%itemName'"},
    {"MTDEFEXCEP_OpNameNull", "Operator name cannot be null"},
    {"MTDEFEXCEP_OpNameSpace", "This operator name contains space characters: '%itemName'"},
    {"MTDEFEXCEP_OpNameSyntaxConflict",
     "Operator name '%itemName' conflicts with the syntax element character: '%conflictItemName'."},
    {"MTDEFEXCEP_OpPrecedence", "Operator: '%itemName'; invalid precedence."},
    {"MTDEFEXCEP_FuncAlreadyDefined", "Function already defined: '%itemName'"},
    {"MTDEFEXCEP_FuncNameNull", "Function name cannot be null"},
    {"MTDEFEXCEP_FuncNameSpace", "This function name contains space characters: '%itemName'"},
    {"MTDEFEXCEP_FuncNameSyntaxConflict",
     "Function name '%itemName' conflicts with the syntax element character: '%conflictItemName'"},
    {"MTDEFEXCEP_FuncNameOpConflict", "Function name '%itemName' conflicts with the operator '%conflictItemName'"},
    {"MTDEFEXCEP_ItemNotFound", "Cannot find the specified item: id = %itemName"},
    {"MTDEFEXCEP_VarAlreadyDefined", "Variable already defined: '%itemName'"},
    {"MTDEFEXCEP_VarNameNull", "Variable name cannot be null"},
    {"MTDEFEXCEP_VarNameSpace", "This variable name contains space characters: '%itemName'"},
    {"MTDEFEXCEP_VarNameOnlyNum", "Invalid variable name: '%itemName'.  Cannot be composed only of numbers"},
    {"MTDEFEXCEP_VarNameConstConflict", "Variable name '%itemName' conflicts with the constant of the same name."},
    {"MTDEFEXCEP_VarNameSyntaxConflict",
     "Variable name '%itemName'  conflicts with the syntax element character: '%conflictItemName'"},
    {"MTDEFEXCEP_VarNameDelimConflict", "Variable name '%itemName' conflicts with the operator: '%conflictItemName'"},
    {"MTDEFEXCEP_ConstAlreadyDefined", "Constant already defined: '%itemName'"},
    {"MTDEFEXCEP_ConstNameNull", "Constant name cannot be null"},
    {"MTDEFEXCEP_ConstNameSpace", "This constant name contains space characters: '%itemName'"},
    {"MTDEFEXCEP_ConstNameOnlyNum", "Invalid constant name: '%itemName'.  Cannot be composed only of numbers."},
    {"MTDEFEXCEP_ConstNameSyntaxConflict",
     "Constant name '%itemName' conflicts with the syntax element character: '%conflictItemName'"},
    {"MTDEFEXCEP_ConstNameOpConflict", "Constant name '%itemName' conflicts with the operator '%conflictItemName'"},
    {"MTDEFEXCEP_ConstNameVarConflict", "Constant name '%itemName' conflicts with the variable of the same name"},
    {"MTDEFEXCEP_PluginVersion",
     "The plug-in version is incompatible with this library.  Plug-in CLSID = %itemName.  Requested version: "
     "%conflictItemName.  Plug-in version: %param1"},
    {"MTDEFEXCEP_PluginNotFound",
     "The plug-in cannot be found.  Make sure the plug-in is properly registered. CLSID = %itemName"},
    {"MTDEFEXCEP_PluginTypeLibNotFound",
     "The plug-in type lib file cannot be found: '%itemName'.  This file describes the plug-in interface."},
    {"MTDEFEXCEP_PluginDefConflict",
     "The plug-in cannot be loaded because of a conflict with an already defined item.  Plug-in CLSID = %itemName"},
    {"MTDEFEXCEP_MacroProtoSyntax",
     "The macro prototype syntax is incorrect: '%itemName'. The proper syntax is: macro(arg1, arg2, arg3...)."},
    {"MTPARSINGEXCEP_InvalidOpSyntax", "Invalid operator syntax: '%itemName'"},
    {"MTPARSINGEXCEP_InvalidFuncSyntax", "Invalid function argument syntax. Function name: '%itemName', argument %param1"},
    {"MTPARSINGEXCEP_UnexpectedBeginVarName", "Unexpected begin variable name character"},
    {"MTPARSINGEXCEP_UnexpectedEndVarName", "Unexpected end variable name character"},
    {"MTPARSINGEXCEP_UnexpectedOp", "Unexpected operator"},
    {"MTPARSINGEXCEP_MissingOpenBracket", "Missing opening bracket to macth closing bracket"},
    {"MTPARSINGEXCEP_InvalidArgSeparator", "Invalid use of an argument separator outside a function"},
    {"MTPARSINGEXCEP_MissingCloseBracket", "Missing closing bracket to match opening bracket"},
    {"MTPARSINGEXCEP_OverloadedFuncNotFound", "Invalid number of arguments for function '%itemName'"},
    {"MTPARSINGEXCEP_InvalidSyntax", "Invalid syntax"},
    {"MTPARSINGEXCEP_MissingOp", "Missing operator before: '%itemName'"},
    {"MTPARSINGEXCEP_UndefinedFunc", "Undefined function: '%itemName'"},
    {"MTPARSINGEXCEP_UndefinedVar", "Undefined variable: '%itemName'"},
    {"MTPARSINGEXCEP_UselessArgSeparator", "Invalid use of an argument separator"},
    {"MTPARSINGEXCEP_InternalError", "Internal error"},
    {"MTLOCEXCEP_MTParserInfoObjectNotFound",
     "The MTParserInfo COM object cannot be instanciated.\tMake sure it is registered."},
    {"MTLOCEXCEP_InfoFileOpenFailed",
     "Unable to OPEN the library info file: '%itemName'. Make sure the file exists and that the schema and xml "
     "syntax are valids."},
    {"MTLOCEXCEP_InfoFileLoadFailed",
     "Unable to LOAD the library info file: '%itemName'. Make sure no xml attribute is missing."},
    {"MTLOCEXCEP_InfoFileLocaleFailed",
     "Locale information not available for the library info file: '%itemName'.  Locale: %conflictItemName"},
    {"MTLOCEXCEP_InfoFileBadVersion", "The library info file version is incorrect.  File: '%itemName'"},
    {"MTEXCEP_OutOfMemory", "Out of memory"},
};

}  // namespace

// Suits messages without placeholders. The constructors here set only the code themselves, so the
// parameter count has to start at zero through its declaration.
MTErrorParams::MTErrorParams(const std::string& code) : m_code(code) {}

// The pair goes through addParam, as in the longer constructors, so the limit and the count are
// handled in one place.
MTErrorParams::MTErrorParams(const std::string& code, const std::string& name1, const std::string& value1)
    : m_code(code)
{
    addParam(name1, value1);
}

MTErrorParams::MTErrorParams(const std::string& code, const std::string& name1, const std::string& value1,
                             const std::string& name2, const std::string& value2)
    : m_code(code)
{
    addParam(name1, value1);
    addParam(name2, value2);
}

// Three pairs cover the fullest message in the table, the plug-in version conflict, which uses
// itemName, conflictItemName and param1.
MTErrorParams::MTErrorParams(const std::string& code, const std::string& name1, const std::string& value1,
                             const std::string& name2, const std::string& value2, const std::string& name3,
                             const std::string& value3)
    : m_code(code)
{
    addParam(name1, value1);
    addParam(name2, value2);
    addParam(name3, value3);
}

// Appends without looking for an equal name. If a name is added twice, both pairs are kept and
// getParam answers the first.
void MTErrorParams::addParam(const std::string& name, const std::string& value)
{
    // Once MaxParams pairs are stored, further ones are dropped silently. Throwing here would
    // replace the error that is being described.
    if (m_count >= MaxParams)
        return;
    m_names[m_count] = name;
    m_values[m_count] = value;
    ++m_count;
}

// An unknown name gives an empty string, the same answer as a parameter stored with an empty
// value; hasParam tells the two apart.
std::string MTErrorParams::getParam(const std::string& name) const
{
    for (int i = 0; i < m_count; ++i)
        if (m_names[i] == name)
            return m_values[i];
    return std::string();
}

bool MTErrorParams::hasParam(const std::string& name) const
{
    for (int i = 0; i < m_count; ++i)
        if (m_names[i] == name)
            return true;
    return false;
}

// Looks up the text by code and replaces placeholders in the order the parameters were added. With
// code MTPARSINGEXCEP_UndefinedVar and itemName "speed", the text "Undefined variable:
// '%itemName'" becomes "Undefined variable: 'speed'".
std::string formatErrorMessage(const MTErrorParams& params)
{
    const MessageEntry* entry = nullptr;
    // The code is a std::string, so this compares characters and not addresses. Codes built at run
    // time therefore match too, and the first matching row wins.
    for (const MessageEntry& e : kMessages)
        if (params.getCode() == e.code) {
            entry = &e;
            break;
        }
    // A code without a table row still gives a usable message that shows the code, so a new code
    // works before its text is added.
    if (!entry)
        return "Unknown exception: " + params.getCode();

    // Works on a copy, since the table's texts are constant and shared by all errors.
    std::string text = entry->text;
    // One replacement per parameter is enough, because no text in the table repeats a placeholder.
    for (int i = 0; i < params.getParamCount(); ++i) {
        const std::string placeholder = "%" + params.getParamName(i);
        const size_t at = text.find(placeholder);
        // A parameter that the text does not mention is skipped here but can still be read with
        // getParam. A placeholder without a matching parameter stays in the message as written.
        if (at != std::string::npos)
            text.replace(at, placeholder.size(), params.getParamValue(i));
    }
    return text;
}

// The description is formatted from the argument params_ and not from the member params, so it
// does not depend on the order in which the members are initialised. Later changes to params do
// not alter it.
MTExcepData::MTExcepData(int line_, const std::string& unit_, const MTErrorParams& params_)
    : line(line_), unit(unit_), params(params_), description(formatErrorMessage(params_))
{
}

// Does not return. Handlers must catch MTChainedExceptions, or a base of it, since the bare
// MTExcepData is not what is thrown.
void MTThrowError(int line, const char* unit, const MTErrorParams& params)
{
    throw MTChainedExceptions(MTExcepData(line, unit, params));
}
