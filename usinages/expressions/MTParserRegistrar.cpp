/*
 * Keeps the operators, functions, constants and variables of a parser, with an index for finding
 * each kind by name. A define operation owns its item from the start, runs the name rules and then
 * adds it through an unchecked step; cloneRegistrar uses those steps directly. The indexes of
 * operators, functions and constants hold positions in the item lists, so a removal has to correct
 * them as well. Rule violations and failed lookups by the throwing operations leave as exceptions,
 * while the find operations answer false. Plug-in references are kept beside the items, because
 * items made by a plug-in run code of its library.
 */
#include "expressions/MTParserRegistrar.h"

#include <cstring>

#include "expressions/MTParserException.h"

namespace {

const char* const kUnit = "MTParserRegistrar";

[[noreturn]] void raiseName(int line, const char* code, const std::string& name)
{
    MTThrowError(line, kUnit, MTErrorParams(code, "itemName", name));
}

[[noreturn]] void raiseConflict(int line, const char* code, const std::string& name, const std::string& conflict)
{
    MTThrowError(line, kUnit, MTErrorParams(code, "itemName", name, "conflictItemName", conflict));
}

// The index goes in as "param1" and not as "itemName", since there is no name to report.
[[noreturn]] void raiseIndex(int line, unsigned int index)
{
    MTThrowError(line, kUnit, MTErrorParams("MTDEFEXCEP_ItemNotFound", "param1", std::to_string(index)));
}

bool hasSpace(const std::string& name)
{
    return name.find(' ') != std::string::npos;
}

// Deletes an item handed to a define operation when its check fails.
template <class T>
struct OwnedUntilAccepted {
    T* item;
    // Runs on every way out of a define operation, including a throw from a check. After release()
    // the pointer is null and the delete does nothing.
    ~OwnedUntilAccepted() { delete item; }
    T* release()
    {
        T* p = item;
        item = nullptr;
        return p;
    }
};

}  // namespace

MTParserRegistrar::MTParserRegistrar() = default;

// The order is spelled out instead of being left to member destruction. The factory, too, goes
// before the plug-in references.
MTParserRegistrar::~MTParserRegistrar()
{
    // Items first: those of a plug-in need its library until they are gone.
    m_variableIndex.clear();
    m_holders.clear();
    m_functionIndex.clear();
    m_functions.clear();
    for (auto& bucket : m_operatorIndex)
        bucket.clear();
    m_operators.clear();
    m_factory.reset();
    m_plugins.clear();
}

// The cast keeps characters above 127 from giving a negative bucket where char is signed: the byte
// 0xB0 would be -80, but counts as 176.
int MTParserRegistrar::bucketOf(char first)
{
    return static_cast<unsigned char>(first) % BucketCount;
}

// ---- name rules ----------------------------------------------------------

bool MTParserRegistrar::hasSyntaxChar(const std::string& name, char separator, char& found) const
{
    // The separator is a parameter because setSyntax tests names against a syntax that is not yet
    // in force. found is written only when the answer is true.
    for (char c : name)
        if (c == separator || c == '(' || c == ')') {
            found = c;
            return true;
        }
    return false;
}

// True for digits with at most one decimal point of the current syntax: "12.5" is a number,
// "1.2.3" and "1e5" are not. An empty name would pass too, so callers refuse that case first.
bool MTParserRegistrar::looksLikeNumber(const std::string& name) const
{
    int points = 0;
    for (char c : name) {
        if (c == m_syntax.decimalPoint) {
            if (++points > 1)
                return false;
        } else if (c < '0' || c > '9') {
            return false;
        }
    }
    return true;
}

bool MTParserRegistrar::containsOperator(const std::string& name, std::string& symbol) const
{
    // Tries each start position, so an operator inside a name counts as well. With "+" defined,
    // "a+b" is hit at position 1. symbol receives the leftmost match, and the longest one at that
    // place.
    for (size_t i = 0; i < name.size(); ++i)
        if (findOperatorAt(name.c_str() + i, static_cast<unsigned int>(name.size() - i), symbol))
            return true;
    return false;
}

