/*
 * Ties a registrar, which holds the variables, constants, functions and operators, to a compiler
 * that turns a text into a program of nodes, and runs that program. Many calls pass straight to
 * one of the two. A text must be compiled before it is evaluated, and the run uses cached pointers
 * into the compiler's program, so they are refreshed after a compile or reset. Removing a
 * definition drops the program, and the text then has to be compiled again. Definitions can also
 * come from macros and from plug-ins found in folders.
 */
#include "expressions/MTParser.h"

#include <cmath>
#include <langinfo.h>
#include <locale.h>

#include "base/CString.h"
#include "base/filesys.h"
#include "expressions/MTParserDefFuncs.h"
#include "expressions/MTParserDefOps.h"
#include "expressions/MTParserException.h"
#include "expressions/MTParserInfo.h"
#include "expressions/MTParserMacroFunc.h"

namespace {

const char* const kUnit = "MTParser";

// Folders of the discovery are searched this deep at most (a link that points
// back up would otherwise never end the walk).
const int kMaxFolderDepth = 16;

}  // namespace

// ---- variables -----------------------------------------------------------

MTParserVariable::MTParserVariable(const std::string& name, double* address) : m_name(name), m_address(address) {}

// The double has shared ownership, so clones keep it alive. m_address is taken from m_own, which
// therefore has to be declared before it in the class.
MTParserVariable::MTParserVariable(const std::string& name)
    : m_name(name), m_own(std::make_shared<double>(0.0)), m_address(m_own.get())
{
}

// The clone uses the same double as the original, so a change is seen through both. Storage
// supplied by the caller is not owned and has to outlive the variable and its clones.
MTVariableItem* MTParserVariable::clone() const
{
    MTParserVariable* copy = new MTParserVariable(m_name, m_address);
    copy->m_own = m_own;
    return copy;
}

// ---- construction --------------------------------------------------------

MTParser::MTParser()
{
    // The registrar comes first because the compiler is built with a pointer to it.
    m_registrar = std::make_unique<MTParserRegistrar>();
    m_compiler = std::make_unique<MTParserCompiler>(m_registrar.get());
    setSyntax(MTSyntaxChars{'.', ','});
    m_registrar->setVariableFactory(new MTDefaultVariableFactory);
    m_compiler->setAutoVariableFlag(false);
    for (int i = 0; i < MTDefaultOperatorCount(); ++i)
        defineOperator(MTCreateDefaultOperator(i));
    for (int i = 0; i < MTDefaultFunctionCount(); ++i)
        defineFunction(MTCreateDefaultFunction(i));
    defineConstant("NaN", nanValue());
    m_program = &m_compiler->getProgram();
    m_compiler->reset();
    // The cache is filled here as well, so that evaluate() called before a compile() has a defined
    // result: NaN for an empty program.
    refreshRunCache();
}

MTParser::MTParser(const MTParserCompiler& compiler, const MTParserRegistrar& registrar)
{
    copyEngineFrom(compiler, registrar);
}

MTParser::~MTParser()
{
    // The compiler was given a pointer to the registrar and therefore goes first.
    m_compiler.reset();
    m_registrar.reset();
}

void MTParser::copyEngineFrom(const MTParserCompiler& compiler, const MTParserRegistrar& registrar)
{
    // Both clones are finished before a member changes, so an exception while cloning leaves the
    // parser as it was. The new compiler is bound to the new registrar, and the old compiler is
    // replaced while its registrar still exists.
    std::unique_ptr<MTParserRegistrar> newRegistrar(registrar.cloneRegistrar());
    std::unique_ptr<MTParserCompiler> newCompiler(compiler.cloneCompiler(newRegistrar.get()));
    m_compiler = std::move(newCompiler);
    m_registrar = std::move(newRegistrar);
    m_program = &m_compiler->getProgram();
    refreshRunCache();
}

// ---- the run -------------------------------------------------------------

