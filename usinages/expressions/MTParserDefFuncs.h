// The thirty-two default functions of a new parser.
#pragma once

#include <string>

#include "expressions/MTParserCompiler.h"
#include "expressions/MTParserItems.h"

// One default function; its texts and its computation come from a constant
// table entry.
class MTDefaultFunction : public MTFunctionItem {
public:
    struct Definition;
    explicit MTDefaultFunction(const Definition* definition) : m_def(definition) {}

    std::string getId() const override;
    std::string getName() const override;
    std::string getUsageText() const override;
    std::string getDescription() const override;
    bool isFoldable() const override;
    double evaluate(int argCount, const double* args) override;
    int getArgCount() const override;
    MTFunctionItem* clone() const override { return new MTDefaultFunction(m_def); }

private:
    const Definition* m_def;
};

// "hex" and "bin": the text between the brackets is a number written in base
// 16 or 2, read while compiling and put into the program as a value.
class MTNumberTextFunction : public MTFunctionItem {
public:
    enum Base { Hexadecimal = 16, Binary = 2 };
    explicit MTNumberTextFunction(Base base);

    std::string getName() const override;
    std::string getUsageText() const override;
    std::string getDescription() const override;
    bool isFoldable() const override { return true; }
    // Only reached when a caller builds a call node itself: the value is the argument.
    double evaluate(int argCount, const double* args) override { return argCount > 0 ? args[0] : 0.0; }
    int getArgCount() const override { return 1; }
    MTParseState* getParseState() override { return &m_state; }
    MTFunctionItem* clone() const override { return new MTNumberTextFunction(m_base); }

    // The value of a digit text; false when a character is no digit of the base.
    bool convert(const std::string& text, double& value) const;

private:
    class State : public MTParseState {
    public:
        explicit State(MTNumberTextFunction* owner) : m_owner(owner) {}
        void onEnter(MTParserCompiler* compiler, MTParserRegistrar* registrar) override;
        void onEnd() override;
        bool onChar(char&) override { return false; }
        void onOperator(const std::string&) override;
        void onOpenBracket() override;
        void onCloseBracket() override;
        void onArgSeparator() override;

    private:
        MTNumberTextFunction* m_owner;
        MTParserCompiler* m_compiler = nullptr;
        MTParserRegistrar* m_registrar = nullptr;
        unsigned int m_start = 0;
    };

    Base m_base;
    State m_state;
};

// The default functions in the order of definition; the caller owns them.
int MTDefaultFunctionCount();
MTFunctionItem* MTCreateDefaultFunction(int index);

// Half away from zero, computed in double.
double MTRound(double x);
// n! of x truncated toward zero, computed in double (1 for n <= 0).
double MTFactorial(double x);