// Raises on the first rule that fails and changes nothing, so the order of the tests decides which
// error is reported.
void MTParserRegistrar::checkOperator(const MTOperatorItem* item) const
{
    const std::string symbol = item->getName();
    if (symbol.empty())
        MTThrowError(__LINE__, kUnit, MTErrorParams("MTDEFEXCEP_OpNameNull"));
    if (hasSpace(symbol))
        raiseName(__LINE__, "MTDEFEXCEP_OpNameSpace", symbol);
    const int precedence = item->getPrecedence();
    if (precedence < 0 || precedence > 9999)
        raiseName(__LINE__, "MTDEFEXCEP_OpPrecedence", symbol);
    unsigned int index;
    // A symbol may be defined twice, once as unary and once as binary, as "-" usually is; only the
    // same pair is a duplicate.
    if (findOperator(symbol, item->isUnary(), index))
        raiseName(__LINE__, "MTDEFEXCEP_OpAlreadyDefined", symbol);
    char c;
    if (hasSyntaxChar(symbol, m_syntax.argumentSeparator, c))
        raiseConflict(__LINE__, "MTDEFEXCEP_OpNameSyntaxConflict", symbol, std::string(1, c));
    // The reverse of the test in checkFunction, needed because the operator may come after the
    // function. An operator "x" is refused while a function "max" exists. The function is reported
    // as the item and the symbol as the conflict.
    for (const FunctionEntry& f : m_functions)
        if (f.name.find(symbol) != std::string::npos)
            raiseConflict(__LINE__, "MTDEFEXCEP_FuncNameOpConflict", f.name, symbol);
    for (const ConstantEntry& k : m_constants)
        if (k.name.find(symbol) != std::string::npos)
            raiseConflict(__LINE__, "MTDEFEXCEP_ConstNameOpConflict", k.name, symbol);
}

void MTParserRegistrar::checkFunction(const MTFunctionItem* item) const
{
    const std::string name = item->getName();
    if (name.empty())
        MTThrowError(__LINE__, kUnit, MTErrorParams("MTDEFEXCEP_FuncNameNull"));
    if (hasSpace(name))
        raiseName(__LINE__, "MTDEFEXCEP_FuncNameSpace", name);
    unsigned int index;
    // Overloads differ by their exact argument count, so "max" with 2 arguments and "max" with any
    // number (-1) can stand side by side.
    if (findFunctionExact(name, item->getArgCount(), index))
        raiseName(__LINE__, "MTDEFEXCEP_FuncAlreadyDefined", name);
    char c;
    if (hasSyntaxChar(name, m_syntax.argumentSeparator, c))
        raiseConflict(__LINE__, "MTDEFEXCEP_FuncNameSyntaxConflict", name, std::string(1, c));
    std::string symbol;
    if (containsOperator(name, symbol))
        raiseConflict(__LINE__, "MTDEFEXCEP_FuncNameOpConflict", name, symbol);
}

void MTParserRegistrar::checkVariable(const std::string& name) const
{
    if (name.empty())
        MTThrowError(__LINE__, kUnit, MTErrorParams("MTDEFEXCEP_VarNameNull"));
    if (hasSpace(name))
        raiseName(__LINE__, "MTDEFEXCEP_VarNameSpace", name);
    if (isVariableDefined(name))
        raiseName(__LINE__, "MTDEFEXCEP_VarAlreadyDefined", name);
    if (looksLikeNumber(name))
        raiseName(__LINE__, "MTDEFEXCEP_VarNameOnlyNum", name);
    unsigned int index;
    // checkConstant makes the matching test against variables, so neither order of definition lets
    // one name be both.
    if (findConstant(name, index))
        raiseName(__LINE__, "MTDEFEXCEP_VarNameConstConflict", name);
    char c;
    if (hasSyntaxChar(name, m_syntax.argumentSeparator, c))
        raiseConflict(__LINE__, "MTDEFEXCEP_VarNameSyntaxConflict", name, std::string(1, c));
    std::string symbol;
    if (containsOperator(name, symbol))
        raiseConflict(__LINE__, "MTDEFEXCEP_VarNameDelimConflict", name, symbol);
}

