// The compiler of the math expression parser: turns an infix expression text
// into a flat program of nodes in postfix order over the items of a
// registrar, links each node's result into its consumer's argument slot,
// folds constant sub-expressions and reads each variable once per run.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "expressions/MTParserItems.h"

class MTParserCompiler;
class MTParserRegistrar;

// A parsing state: the compiler hands it every character and event of the
// text while it is current.
class MTParseState {
public:
    virtual void onEnter(MTParserCompiler* compiler, MTParserRegistrar* registrar) = 0;
    virtual void onEnd() = 0;
    // True when the state consumed the character.
    virtual bool onChar(char& c) = 0;
    virtual void onOperator(const std::string& symbol) = 0;
    virtual void onOpenBracket() = 0;
    virtual void onCloseBracket() = 0;
    virtual void onArgSeparator() = 0;
    virtual ~MTParseState() = default;
};

// The ordinary syntax of expressions.
class MTDefaultParseState : public MTParseState {
public:
    void onEnter(MTParserCompiler* compiler, MTParserRegistrar* registrar) override;
    void onEnd() override {}
    bool onChar(char&) override { return false; }
    void onOperator(const std::string& symbol) override;
    void onOpenBracket() override;
    void onCloseBracket() override;
    void onArgSeparator() override;

private:
    MTParserCompiler* m_compiler = nullptr;
    MTParserRegistrar* m_registrar = nullptr;
};

// How every occurrence of a variable reads the value that the variable's
// loader node fetched in the current run.
class MTVariableRef : public MTVariableItem {
public:
    std::string getName() const override { return std::string(); }
    std::string getUsageText() const override { return std::string(); }
    std::string getDescription() const override { return std::string(); }
    double evaluate(int, const double*) override { return *m_value; }
    MTVariableItem* clone() const override { return new MTVariableRef; }
    void setValuePointer(double* p) { m_value = p; }
    double* getValuePointer() const { return m_value; }

private:
    double* m_value = nullptr;
};

// Answers reference items for variable names that the registrar does not hold.
class MTVariableProvider {
public:
    virtual MTVariableItem* getVariableRef(const std::string& name) = 0;
    virtual ~MTVariableProvider() = default;
};

// One step of a compiled program.
struct MTProgramNode {
    MTProgramNode() = default;
    MTProgramNode(const MTProgramNode&) = delete;
    MTProgramNode& operator=(const MTProgramNode&) = delete;
    ~MTProgramNode();

    MTParserItem* item = nullptr;  // null for a pure value node
    double value = 0;
    bool valueKnown = false;
    std::unique_ptr<double[]> args;
    int argCount = 0;
    double* result = nullptr;  // where a run writes the node's result
    bool ownsItem = false;
    int position = 0;
    bool loader = false;
};

typedef std::vector<std::unique_ptr<MTProgramNode>> MTProgram;

struct MTUsedVariable {
    MTVariableItem* ref = nullptr;
    bool owned = false;  // a reference the compiler made (an MTVariableRef)
    std::string name;
};

struct MTPendingItem {
    enum { Bracket = 0, Operator = 2, FunctionCall = 3 };
    int precedence = 0;
    int position = 0;
    int argCount = 0;
    bool argSeen = false;
    int kind = Bracket;
    unsigned int itemIndex = 0;
    MTParserItem* item = nullptr;
    bool ownsItem = false;
};

struct MTTokenLevel {
    enum { Nothing = 0, Value = 1, Operator = 2, Function = 3 };
    int previous = Nothing;
    int last = Nothing;
};

struct MTCompilerSnapshot {
    std::string text;
    unsigned int position = 0;
    std::string token;
    std::string previousToken;
    char lookahead = 0;
    std::vector<int> positionMap;
    MTParseState* state = nullptr;
    std::vector<MTPendingItem> pending;
    std::vector<MTTokenLevel> levels;
};

class MTParserCompiler {
public:
    explicit MTParserCompiler(MTParserRegistrar* registrar);
    ~MTParserCompiler();
    MTParserCompiler(const MTParserCompiler&) = delete;
    MTParserCompiler& operator=(const MTParserCompiler&) = delete;

    bool getAutoVariableFlag() const { return m_autoVariables; }
    void compile(const std::string& text);
    bool isConstantExpression() const;
    unsigned int usedVariableCount() const;
    std::string usedVariableName(unsigned int index) const;
    std::string getExpressionText() const { return m_expressionText; }
    // Leaves the program holding one value node with NaN.
    void reset();
    void setAutoVariableFlag(bool on) { m_autoVariables = on; }
    // Puts a redefined variable's new item into the program.
    void relinkVariable(MTVariableItem* item);
    const MTProgram& getProgram() const { return m_program; }
    void setVariableProvider(MTVariableProvider* provider) { m_provider = provider; }

    // For parsing states.
    void appendTokenChar();
    void endToken();
    std::string getTokenText() const { return m_token; }
    unsigned int getPosition() const { return m_position; }
    void pushValueNode(double value);
    MTVariableItem* getVariableRef(const std::string& name);
    void pushVariableNode(const std::string& name);
    // Appends a call node for an item handed over (deleted with the program).
    void pushFunctionObject(MTFunctionItem* item, int argCount);
    void pushFunctionCall(const std::string& name, int argCount);
    void compileSubExpression(const std::string& text);
    void enterDefaultState();
    [[noreturn]] void raiseAtWithNumber(const std::string& code, int position, const std::string& itemName,
                                        int number);
    [[noreturn]] void raiseAtWithName(const std::string& code, int position, const std::string& itemName);
    [[noreturn]] void raiseAt(const std::string& code, int position);
    [[noreturn]] void raiseWithName(const std::string& code, const std::string& itemName);

    MTParserCompiler* cloneCompiler(MTParserRegistrar* registrar) const;

    // The quiet NaN of the parser (bits 7FFFFFFFFFFFFFFF).
    static double nanValue();

private:
    friend class MTDefaultParseState;

    void scan(const std::string& text);
    bool flushToken();
    void onDefaultOperator(const std::string& symbol);
    void onDefaultOpenBracket();
    void onDefaultBracketEnd();
    MTPendingItem* owningFunction();
    void markArgumentSeen();
    bool countArgument();
    void recordKind(int kind);
    int lastKind() const;
    int previousKind() const;
    void pendingToNode();
    void appendCallNode(MTParserItem* item, int argCount, int position, bool ownsItem);
    void finish();
    void checkOperands() const;
    double fold(int index, bool& allConstant);
    void clearProgram();
    void clearUsedVariables();
    int mapPosition(int position) const;
    bool isNumber(const std::string& token) const;
    double toNumber(const std::string& token) const;

    std::vector<MTPendingItem> m_pending;
    std::vector<MTTokenLevel> m_levels;
    MTProgram m_program;
    char m_decimalPoint = '.';
    char m_argSeparator = ',';
    char m_lookahead = 0;
    int m_defaultState = 0;
    std::string m_text;  // without blanks
    std::string m_expressionText;
    unsigned int m_position = 0;
    std::string m_token;
    std::string m_previousToken;
    std::vector<int> m_positionMap;  // one entry per character of m_text, and one for its end
    std::vector<MTCompilerSnapshot> m_snapshots;
    std::vector<MTUsedVariable> m_usedVariables;
    std::vector<std::unique_ptr<MTParseState>> m_states;
    MTParseState* m_state = nullptr;
    bool m_autoVariables = false;
    int m_foldCursor = 0;
    MTParserRegistrar* m_registrar;
    MTVariableProvider* m_provider = nullptr;
};