void MTParser::refreshRunCache()
{
    m_program = &m_compiler->getProgram();
    // These are raw pointers into the compiler's program and can go stale when it changes, so a
    // compile or reset has to be followed by this refresh.
    m_first = m_program->data();
    m_end = m_first + m_program->size();
    m_nodeCount = static_cast<unsigned int>(m_program->size());
    if (m_program->empty()) {
        m_nodeCount = 0;
        m_constantResult = nanValue();
    } else if (m_program->back()->valueKnown) {
        // The last node carries the result of the whole expression. If it is already known,
        // m_nodeCount = 0 makes evaluate() return it without running a node.
        m_constantResult = m_program->back()->value;
        m_nodeCount = 0;
    }
}

double MTParser::evaluate()
{
    if (m_nodeCount == 0)
        return m_constantResult;
    // Results are written through node->result for later nodes to use, so the nodes must run in
    // program order. The last node's own value is read as the total, so its result pointer has to
    // lead there.
    for (const std::unique_ptr<MTProgramNode>* p = m_first; p != m_end; ++p) {
        MTProgramNode* node = p->get();
        *node->result = node->item->evaluate(node->argCount, node->args.get());
    }
    return (m_end - 1)->get()->value;
}

double MTParser::evaluate(const std::string& text)
{
    compile(text);
    return evaluate();
}

void MTParser::evaluateRepeatedly(unsigned int count, double* results)
{
    for (unsigned int i = 0; i < count; ++i)
        results[i] = evaluate();
}

bool MTParser::lastResultIsFinite() const
{
    // Reads what the last run left and evaluates nothing. For an expression that is not constant,
    // evaluate() has to be called first.
    const double v = m_nodeCount == 0 ? m_constantResult : (m_end - 1)->get()->value;
    return std::isfinite(v);
}

bool MTParser::lastResultIsNaN() const
{
    const double v = m_nodeCount == 0 ? m_constantResult : (m_end - 1)->get()->value;
    return std::isnan(v);
}

// ---- compiler protocol ---------------------------------------------------

bool MTParser::getAutoVariableFlag() const { return m_compiler->getAutoVariableFlag(); }

void MTParser::compile(const std::string& text)
{
    try {
        m_compiler->compile(text);
    } catch (...) {
        // A half-built program has no result links: never run it.
        m_compiler->reset();
        refreshRunCache();
        throw;
    }
    refreshRunCache();
}

bool MTParser::isConstantExpression() const { return m_compiler->isConstantExpression(); }
unsigned int MTParser::usedVariableCount() const { return m_compiler->usedVariableCount(); }
std::string MTParser::usedVariableName(unsigned int index) const { return m_compiler->usedVariableName(index); }
std::string MTParser::getExpressionText() const { return m_compiler->getExpressionText(); }

void MTParser::reset()
{
    m_compiler->reset();
    refreshRunCache();
}

// Compiled nodes may still refer to the item just removed, so the program is dropped and the text
// needs a new compile().
void MTParser::resetAfterRemoval()
{
    m_compiler->reset();
    refreshRunCache();
}

// ---- registrar protocol --------------------------------------------------

void MTParser::defineVariable(MTVariableItem* item) { m_registrar->defineVariable(item); }

void MTParser::redefineVariable(MTVariableItem* item)
{
    try {
        // The program is linked to the new item before the registrar gets it. If that fails, the
        // registrar does not own the item yet, so it is deleted here, after the reset has dropped
        // nodes that may already point to it.
        m_compiler->relinkVariable(item);
    } catch (...) {
        resetAfterRemoval();
        delete item;
        throw;
    }
    try {
        // The item passes to the registrar with this call, so the handler does not delete it. The
        // program is dropped because its nodes may already be linked to the item.
        m_registrar->redefineVariable(item);
    } catch (...) {
        resetAfterRemoval();
        throw;
    }
}

void MTParser::undefineVariable(const std::string& name)
{
    m_registrar->undefineVariable(name);
    resetAfterRemoval();
}

void MTParser::undefineAllVariables()
{
    m_registrar->undefineAllVariables();
    resetAfterRemoval();
}

MTVariableItem* MTParser::getVariableByName(const std::string& name) const
{
    return m_registrar->getVariableByName(name);
}
MTVariableItem* MTParser::getVariable(unsigned int index) const { return m_registrar->getVariable(index); }
unsigned int MTParser::getVariableCount() const { return m_registrar->getVariableCount(); }
void MTParser::loadPlugin(const std::string& classId) { m_registrar->loadPlugin(classId); }
void MTParser::defineConstant(const std::string& name, double value) { m_registrar->defineConstant(name, value); }
unsigned int MTParser::getConstantCount() const { return m_registrar->getConstantCount(); }

