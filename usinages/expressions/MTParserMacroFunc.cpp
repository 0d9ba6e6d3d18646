/*
 * Turns a prototype such as "area(w, h)" and a body expression into a callable function item.
 * compileMacro builds a private parser, binds each argument name to one slot of m_argValues and
 * compiles the body there; evaluate copies the call's arguments into those slots and runs the
 * compiled body. A clone carries the texts but no parser, so it has to pass through prepare before
 * it can give a value.
 */
#include "expressions/MTParserMacroFunc.h"

#include <cstring>

#include "expressions/MTParser.h"
#include "expressions/MTParserCompiler.h"
#include "expressions/MTParserException.h"
#include "expressions/MTParserRegistrar.h"

namespace {

const char* const kUnit = "MTParserMacroFunc";

MTErrorParams protoError(const std::string& prototype, int position)
{
    return MTErrorParams("MTDEFEXCEP_MacroProtoSyntax", "itemName", prototype, "pos", std::to_string(position));
}

// Whether the program of a body, with its arguments made constant, would fold
// to one value: every node but the loaders and the argument reads is foldable.
bool bodyFolds(const MTProgram& program)
{
    for (const auto& node : program) {
        if (node->valueKnown || node->loader || !node->item)
            continue;
        // compileMacro drops the copied variables before it defines the arguments, so a variable
        // read here is an argument read.
        if (dynamic_cast<const MTVariableRef*>(node->item))
            continue;
        if (!node->item->isFoldable())
            return false;
    }
    return true;
}

}  // namespace

// Defined here, like the destructor, because m_parser can only be destroyed where MTParser is a
// complete type.
MTParserMacroFunc::MTParserMacroFunc() = default;

MTParserMacroFunc::~MTParserMacroFunc() = default;

void MTParserMacroFunc::parsePrototype(const std::string& prototype, char separator, std::string& name,
                                       std::vector<std::string>& args)
{
    // map[i] is the prototype position of character i of the blank-free text, so errors point into
    // the text as written: in "area(w, h)" the h is at 7 in text and at 8 in the prototype.
    std::string text;
    std::vector<int> map;
    for (size_t i = 0; i < prototype.size(); ++i)
        if (prototype[i] != ' ') {
            text += prototype[i];
            map.push_back(static_cast<int>(i));
        }
    const size_t open = text.find('(');
    if (text.empty() || open == std::string::npos || text.back() != ')')
        MTTHROW(kUnit, protoError(prototype, text.empty() ? 0 : map.back()));

    name = text.substr(0, open);
    args.clear();
    const bool noArguments = text.size() >= 2 && text.compare(text.size() - 2, 2, "()") == 0;

    MTParser checker;
    double dummy = 0;
    size_t pos = open + 1;
    while (pos < text.size()) {
        size_t end = text.find(separator, pos);
        if (end == std::string::npos)
            end = text.find(')', pos);
        if (end == std::string::npos)
            break;
        const std::string arg = text.substr(pos, end - pos);
        if (!arg.empty()) {
            try {
                checker.defineVariable(arg, &dummy);
            } catch (MTChainedExceptions& e) {
                // The syntax record goes on top of the name's own error, and the bare throw passes
                // on the same chain with both.
                e.add(MTExcepData(__LINE__, kUnit, protoError(prototype, map[pos])));
                throw;
            }
            args.push_back(arg);
        } else if (!noArguments) {
            MTTHROW(kUnit, protoError(prototype, map[pos < map.size() ? pos : map.size() - 1]));
        }
        pos = end + 1;
    }
}

void MTParserMacroFunc::compileMacro(const std::string& prototype, const std::string& body,
                                     const std::string& description, const MTParserCompiler& compiler,
                                     const MTParserRegistrar& registrar)
{
    m_argValues.reset();
    m_parser.reset();
    m_compiled = false;

    m_parser = std::make_unique<MTParser>(compiler, registrar);
    m_parser->setAutoVariables(false);

    std::string name;
    std::vector<std::string> args;
    parsePrototype(prototype, registrar.getSyntax().argumentSeparator, name, args);

    m_prototype = prototype;
    m_parser->undefineAllVariables();

    m_argCount = static_cast<int>(args.size());
    // The private parser is given the addresses of these slots, so the array gets its final size
    // before the first defineVariable and must not be reallocated while that parser lives.
    if (m_argCount > 0)
        m_argValues.reset(new double[args.size()]());

    const char separator = m_parser->getSyntax().argumentSeparator;
    std::string usage = name + "(";
    for (size_t i = 0; i < args.size(); ++i) {
        usage += args[i];
        if (i + 1 < args.size()) {
            usage += separator;
            usage += ' ';
        }
        m_parser->defineVariable(args[i], &m_argValues[i]);
    }
    usage += ")";
    m_usageText = usage;

    m_parser->compile(body);
    m_foldable = bodyFolds(m_parser->compiler().getProgram());

    m_body = body;
    m_description = description;
    m_name = name;
    m_compiled = true;
}

double MTParserMacroFunc::evaluate(int argCount, const double* args)
{
    // An uncompiled macro, such as a fresh clone, has no parser to run and answers NaN.
    if (!m_compiled)
        return MTParser::nanValue();
    // The smaller count keeps the copy inside both arrays.
    const int n = argCount < m_argCount ? argCount : m_argCount;
    for (int i = 0; i < n; ++i)
        m_argValues[static_cast<size_t>(i)] = args[i];
    return m_parser->evaluate();
}

void MTParserMacroFunc::prepare(MTParserCompiler* compiler, MTParserRegistrar* registrar)
{
    if (!m_compiled)
        compileMacro(m_prototype, m_body, m_description, *compiler, *registrar);
}

MTFunctionItem* MTParserMacroFunc::clone() const
{
    // The parser is not shared, because its variables point into this object's m_argValues. The
    // argument count is copied so that the clone can be found by its overload before prepare
    // compiles it.
    MTParserMacroFunc* copy = new MTParserMacroFunc;
    copy->m_prototype = m_prototype;
    copy->m_description = m_description;
    copy->m_body = m_body;
    copy->m_name = m_name;
    copy->m_argCount = m_argCount;
    return copy;
}