void MTParserRegistrar::checkConstant(const std::string& name) const
{
    if (name.empty())
        MTThrowError(__LINE__, kUnit, MTErrorParams("MTDEFEXCEP_ConstNameNull"));
    if (hasSpace(name))
        raiseName(__LINE__, "MTDEFEXCEP_ConstNameSpace", name);
    unsigned int index;
    if (findConstant(name, index))
        raiseName(__LINE__, "MTDEFEXCEP_ConstAlreadyDefined", name);
    if (looksLikeNumber(name))
        raiseName(__LINE__, "MTDEFEXCEP_ConstNameOnlyNum", name);
    char c;
    if (hasSyntaxChar(name, m_syntax.argumentSeparator, c))
        raiseConflict(__LINE__, "MTDEFEXCEP_ConstNameSyntaxConflict", name, std::string(1, c));
    std::string symbol;
    if (containsOperator(name, symbol))
        raiseConflict(__LINE__, "MTDEFEXCEP_ConstNameOpConflict", name, symbol);
    if (isVariableDefined(name))
        raiseName(__LINE__, "MTDEFEXCEP_ConstNameVarConflict", name);
}

// ---- variables -----------------------------------------------------------

void MTParserRegistrar::addVariableUnchecked(MTVariableItem* item)
{
    // The name must be new: replacing an existing index entry would destroy its holder while
    // m_holders still points to it. The index owns the holder and m_holders only lists it.
    const std::string name = item->getName();
    auto holder = std::make_unique<VariableHolder>();
    holder->item.reset(item);
    holder->position = static_cast<int>(m_holders.size());
    // The raw pointer is taken before the move below, which leaves holder null.
    m_holders.push_back(holder.get());
    m_variableIndex[name] = std::move(holder);
}

void MTParserRegistrar::defineVariable(MTVariableItem* item)
{
    OwnedUntilAccepted<MTVariableItem> guard{item};
    checkVariable(item->getName());
    addVariableUnchecked(guard.release());
}

void MTParserRegistrar::redefineVariable(MTVariableItem* item)
{
    OwnedUntilAccepted<MTVariableItem> guard{item};
    const std::string name = item->getName();
    auto it = m_variableIndex.find(name);
    if (it == m_variableIndex.end())
        raiseName(__LINE__, "MTDEFEXCEP_ItemNotFound", name);
    // Only the item inside the holder is exchanged, so the variable keeps its position. The former
    // item is deleted, and pointers to it from getVariable are no longer valid.
    it->second->item.reset(guard.release());
}

void MTParserRegistrar::undefineVariable(const std::string& name)
{
    auto it = m_variableIndex.find(name);
    if (it == m_variableIndex.end())
        raiseName(__LINE__, "MTDEFEXCEP_ItemNotFound", name);
    // The position is read from the holder, so this has to come before the index entry, which owns
    // the holder, is erased.
    m_holders.erase(m_holders.begin() + it->second->position);
    m_variableIndex.erase(it);
    // Later holders have moved down by one. With a, b, c at 0, 1, 2, removing b leaves c with
    // position 1.
    for (size_t i = 0; i < m_holders.size(); ++i)
        m_holders[i]->position = static_cast<int>(i);
}

void MTParserRegistrar::undefineAllVariables()
{
    // The list does not own the holders; clearing the index is what deletes them and their items.
    m_holders.clear();
    m_variableIndex.clear();
}

MTVariableItem* MTParserRegistrar::getVariableByName(const std::string& name) const
{
    auto it = m_variableIndex.find(name);
    if (it == m_variableIndex.end())
        raiseName(__LINE__, "MTDEFEXCEP_ItemNotFound", name);
    // The item stays the property of the registrar and is valid until it is redefined or
    // undefined.
    return it->second->item.get();
}

MTVariableItem* MTParserRegistrar::getVariable(unsigned int index) const
{
    if (index >= m_holders.size())
        raiseIndex(__LINE__, index);
    return m_holders[index]->item.get();
}

unsigned int MTParserRegistrar::getVariableCount() const
{
    return static_cast<unsigned int>(m_holders.size());
}

bool MTParserRegistrar::isVariableDefined(const std::string& name) const
{
    return m_variableIndex.count(name) != 0;
}

void MTParserRegistrar::setVariableFactory(MTVariableFactory* factory)
{
    // Null is ignored and leaves the present factory in place; otherwise the registrar takes
    // ownership and deletes the former one.
    if (!factory)
        return;
    m_factory.reset(factory);
}