void MTParser::getConstant(unsigned int index, std::string& name, double& value) const
{
    m_registrar->getConstant(index, name, value);
}

void MTParser::undefineConstant(const std::string& name)
{
    m_registrar->undefineConstant(name);
    resetAfterRemoval();
}

void MTParser::defineFunction(MTFunctionItem* item) { m_registrar->defineFunction(item); }
unsigned int MTParser::getFunctionCount() const { return m_registrar->getFunctionCount(); }
MTFunctionItem* MTParser::getFunction(unsigned int index) const { return m_registrar->getFunction(index); }

void MTParser::undefineFunction(MTFunctionItem* item)
{
    m_registrar->undefineFunction(item);
    resetAfterRemoval();
}

void MTParser::defineOperator(MTOperatorItem* item) { m_registrar->defineOperator(item); }
unsigned int MTParser::getOperatorCount() const { return m_registrar->getOperatorCount(); }
MTOperatorItem* MTParser::getOperator(unsigned int index) const { return m_registrar->getOperator(index); }

void MTParser::undefineOperator(MTOperatorItem* item)
{
    m_registrar->undefineOperator(item);
    resetAfterRemoval();
}

void MTParser::setSyntax(const MTSyntaxChars& syntax) { m_registrar->setSyntax(syntax); }
MTSyntaxChars MTParser::getSyntax() const { return m_registrar->getSyntax(); }

// ---- own operations ------------------------------------------------------

void MTParser::defineVariable(const std::string& name, double* address)
{
    defineVariable(new MTParserVariable(name, address));
}

void MTParser::redefineVariable(const std::string& name, double* address)
{
    redefineVariable(new MTParserVariable(name, address));
}

void MTParser::setAutoVariables(bool on, MTVariableFactory* factory)
{
    // A null factory is replaced by a new default one, also when the flag is being turned off.
    m_registrar->setVariableFactory(factory ? factory : new MTDefaultVariableFactory);
    m_compiler->setAutoVariableFlag(on);
}

void MTParser::addMacroFunction(const std::string& prototype, const std::string& body,
                                const std::string& description)
{
    // The smart pointer frees the macro if compileMacro throws; after success release() hands it
    // over for registration.
    std::unique_ptr<MTParserMacroFunc> macro(new MTParserMacroFunc);
    macro->compileMacro(prototype, body, description, *m_compiler, *m_registrar);
    defineFunction(macro.release());
}

void MTParser::removeFunctionById(const std::string& id)
{
    for (unsigned int i = 0; i < getFunctionCount(); ++i) {
        MTFunctionItem* f = getFunction(i);
        if (f->getId() == id) {
            // Removing changes the count and can shift the indexes, so the loop ends after the
            // first match.
            undefineFunction(f);
            return;
        }
    }
}

void MTParser::removeFunctionsByName(const std::string& name)
{
    for (MTFunctionItem* f : m_registrar->getFunctionsByName(name))
        undefineFunction(f);
}

void MTParser::removeOperatorById(const std::string& id)
{
    for (unsigned int i = 0; i < getOperatorCount(); ++i) {
        MTOperatorItem* op = getOperator(i);
        if (op->getId() == id) {
            undefineOperator(op);
            return;
        }
    }
}

void MTParser::removeOperatorsByName(const std::string& symbol)
{
    // A symbol can name two operators, told apart by the flag. The second search runs after the
    // first removal, because an index found earlier could have shifted.
    unsigned int index;
    if (m_registrar->findOperator(symbol, false, index))
        undefineOperator(getOperator(index));
    if (m_registrar->findOperator(symbol, true, index))
        undefineOperator(getOperator(index));
}

