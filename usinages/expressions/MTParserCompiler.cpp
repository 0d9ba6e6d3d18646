/*
 * Turns an expression text into a postfix program of nodes, with variables loaded once at the
 * front and constant parts already calculated. compile() resets, then scan() strips the spaces and
 * offers each character to the current parse state; what a state refuses goes on as an operator,
 * separator, bracket or token character. Operators, calls and brackets wait on m_pending until
 * precedence or a closing bracket turns them into nodes, while m_levels remembers per bracket
 * depth what came last, to judge syntax. finish() then links variables to their loaders, checks
 * the operand balance, folds constants and drops the nodes no longer needed. Function items with a
 * parse state of their own can take over the scan and add nodes through the push methods.
 */
#include "expressions/MTParserCompiler.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <vector>

#include "expressions/MTParserException.h"
#include "expressions/MTParserRegistrar.h"

namespace {

const char* const kUnit = "MTParserCompiler";

}  // namespace

// ---- nodes and the default state ---------------------------------------

MTProgramNode::~MTProgramNode()
{
    // Other nodes point at items that belong to the registrar, to m_usedVariables or to a variable
    // provider, so deleting without this flag would free them twice.
    if (ownsItem)
        delete item;
}

void MTDefaultParseState::onEnter(MTParserCompiler* compiler, MTParserRegistrar* registrar)
{
    m_compiler = compiler;
    m_registrar = registrar;
}

void MTDefaultParseState::onOperator(const std::string& symbol)
{
    m_compiler->onDefaultOperator(symbol);
}

void MTDefaultParseState::onOpenBracket()
{
    m_compiler->onDefaultOpenBracket();
}

void MTDefaultParseState::onCloseBracket()
{
    m_compiler->onDefaultBracketEnd();
}

// Shares its handler with the closing bracket, since both end an argument; the handler tells them
// apart by the character at m_position.
void MTDefaultParseState::onArgSeparator()
{
    m_compiler->onDefaultBracketEnd();
}

// ---- compiler ------------------------------------------------------------