void MTParserRegistrar::autoDefineVariable(const std::string& name)
{
    // No factory and a factory that declines the name end in the same error.
    MTVariableItem* item = m_factory ? m_factory->createVariable(name) : nullptr;
    if (!item)
        raiseName(__LINE__, "MTDEFEXCEP_ItemNotFound", name);
    // The new item still goes through the usual name rules and is deleted if one of them refuses
    // it.
    defineVariable(item);
}

// ---- constants -----------------------------------------------------------

void MTParserRegistrar::defineConstant(const std::string& name, double value)
{
    checkConstant(name);
    // The size before the push is the position the constant is about to get, so these two lines
    // must keep their order.
    m_constantIndex[name] = static_cast<int>(m_constants.size());
    m_constants.push_back({name, value});
}

unsigned int MTParserRegistrar::getConstantCount() const
{
    return static_cast<unsigned int>(m_constants.size());
}

void MTParserRegistrar::getConstant(unsigned int index, std::string& name, double& value) const
{
    if (index >= m_constants.size())
        raiseIndex(__LINE__, index);
    name = m_constants[index].name;
    value = m_constants[index].value;
}

// Removing an entry shifts the ones behind it, so the positions are numbered afresh from the list.
void MTParserRegistrar::rebuildConstantIndex()
{
    m_constantIndex.clear();
    for (size_t i = 0; i < m_constants.size(); ++i)
        m_constantIndex[m_constants[i].name] = static_cast<int>(i);
}

void MTParserRegistrar::undefineConstant(const std::string& name)
{
    auto it = m_constantIndex.find(name);
    if (it == m_constantIndex.end())
        raiseName(__LINE__, "MTDEFEXCEP_ItemNotFound", name);
    // The position is used before the rebuild, which clears the index and invalidates the
    // iterator.
    m_constants.erase(m_constants.begin() + it->second);
    rebuildConstantIndex();
}

// index is left untouched when the answer is false.
bool MTParserRegistrar::findConstant(const std::string& name, unsigned int& index) const
{
    auto it = m_constantIndex.find(name);
    if (it == m_constantIndex.end())
        return false;
    index = static_cast<unsigned int>(it->second);
    return true;
}

// ---- functions -----------------------------------------------------------

void MTParserRegistrar::addFunctionUnchecked(MTFunctionItem* item)
{
    const std::string name = item->getName();
    // emplace adds an entry beside those of the same name, which is how overloads are kept. The
    // position is taken before the push below.
    m_functionIndex.emplace(name, static_cast<int>(m_functions.size()));
    m_functions.push_back({std::unique_ptr<MTFunctionItem>(item), name});
}

void MTParserRegistrar::defineFunction(MTFunctionItem* item)
{
    OwnedUntilAccepted<MTFunctionItem> guard{item};
    checkFunction(item);
    addFunctionUnchecked(guard.release());
}

unsigned int MTParserRegistrar::getFunctionCount() const
{
    return static_cast<unsigned int>(m_functions.size());
}

MTFunctionItem* MTParserRegistrar::getFunction(unsigned int index) const
{
    if (index >= m_functions.size())
        raiseIndex(__LINE__, index);
    return m_functions[index].item.get();
}

void MTParserRegistrar::rebuildFunctionIndex()
{
    m_functionIndex.clear();
    for (size_t i = 0; i < m_functions.size(); ++i)
        m_functionIndex.emplace(m_functions[i].name, static_cast<int>(i));
}

void MTParserRegistrar::undefineFunction(MTFunctionItem* item)
{
    // The item serves as a key by name and argument count; it may be the registered one or another
    // that matches. Both are read before the erase, since that may delete this very item, and the
    // caller must not use it afterwards in that case.
    const std::string name = item->getName();
    unsigned int index;
    if (!findFunctionExact(name, item->getArgCount(), index))
        raiseName(__LINE__, "MTDEFEXCEP_ItemNotFound", name);
    // The entry owns the registered item: erasing it deletes that item.
    m_functions.erase(m_functions.begin() + index);
    rebuildFunctionIndex();
}

// Tells whether the name has some overload. With several, index is one of them regardless of
// argument count; findFunction chooses by the count.
bool MTParserRegistrar::isFunctionDefined(const std::string& name, unsigned int& index) const
{
    auto it = m_functionIndex.find(name);
    if (it == m_functionIndex.end())
        return false;
    index = static_cast<unsigned int>(it->second);
    return true;
}