void MTParser::applyLocaleDecimalPoint()
{
    // The user's locale from the environment, not the "C" numeric locale the
    // program runs in.
    locale_t user = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(0));
    if (user == static_cast<locale_t>(0))
        return;
    const char* radix = nl_langinfo_l(RADIXCHAR, user);
    // Copied because radix belongs to the locale that is freed next.
    std::string text = radix ? radix : "";
    freelocale(user);
    if (text.empty())
        return;
    // A separator of several bytes is UTF-8; the parser works on Windows-1252.
    if (static_cast<unsigned char>(text[0]) >= 0x80)
        text = Utf8ToCp1252(text);
    if (text.empty() || text[0] == '\0' || text[0] == '?')
        return;
    MTSyntaxChars syntax;
    syntax.decimalPoint = text[0];
    // With a decimal comma the arguments need another separator: "f(1,5;2)" has the arguments 1.5
    // and 2.
    syntax.argumentSeparator = syntax.decimalPoint == ',' ? ';' : ',';
    setSyntax(syntax);
}

// ---- plug-in discovery ---------------------------------------------------

namespace {

// Accepts a relative folder without a ".." part; an empty one means the plug-in root. "a/../b" is
// refused at its second part, while "a..b" passes, since whole parts are compared.
bool isInsideFolder(const std::string& folder)
{
    if (folder.empty())
        return true;
    if (folder[0] == '/' || folder[0] == '\\' || (folder.size() >= 2 && folder[1] == ':'))
        return false;
    size_t start = 0;
    while (start <= folder.size()) {
        size_t end = folder.find_first_of("/\\", start);
        if (end == std::string::npos)
            end = folder.size();
        if (folder.compare(start, end - start, "..") == 0)
            return false;
        start = end + 1;
    }
    return true;
}

// folder must end with a separator, since the pattern and the names are appended directly.
void collectFiles(const std::string& folder, const std::string& pattern, int depth, std::vector<std::string>& files)
{
    {
        CFileFind find;
        BOOL more = find.FindFile((folder + pattern).c_str());
        while (more) {
            // FindNextFile loads the current entry and tells whether more follow, so the name is
            // read after it and the last entry is still handled.
            more = find.FindNextFile();
            const CString name = find.GetFileName();
            if (!find.IsDirectory() && !name.IsEmpty() && name[0] != '.')
                files.push_back(folder + name.str());
        }
    }
    // The start folder has depth 0, so files are still taken at depth 16 but no deeper.
    if (depth >= kMaxFolderDepth)
        return;
    std::vector<std::string> subFolders;
    {
        CFileFind find;
        // A second search with "*.*" is needed because folder names need not match the file
        // pattern. It is closed before the descent begins.
        BOOL more = find.FindFile((folder + "*.*").c_str());
        while (more) {
            more = find.FindNextFile();
            const CString name = find.GetFileName();
            if (find.IsDirectory() && !name.IsEmpty() && name[0] != '.')
                subFolders.push_back(folder + name.str() + "/");
        }
    }
    for (const std::string& sub : subFolders)
        collectFiles(sub, pattern, depth + 1, files);
}

}  // namespace

void MTParser::discoverPlugins(const std::string& folder, const std::string& filePattern)
{
    if (!isInsideFolder(folder))
        MTThrowError(__LINE__, kUnit, MTErrorParams("MTLOCEXCEP_InfoFileOpenFailed", "itemName", folder));
    // The pattern names files of the folder only.
    if (filePattern.find_first_of("/\\") != std::string::npos)
        MTThrowError(__LINE__, kUnit, MTErrorParams("MTLOCEXCEP_InfoFileOpenFailed", "itemName", filePattern));
    std::string root = MTParserPluginFolder() + "/";
    if (!folder.empty()) {
        root += folder;
        if (root.back() != '/' && root.back() != '\\')
            root += '/';
    }

    std::vector<std::string> files;
    collectFiles(root, filePattern, 0, files);

    // Errors are gathered so that one unreadable file does not stop the others. Plug-ins loaded
    // before the final throw stay loaded.
    MTChainedExceptionsCollector<MTExcepData> errors;
    for (const std::string& file : files) {
        MTParserInfo info;
        MTLibraryInfo library;
        if (!info.load(file) || !info.getLibraryInfo(library)) {
            errors.add(MTExcepData(__LINE__, kUnit, MTErrorParams("MTLOCEXCEP_InfoFileOpenFailed", "itemName", file)));
            continue;
        }
        if (library.type != "plugin")
            continue;
        try {
            loadPlugin(library.classId);
        } catch (const MTChainedExceptions& e) {
            errors.merge(e);
        }
    }
    errors.throwIfAny();
}