double MTParserCompiler::nanValue()
{
    // All exponent bits set with a non-zero fraction is a NaN in IEEE 754. The bits are copied
    // with memcpy because reading them through a cast pointer would break the aliasing rules.
    const std::uint64_t bits = 0x7FFFFFFFFFFFFFFFull;
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

MTParserCompiler::MTParserCompiler(MTParserRegistrar* registrar) : m_registrar(registrar)
{
    m_states.push_back(std::make_unique<MTDefaultParseState>());
    m_defaultState = 0;
    // m_state is a plain pointer to a state owned by m_states, or by a function item while that
    // item's parse state is active.
    m_state = m_states[0].get();
    reset();
}

MTParserCompiler::~MTParserCompiler()
{
    clearProgram();
    clearUsedVariables();
}

// Carries over the auto-variable flag and nothing else: the copy starts with the NaN program of a
// fresh compiler, works on the given registrar, and belongs to the caller.
MTParserCompiler* MTParserCompiler::cloneCompiler(MTParserRegistrar* registrar) const
{
    MTParserCompiler* copy = new MTParserCompiler(registrar);
    copy->setAutoVariableFlag(m_autoVariables);
    return copy;
}

void MTParserCompiler::clearProgram()
{
    m_program.clear();
}

void MTParserCompiler::clearUsedVariables()
{
    // Owned entries are the references made in getVariableRef; those that came from the provider
    // are left to it.
    for (MTUsedVariable& v : m_usedVariables)
        if (v.owned)
            delete v.ref;
    m_usedVariables.clear();
}

// Leaves a valid program rather than an empty one: a single known NaN node whose result points at
// its own value. Clearing m_snapshots and m_pending also discards what a compilation that threw
// halfway left behind.
void MTParserCompiler::reset()
{
    clearUsedVariables();
    m_positionMap.clear();
    m_expressionText.clear();
    m_pending.clear();
    m_levels.clear();
    m_snapshots.clear();
    clearProgram();
    auto node = std::make_unique<MTProgramNode>();
    node->value = nanValue();
    node->valueKnown = true;
    node->result = &node->value;
    m_program.push_back(std::move(node));
}

bool MTParserCompiler::isConstantExpression() const
{
    // Folding marks the last node as known when the whole expression could be calculated, so
    // looking at that one node is enough.
    return !m_program.empty() && m_program.back()->valueKnown;
}

unsigned int MTParserCompiler::usedVariableCount() const
{
    return static_cast<unsigned int>(m_usedVariables.size());
}

std::string MTParserCompiler::usedVariableName(unsigned int index) const
{
    if (index >= m_usedVariables.size())
        MTThrowError(__LINE__, kUnit, MTErrorParams("MTDEFEXCEP_ItemNotFound", "param1", std::to_string(index)));
    return m_usedVariables[index].name;
}

// Points the loader of a redefined variable at its new item without compiling again. Names that
// are not in use, or whose reference came from the provider, need no change. The old item must
// still be alive, because its getName is called during the search.
void MTParserCompiler::relinkVariable(MTVariableItem* item)
{
    const std::string name = item->getName();
    for (const MTUsedVariable& v : m_usedVariables) {
        if (v.name != name || !v.owned)
            continue;
        // Loaders stand before all other nodes, so the first node with this name is the loader and
        // not a later use of the variable.
        for (auto& node : m_program)
            if (node->item && node->item->getName() == name) {
                node->item = item;
                return;
            }
        return;
    }
}

// ---- raising -------------------------------------------------------------

int MTParserCompiler::mapPosition(int position) const
{
    // Converts an index into the space-free text to one into the caller's text. For "1 + a" the
    // map is 0, 2, 4, 5, so index 2 gives 4 and anything past the end gives 5, the text length.
    // Negative positions pass unchanged.
    if (position < 0 || m_positionMap.empty())
        return position;
    if (static_cast<size_t>(position) < m_positionMap.size())
        return m_positionMap[static_cast<size_t>(position)];
    return m_positionMap.back();
}

void MTParserCompiler::raiseAtWithNumber(const std::string& code, int position, const std::string& itemName,
                                         int number)
{
    MTThrowError(__LINE__, kUnit,
                 MTErrorParams(code, "itemName", itemName, "param1", std::to_string(number), "pos",
                               std::to_string(mapPosition(position))));
}

void MTParserCompiler::raiseAtWithName(const std::string& code, int position, const std::string& itemName)
{
    MTThrowError(__LINE__, kUnit,
                 MTErrorParams(code, "itemName", itemName, "pos", std::to_string(mapPosition(position))));
}

void MTParserCompiler::raiseAt(const std::string& code, int position)
{
    MTThrowError(__LINE__, kUnit, MTErrorParams(code, "pos", std::to_string(mapPosition(position))));
}

void MTParserCompiler::raiseWithName(const std::string& code, const std::string& itemName)
{
    MTThrowError(__LINE__, kUnit, MTErrorParams(code, "itemName", itemName));
}

// ---- compiling -----------------------------------------------------------

void MTParserCompiler::compile(const std::string& text)
{
    reset();
    // The NaN node that reset() leaves must go, or it would count as an extra operand in
    // checkOperands.
    clearProgram();
    const MTSyntaxChars syntax = m_registrar->getSyntax();
    m_decimalPoint = syntax.decimalPoint;
    m_argSeparator = syntax.argumentSeparator;
    m_expressionText = text;
    // A text that is empty or all spaces yields no nodes, and finish() then supplies a NaN
    // constant.
    if (text.find_first_not_of(' ') != std::string::npos)
        scan(text);
    finish();
}

void MTParserCompiler::scan(const std::string& text)
{
    m_text.clear();
    m_positionMap.clear();
    for (size_t i = 0; i < text.size(); ++i)
        if (text[i] != ' ') {
            m_text += text[i];
            m_positionMap.push_back(static_cast<int>(i));
        }
    // One entry more than there are characters, so that an error at the end of the text has a
    // position too.
    m_positionMap.push_back(static_cast<int>(text.size()));

    m_levels.push_back(MTTokenLevel());
    endToken();
    m_lookahead = 0;
    m_position = 0;
    m_state = m_states[static_cast<size_t>(m_defaultState)].get();
    m_state->onEnter(this, m_registrar);

    std::string symbol;
    for (m_position = 0; m_position < m_text.size(); ++m_position) {
        char c = m_text[m_position];
        m_lookahead = m_position + 1 < m_text.size() ? m_text[m_position + 1] : 0;
        // The state sees the character first; true means it has dealt with it and the standard
        // handling is skipped.
        if (m_state->onChar(c))
            continue;
        // Operators are tried before separators and brackets, and the symbol may span several
        // characters; onDefaultOperator moves m_position over the rest.
        if (m_registrar->findOperatorAt(m_text.c_str() + m_position,
                                        static_cast<unsigned int>(m_text.size() - m_position), symbol))
            m_state->onOperator(symbol);
        else if (c == m_argSeparator)
            m_state->onArgSeparator();
        else if (c == '(')
            m_state->onOpenBracket();
        else if (c == ')')
            m_state->onCloseBracket();
        else
            m_token += c;
    }
    m_state->onEnd();
    // m_position now equals the text length, so flushToken finds no "(" and reads the last token
    // as a number, constant or variable.
    flushToken();

    // What still waits is complete now, and taking it from the top puts the tighter-binding items
    // first. A bracket found here was never closed.
    while (!m_pending.empty()) {
        if (m_pending.back().kind == MTPendingItem::Bracket)
            raiseAt("MTPARSINGEXCEP_MissingCloseBracket", m_pending.back().position);
        pendingToNode();
    }
}

void MTParserCompiler::appendTokenChar()
{
    if (m_position < m_text.size())
        m_token += m_text[m_position];
}

void MTParserCompiler::endToken()
{
    m_previousToken = m_token;
    m_token.clear();
}

int MTParserCompiler::lastKind() const
{
    return m_levels.empty() ? MTTokenLevel::Nothing : m_levels.back().last;
}

int MTParserCompiler::previousKind() const
{
    return m_levels.empty() ? MTTokenLevel::Nothing : m_levels.back().previous;
}

void MTParserCompiler::recordKind(int kind)
{
    if (m_levels.empty())
        return;
    m_levels.back().previous = m_levels.back().last;
    m_levels.back().last = kind;
}

// Finds the pending item that the current operand belongs to: the top one, or the one just below a
// bracket. It may be an operator or another bracket as well as a call, and it is null at the
// outermost level.
MTPendingItem* MTParserCompiler::owningFunction()
{
    if (m_pending.empty())
        return nullptr;
    if (m_pending.back().kind != MTPendingItem::Bracket)
        return &m_pending.back();
    if (m_pending.size() >= 2)
        return &m_pending[m_pending.size() - 2];
    return nullptr;
}

void MTParserCompiler::markArgumentSeen()
{
    if (MTPendingItem* owner = owningFunction())
        owner->argSeen = true;
}

bool MTParserCompiler::countArgument()
{
    MTPendingItem* owner = owningFunction();
    if (!owner)
        return false;
    const bool seen = owner->argSeen;
    // Only calls count their arguments; an operator has its count fixed from the moment it is
    // pushed. Without a seen argument nothing is added, which keeps "f()" at 0.
    if (seen && owner->kind == MTPendingItem::FunctionCall)
        ++owner->argCount;
    return seen;
}

// Accepts digits with at most one decimal point, without sign or exponent, so "1e5" is looked up
// as a name. An empty token would pass, but flushToken returns before asking.
bool MTParserCompiler::isNumber(const std::string& token) const
{
    int points = 0;
    for (char c : token) {
        if (c == m_decimalPoint) {
            if (++points > 1)
                return false;
        } else if (c < '0' || c > '9') {
            return false;
        }
    }
    return true;
}

double MTParserCompiler::toNumber(const std::string& token) const
{
    std::string t = token;
    if (m_decimalPoint != '.') {
        const size_t at = t.find(m_decimalPoint);
        if (at != std::string::npos)
            t[at] = '.';
    }
    double value = 0;
    // from_chars ignores the locale and knows only ".", hence the replacement above. A token it
    // cannot convert, such as a lone point, becomes 0.
    const auto r = std::from_chars(t.data(), t.data() + t.size(), value, std::chars_format::fixed);
    if (r.ec != std::errc())
        return 0;
    return value;
}

// Turns the collected token into a node or a pending call. False means that a function's own parse
// state has taken over, and the caller must stop handling the current character.
bool MTParserCompiler::flushToken()
{
    if (m_token.empty())
        return true;
    const std::string token = m_token;
    const int start = static_cast<int>(m_position) - static_cast<int>(token.size());
    const int kind = lastKind();
    // An operand may stand only at the start of a level or after an operator.
    if (kind != MTTokenLevel::Operator && kind != MTTokenLevel::Nothing)
        raiseAtWithName("MTPARSINGEXCEP_MissingOp", start, token);

    const char at = m_position < m_text.size() ? m_text[m_position] : '\0';
    if (at == '(') {
        unsigned int index;
        if (!m_registrar->isFunctionDefined(token, index))
            raiseAtWithName("MTPARSINGEXCEP_UndefinedFunc", start, token);
        // Done before the call is pushed, so that the mark reaches the enclosing call, as for g in
        // "f(g(1),2)", and not the new one.
        markArgumentSeen();
        recordKind(MTTokenLevel::Function);
        MTFunctionItem* function = m_registrar->getFunction(index);
        if (MTParseState* state = function->getParseState()) {
            m_state = state;
            state->onEnter(this, m_registrar);
            endToken();
            return false;
        }
        MTPendingItem call;
        // Higher than the operators are meant to be: the next operator of equal or lower
        // precedence turns the finished call into a node first. The item found here may be any
        // overload; pendingToNode picks the right one by argument count.
        call.precedence = 10000;
        call.position = start;
        call.argCount = 0;
        call.argSeen = false;
        call.kind = MTPendingItem::FunctionCall;
        call.itemIndex = index;
        call.item = function;
        m_pending.push_back(call);
    } else if (isNumber(token)) {
        pushValueNode(toNumber(token));
    } else {
        unsigned int index;
        // Constants are tried before variables, so a constant hides a variable of the same name.
        if (m_registrar->findConstant(token, index)) {
            std::string name;
            double value = 0;
            m_registrar->getConstant(index, name, value);
            pushValueNode(value);
        } else {
            try {
                pushVariableNode(token);
            } catch (const MTException&) {
                // Whatever failed in the lookup is reported as an undefined variable at the
                // token's own position.
                raiseAtWithName("MTPARSINGEXCEP_UndefinedVar", start, token);
            }
        }
    }
    endToken();
    return true;
}

void MTParserCompiler::onDefaultOperator(const std::string& symbol)
{
    if (!flushToken())
        return;
    // The enclosing call must be marked now: once this operator is pending, the next operand marks
    // the operator instead.
    markArgumentSeen();
    recordKind(MTTokenLevel::Operator);
    const int before = previousKind();
    // Nothing or another operator before it on this level makes the operator unary, as the minus
    // in "-a", "(-a)" and "a*-b".
    const bool unary = before == MTTokenLevel::Nothing || before == MTTokenLevel::Operator;

    unsigned int index;
    if (!m_registrar->findOperator(symbol, unary, index))
        raiseAtWithName("MTPARSINGEXCEP_InvalidOpSyntax", static_cast<int>(m_position), symbol);
    // Stops on the symbol's last character, because the loop in scan adds one more. An operator
    // that ends the text has no right operand and is refused.
    m_position += static_cast<unsigned int>(symbol.size()) - 1;
    if (m_position + 1 >= m_text.size())
        raiseAt("MTPARSINGEXCEP_UnexpectedOp", static_cast<int>(m_position));

    MTOperatorItem* op = m_registrar->getOperator(index);
    const int precedence = op->getPrecedence();
    if (!m_pending.empty() && m_pending.back().kind != MTPendingItem::Bracket) {
        const MTPendingItem& top = m_pending.back();
        // Waiting items of equal precedence normally go first, so "a-b-c" becomes (a-b)-c. A
        // waiting unary operator of the same precedence stays, because in "--a" it would otherwise
        // become a node before its operand exists.
        const bool keepUnary = top.precedence == precedence && top.kind == MTPendingItem::Operator &&
                               static_cast<MTOperatorItem*>(top.item)->isUnary();
        if (!keepUnary)
            while (!m_pending.empty() && m_pending.back().kind != MTPendingItem::Bracket &&
                   m_pending.back().precedence >= precedence)
                pendingToNode();
    }

    MTPendingItem pending;
    pending.precedence = precedence;
    pending.position = static_cast<int>(m_position);
    pending.argCount = unary ? 1 : 2;
    pending.argSeen = false;
    pending.kind = MTPendingItem::Operator;
    pending.itemIndex = index;
    pending.item = op;
    m_pending.push_back(pending);
}

void MTParserCompiler::onDefaultOpenBracket()
{
    const bool group = m_token.empty();
    if (!flushToken())
        return;
    // A bracket group is an operand: after a value or a closed call it needs an operator
    // before it, as a name or a number does.
    if (group && (lastKind() == MTTokenLevel::Value || lastKind() == MTTokenLevel::Function))
        raiseAtWithName("MTPARSINGEXCEP_MissingOp", static_cast<int>(m_position), "(");
    // "f()" is a call without arguments, while an empty group "()" has no value.
    if (lastKind() != MTTokenLevel::Function && m_lookahead == ')')
        raiseAt("MTPARSINGEXCEP_InvalidSyntax", static_cast<int>(m_position));
    // The first argument starts here, so the mark must not carry over from earlier.
    if (MTPendingItem* owner = owningFunction())
        owner->argSeen = false;
    MTPendingItem marker;
    marker.precedence = -1;
    marker.position = static_cast<int>(m_position);
    marker.kind = MTPendingItem::Bracket;
    m_pending.push_back(marker);
    m_levels.push_back(MTTokenLevel());
}

// Ends an argument or a bracket group. For "max(a,b)" the comma turns a into argument 1 and keeps
// the bracket marker; the closing bracket counts b, making argCount 2, and removes the marker. The
// call itself stays pending.
void MTParserCompiler::onDefaultBracketEnd()
{
    const char c = m_text[m_position];
    if (!flushToken())
        return;
    const int position = static_cast<int>(m_position);
    if (lastKind() == MTTokenLevel::Operator)
        raiseAt("MTPARSINGEXCEP_UnexpectedOp", position);
    if (!m_levels.empty())
        m_levels.pop_back();

    const bool separator = c == m_argSeparator;
    if (separator) {
        // With the inner level gone, the back level shows what stood before the bracket. Only a
        // function there permits a separator, so "(a,b)" is refused.
        if (m_levels.empty() || m_levels.back().last != MTTokenLevel::Function)
            raiseAt("MTPARSINGEXCEP_InvalidArgSeparator", position);
        m_levels.push_back(MTTokenLevel());
        if (m_lookahead == ')')
            raiseAt("MTPARSINGEXCEP_UselessArgSeparator", position);
    }

    int turned = 0;
    // Everything above the bracket marker belongs to the argument just ended and becomes nodes
    // before it is counted.
    for (;;) {
        if (m_pending.empty())
            raiseAt(separator ? "MTPARSINGEXCEP_InvalidArgSeparator" : "MTPARSINGEXCEP_MissingOpenBracket",
                    position);
        if (m_pending.back().kind == MTPendingItem::Bracket)
            break;
        pendingToNode();
        ++turned;
    }

    const bool argumentGiven = countArgument();
    // Nothing stood before the separator, as in "f(,a)".
    if (turned == 0 && separator && !argumentGiven)
        raiseAt("MTPARSINGEXCEP_UselessArgSeparator", position);

    if (!separator) {
        m_pending.pop_back();
        // A closed group counts as one value for its surroundings; a closed call keeps the kind
        // Function already recorded.
        if (!m_levels.empty() && m_levels.back().last != MTTokenLevel::Function)
            recordKind(MTTokenLevel::Value);
    }

    // When a group closes right before ")" or a separator, its content is the enclosing argument,
    // so "f((a),b)" counts (a). After a separator the mark starts afresh for the next argument.
    if (MTPendingItem* owner = owningFunction())
        owner->argSeen = !separator && (m_lookahead == ')' || m_lookahead == m_argSeparator) ? argumentGiven : false;
}

void MTParserCompiler::pendingToNode()
{
    const MTPendingItem pending = m_pending.back();
    m_pending.pop_back();
    if (pending.kind == MTPendingItem::FunctionCall) {
        const std::string name = pending.item->getName();
        unsigned int index;
        // The argument count is known only now, so the overload is chosen here, and prepare gets
        // to work with the compiler before the call's node is appended.
        if (!m_registrar->findFunction(name, pending.argCount, index))
            raiseAtWithNumber("MTPARSINGEXCEP_OverloadedFuncNotFound", pending.position, name, pending.argCount);
        MTFunctionItem* function = m_registrar->getFunction(index);
        function->prepare(this, m_registrar);
        appendCallNode(function, pending.argCount, pending.position, pending.ownsItem);
    } else {
        appendCallNode(pending.item, pending.argCount, pending.position, pending.ownsItem);
    }
}

void MTParserCompiler::appendCallNode(MTParserItem* item, int argCount, int position, bool ownsItem)
{
    auto node = std::make_unique<MTProgramNode>();
    node->item = item;
    node->valueKnown = false;
    // Zero-filled buffer that the argument nodes write their results into; it stays null for a
    // call without arguments.
    if (argCount > 0)
        node->args.reset(new double[static_cast<size_t>(argCount)]());
    node->argCount = argCount;
    node->ownsItem = ownsItem;
    node->position = position;
    m_program.push_back(std::move(node));
}

void MTParserCompiler::pushValueNode(double value)
{
    recordKind(MTTokenLevel::Value);
    auto node = std::make_unique<MTProgramNode>();
    node->value = value;
    node->valueKnown = true;
    // Relies on m_token still holding the number, so the token must not be ended before this call.
    node->position = static_cast<int>(m_position) - static_cast<int>(m_token.size());
    m_program.push_back(std::move(node));
    markArgumentSeen();
}

// Returns the one reference that all uses of a name share. A registered variable also gets a
// loader node; any other name is asked of the provider, and raises if that has none.
MTVariableItem* MTParserCompiler::getVariableRef(const std::string& name)
{
    if (!m_registrar->isVariableDefined(name)) {
        if (m_autoVariables) {
            try {
                m_registrar->autoDefineVariable(name);
            } catch (const MTException&) {
            }
        }
        if (!m_registrar->isVariableDefined(name)) {
            for (const MTUsedVariable& v : m_usedVariables)
                if (v.name == name)
                    return v.ref;
            MTVariableItem* ref = m_provider ? m_provider->getVariableRef(name) : nullptr;
            if (!ref)
                raiseWithName("MTDEFEXCEP_ItemNotFound", name);
            m_usedVariables.push_back({ref, false, name});
            return ref;
        }
    }
    for (const MTUsedVariable& v : m_usedVariables)
        if (v.name == name)
            return v.ref;

    MTVariableItem* variable = m_registrar->getVariableByName(name);
    auto ref = std::make_unique<MTVariableRef>();
    auto loader = std::make_unique<MTProgramNode>();
    loader->item = variable;
    loader->loader = true;
    // Inserting at the front puts the loaders in reverse order of first use, which finish() relies
    // on when it pairs them with the references.
    m_program.insert(m_program.begin(), std::move(loader));
    m_usedVariables.push_back({ref.get(), true, name});
    return ref.release();
}

void MTParserCompiler::pushVariableNode(const std::string& name)
{
    MTVariableItem* ref = getVariableRef(name);
    recordKind(MTTokenLevel::Value);
    auto node = std::make_unique<MTProgramNode>();
    node->item = ref;
    node->position = static_cast<int>(m_position) - static_cast<int>(m_token.size());
    m_program.push_back(std::move(node));
    markArgumentSeen();
}

// Takes ownership of item at once, so it is freed if prepare throws; afterwards the node owns it.
// The caller must have pushed argCount operands before, or checkOperands raises.
void MTParserCompiler::pushFunctionObject(MTFunctionItem* item, int argCount)
{
    std::unique_ptr<MTFunctionItem> owned(item);
    item->prepare(this, m_registrar);
    appendCallNode(owned.release(), argCount, static_cast<int>(m_position), true);
    recordKind(MTTokenLevel::Function);
    markArgumentSeen();
}

void MTParserCompiler::pushFunctionCall(const std::string& name, int argCount)
{
    unsigned int index;
    if (!m_registrar->findFunction(name, argCount, index))
        raiseAtWithNumber("MTPARSINGEXCEP_OverloadedFuncNotFound", static_cast<int>(m_position), name, argCount);
    MTPendingItem call;
    call.precedence = 10000;
    call.position = static_cast<int>(m_position);
    call.argCount = argCount;
    call.kind = MTPendingItem::FunctionCall;
    call.itemIndex = index;
    call.item = m_registrar->getFunction(index);
    // Pushed and converted at once, so the overload lookup and prepare run as for a call in the
    // text. The operands must already be in the program.
    m_pending.push_back(call);
    pendingToNode();
    recordKind(MTTokenLevel::Function);
    markArgumentSeen();
}

// Compiles text in the middle of another scan and appends its nodes to the same program. The swaps
// leave m_pending and m_levels empty, so the inner scan cannot take over or close items of the
// outer one.
void MTParserCompiler::compileSubExpression(const std::string& text)
{
    const size_t before = m_program.size();
    MTCompilerSnapshot snapshot;
    snapshot.text = m_text;
    snapshot.position = m_position;
    snapshot.token = m_token;
    snapshot.previousToken = m_previousToken;
    snapshot.lookahead = m_lookahead;
    snapshot.positionMap = m_positionMap;
    snapshot.state = m_state;
    snapshot.pending.swap(m_pending);
    snapshot.levels.swap(m_levels);
    m_snapshots.push_back(std::move(snapshot));

    scan(text);

    // Taken only after the scan, since nested sub-expressions push snapshots of their own and
    // could move the vector's elements.
    MTCompilerSnapshot& saved = m_snapshots.back();
    m_text = saved.text;
    m_position = saved.position;
    m_token = saved.token;
    m_previousToken = saved.previousToken;
    m_lookahead = saved.lookahead;
    m_positionMap = saved.positionMap;
    m_state = saved.state;
    m_pending.swap(saved.pending);
    m_levels.swap(saved.levels);
    m_snapshots.pop_back();

    // A blank sub-expression adds no node and would leave its user without an operand.
    if (m_program.size() == before)
        raiseAt("MTPARSINGEXCEP_InvalidSyntax", 0);
}

// Lets a parse state that has taken over hand control back to the standard handling.
void MTParserCompiler::enterDefaultState()
{
    m_state = m_states[static_cast<size_t>(m_defaultState)].get();
    m_state->onEnter(this, m_registrar);
}

// ---- finishing -----------------------------------------------------------

void MTParserCompiler::finish()
{
    // Link each owned variable reference to its loader node; the loaders stand
    // at the front in the reverse order of first use.
    size_t next = 0;
    // For "a+b" the program starts with the loaders of b and a, so walking the used variables
    // backwards meets them in order. Provider references have no loader and must not use one up.
    for (size_t i = m_usedVariables.size(); i-- > 0;) {
        MTUsedVariable& v = m_usedVariables[i];
        if (!v.owned || next >= m_program.size())
            continue;
        MTProgramNode* loader = m_program[next++].get();
        static_cast<MTVariableRef*>(v.ref)->setValuePointer(&loader->value);
        loader->result = &loader->value;
    }

    // Must come before fold, which walks backwards through the operands and trusts their number.
    checkOperands();

    if (!m_program.empty()) {
        bool allConstant = true;
        const int last = static_cast<int>(m_program.size()) - 1;
        m_foldCursor = last;
        fold(last, allConstant);
    }

    // Known nodes have already written their value into their consumer's args and can go; the last
    // one stays because it holds the result. Moving the unique_ptr leaves the nodes in place, so
    // the result links remain valid.
    MTProgram kept;
    kept.reserve(m_program.size());
    for (size_t i = 0; i < m_program.size(); ++i)
        if (!m_program[i]->valueKnown || i + 1 == m_program.size())
            kept.push_back(std::move(m_program[i]));
    m_program.swap(kept);
    kept.clear();

    if (!m_program.empty()) {
        m_program.back()->result = &m_program.back()->value;
    } else {
        auto node = std::make_unique<MTProgramNode>();
        node->value = nanValue();
        node->valueKnown = true;
        node->result = &node->value;
        m_program.push_back(std::move(node));
    }
}

void MTParserCompiler::checkOperands() const
{
    // Runs the program on a stack of operand starts: every call must find its operands and
    // exactly one value must be left, else some node would run without its result link.
    std::vector<int> starts;
    for (const auto& node : m_program) {
        if (node->loader)
            continue;
        const int args = node->valueKnown ? 0 : node->argCount;
        if (args < 0 || starts.size() < static_cast<size_t>(args))
            MTThrowError(__LINE__, kUnit,
                         MTErrorParams("MTPARSINGEXCEP_InternalError", "pos", std::to_string(mapPosition(node->position))));
        // Tracks the leftmost position of each operand, so that a missing operator is reported
        // where the second leftover value begins.
        int start = node->position;
        for (int a = 0; a < args; ++a) {
            start = std::min(start, starts.back());
            starts.pop_back();
        }
        starts.push_back(start);
    }
    if (starts.size() > 1) {
        const int at = starts[1];
        const std::string name = at >= 0 && static_cast<size_t>(at) < m_text.size() ? m_text.substr(static_cast<size_t>(at), 1) : "";
        MTThrowError(__LINE__, kUnit,
                     MTErrorParams("MTPARSINGEXCEP_MissingOp", "itemName", name, "pos", std::to_string(mapPosition(at))));
    }
}

// Links each argument to its slot and calculates what is constant, from the last node backwards.
// In "a*(2+3)" with foldable operators, the plus gets 3, then 2, and becomes a known 5 in the
// second slot of the product, which stays open because of a. m_foldCursor is shared by the
// recursion and ends just before the operands consumed.
double MTParserCompiler::fold(int index, bool& allConstant)
{
    MTProgramNode* node = m_program[static_cast<size_t>(index)].get();
    if (node->valueKnown)
        return node->value;
    bool local = node->item->isFoldable();
    if (!local)
        allConstant = false;

    m_foldCursor = index - 1;
    // Postfix order puts the last argument directly before its call, so the slots are filled from
    // the highest index down.
    for (int a = node->argCount - 1; a >= 0; --a) {
        while (m_foldCursor >= 0 && m_program[static_cast<size_t>(m_foldCursor)]->loader)
            --m_foldCursor;
        if (m_foldCursor < 0)
            MTThrowError(__LINE__, kUnit, MTErrorParams("MTPARSINGEXCEP_InternalError", "pos", "-1"));
        MTProgramNode* arg = m_program[static_cast<size_t>(m_foldCursor)].get();
        arg->result = &node->args[static_cast<size_t>(a)];
        if (arg->valueKnown) {
            node->args[static_cast<size_t>(a)] = arg->value;
            --m_foldCursor;
        } else {
            // An argument that is not constant clears local, which keeps this node from being
            // folded. The 0 it returns is a placeholder that the argument's result link overwrites
            // in a run.
            node->args[static_cast<size_t>(a)] = fold(m_foldCursor, local);
        }
    }

    if (local) {
        node->value = node->item->evaluate(node->argCount, node->args.get());
        node->valueKnown = true;
        return node->value;
    }
    allConstant = false;
    return 0;
}