// An exact count wins over a function that takes any number. With "max" defined for 2 and for -1,
// two arguments give the first and three the second. No arguments find neither, because -1 stands
// for one or more.
bool MTParserRegistrar::findFunction(const std::string& name, int argCount, unsigned int& index) const
{
    bool anyFound = false;
    unsigned int any = 0;
    auto range = m_functionIndex.equal_range(name);
    for (auto it = range.first; it != range.second; ++it) {
        const int count = m_functions[it->second].item->getArgCount();
        if (count == argCount) {
            index = static_cast<unsigned int>(it->second);
            return true;
        }
        // The search goes on after this match, because an exact one may still follow.
        if (count == -1) {
            anyFound = true;
            any = static_cast<unsigned int>(it->second);
        }
    }
    if (anyFound && argCount >= 1) {
        index = any;
        return true;
    }
    return false;
}

std::vector<MTFunctionItem*> MTParserRegistrar::getFunctionsByName(const std::string& name) const
{
    std::vector<MTFunctionItem*> items;
    auto range = m_functionIndex.equal_range(name);
    for (auto it = range.first; it != range.second; ++it)
        items.push_back(m_functions[it->second].item.get());
    return items;
}

// Here -1 is an ordinary value that matches only a function declared with -1, as the duplicate
// test and undefineFunction need it.
bool MTParserRegistrar::findFunctionExact(const std::string& name, int argCount, unsigned int& index) const
{
    auto range = m_functionIndex.equal_range(name);
    for (auto it = range.first; it != range.second; ++it)
        if (m_functions[it->second].item->getArgCount() == argCount) {
            index = static_cast<unsigned int>(it->second);
            return true;
        }
    return false;
}

// ---- operators -----------------------------------------------------------

void MTParserRegistrar::addOperatorUnchecked(MTOperatorItem* item)
{
    const std::string symbol = item->getName();
    const int length = static_cast<int>(symbol.size());
    const int position = static_cast<int>(m_operators.size());
    std::vector<int>& bucket = m_operatorIndex[bucketOf(symbol.empty() ? '\0' : symbol[0])];
    // Each bucket is ordered from the longest symbol to the shortest, so findOperatorAt can stop
    // at its first match. Defining "<", "<=" and "<<" in turn gives the order "<=", "<<", "<".
    // Equal lengths keep the order of definition.
    auto at = bucket.begin();
    while (at != bucket.end() && m_operators[*at].length >= length)
        ++at;
    bucket.insert(at, position);
    m_operators.push_back({std::unique_ptr<MTOperatorItem>(item), symbol, length});
}

void MTParserRegistrar::defineOperator(MTOperatorItem* item)
{
    OwnedUntilAccepted<MTOperatorItem> guard{item};
    checkOperator(item);
    addOperatorUnchecked(guard.release());
}

unsigned int MTParserRegistrar::getOperatorCount() const
{
    return static_cast<unsigned int>(m_operators.size());
}

MTOperatorItem* MTParserRegistrar::getOperator(unsigned int index) const
{
    if (index >= m_operators.size())
        raiseIndex(__LINE__, index);
    return m_operators[index].item.get();
}

void MTParserRegistrar::undefineOperator(MTOperatorItem* item)
{
    const std::string symbol = item->getName();
    unsigned int index;
    if (!findOperator(symbol, item->isUnary(), index))
        raiseName(__LINE__, "MTDEFEXCEP_ItemNotFound", symbol);
    std::vector<int>& bucket = m_operatorIndex[bucketOf(symbol.empty() ? '\0' : symbol[0])];
    // Unlike undefineFunction, this needs the registered object itself: another item with the same
    // symbol raises ItemNotFound.
    auto at = bucket.begin();
    while (at != bucket.end() && m_operators[*at].item.get() != item)
        ++at;
    if (at == bucket.end())
        raiseName(__LINE__, "MTDEFEXCEP_ItemNotFound", symbol);
    const int removed = *at;
    bucket.erase(at);
    m_operators.erase(m_operators.begin() + removed);
    // Positions behind the erased one drop by one, in all buckets, since symbols with other first
    // characters share the list. Removing position 2 turns 3 into 2 and 4 into 3.
    for (auto& b : m_operatorIndex)
        for (int& entry : b)
            if (entry > removed)
                --entry;
}

bool MTParserRegistrar::findOperator(const std::string& symbol, bool unary, unsigned int& index) const
{
    // An empty symbol has no first character to choose a bucket by.
    if (symbol.empty())
        return false;
    for (int entry : m_operatorIndex[bucketOf(symbol[0])]) {
        const OperatorEntry& op = m_operators[entry];
        if (op.symbol == symbol && op.item->isUnary() == unary) {
            index = static_cast<unsigned int>(entry);
            return true;
        }
    }
    return false;
}

// Finds the longest operator that text starts with: "<=5" gives "<=" even when "<" is defined.
// Only the symbol is returned, as it may belong to both a unary and a binary operator.
bool MTParserRegistrar::findOperatorAt(const char* text, unsigned int length, std::string& symbol) const
{
    if (length == 0)
        return false;
    for (int entry : m_operatorIndex[bucketOf(text[0])]) {
        const OperatorEntry& op = m_operators[entry];
        // The length test comes first, so memcmp stays within the given length and text needs no
        // terminator. "<" with length 1 passes over "<=".
        if (static_cast<unsigned int>(op.length) <= length && op.length > 0 &&
            std::memcmp(text, op.symbol.data(), static_cast<size_t>(op.length)) == 0) {
            symbol = op.symbol;
            return true;
        }
    }
    return false;
}

// ---- syntax --------------------------------------------------------------

void MTParserRegistrar::setSyntax(const MTSyntaxChars& syntax)
{
    // A shared character would leave "1,5" open to two readings, as one number or as two
    // arguments.
    if (syntax.decimalPoint == syntax.argumentSeparator)
        MTThrowError(__LINE__, kUnit,
                     MTErrorParams("MTDEFEXCEP_SyntaxArgDecConflict", "itemName", "", "conflictItemName", ""));
    char c;
    for (const OperatorEntry& op : m_operators)
        if (hasSyntaxChar(op.symbol, syntax.argumentSeparator, c))
            raiseConflict(__LINE__, "MTDEFEXCEP_OpNameSyntaxConflict", op.symbol, std::string(1, c));
    for (const FunctionEntry& f : m_functions)
        if (hasSyntaxChar(f.name, syntax.argumentSeparator, c))
            raiseConflict(__LINE__, "MTDEFEXCEP_FuncNameSyntaxConflict", f.name, std::string(1, c));
    for (const ConstantEntry& k : m_constants)
        if (hasSyntaxChar(k.name, syntax.argumentSeparator, c))
            raiseConflict(__LINE__, "MTDEFEXCEP_ConstNameSyntaxConflict", k.name, std::string(1, c));
    // Assigned after the checks, so a refused syntax leaves the current one in force.
    m_syntax = syntax;
}

// ---- copy ----------------------------------------------------------------

MTParserRegistrar* MTParserRegistrar::cloneRegistrar() const
{
    // Held by a unique_ptr so that a clone() that throws midway deletes the partial copy.
    std::unique_ptr<MTParserRegistrar> copy(new MTParserRegistrar);
    copy->setSyntax(m_syntax);
    if (m_factory)
        copy->setVariableFactory(m_factory->clone());
    for (const auto& entry : m_variableIndex)
        copy->addVariableUnchecked(entry.second->item->clone());
    // The references go in before the operators and functions are cloned. The copy then holds the
    // libraries its items need, can outlive this registrar, and clears its items before the
    // references if it is destroyed early.
    for (const MTPluginRef& ref : m_plugins)
        copy->m_plugins.push_back(ref);
    // List and index can be copied as they are, because the positions stay the same.
    copy->m_constants = m_constants;
    copy->m_constantIndex = m_constantIndex;
    // Cloned in list order, so an operator keeps its position in the copy. The name rules are
    // skipped because these items passed them when they were defined.
    for (const OperatorEntry& op : m_operators)
        copy->addOperatorUnchecked(op.item->clone());
    for (const FunctionEntry& f : m_functions)
        copy->addFunctionUnchecked(f.item->clone());
    // The caller owns the copy from here.
    return copy.release();
}
