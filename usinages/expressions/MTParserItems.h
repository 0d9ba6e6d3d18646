// The protocols of the items that a parser registrar holds: operators,
// functions and variables. Self-contained (standard library only), so that a
// parser plug-in can implement items without the rest of Mivo.
//
// Texts are single-byte strings (Windows-1252). Every item is a heap object
// that its registrar deletes through the virtual destructor.
#pragma once

#include <string>

class MTParseState;
class MTParserCompiler;
class MTParserRegistrar;

// What every item answers. A program node of a compiled expression holds one.
class MTParserItem {
public:
    // The identifier; overloads of one symbol carry distinct identifiers.
    virtual std::string getId() const { return getName(); }
    // The name or symbol written in expressions.
    virtual std::string getName() const = 0;
    virtual std::string getUsageText() const = 0;
    virtual std::string getDescription() const = 0;
    // The same arguments always give the same result, so the compiler may
    // compute the item while compiling.
    virtual bool isFoldable() const = 0;
    // Arguments in source order.
    virtual double evaluate(int argCount, const double* args) = 0;
    virtual ~MTParserItem() = default;
};

class MTFunctionItem : public MTParserItem {
public:
    // Number of arguments, -1 for any number (one or more).
    virtual int getArgCount() const = 0;
    // A parsing state that reads the function's bracket itself, or null for
    // the ordinary call syntax.
    virtual MTParseState* getParseState() { return nullptr; }
    // Called each time a call node of the function is made.
    virtual void prepare(MTParserCompiler* /*compiler*/, MTParserRegistrar* /*registrar*/) {}
    virtual MTFunctionItem* clone() const = 0;
};

class MTOperatorItem : public MTParserItem {
public:
    // 0 to 9999; higher binds tighter.
    virtual int getPrecedence() const = 0;
    virtual bool isUnary() const = 0;
    virtual MTOperatorItem* clone() const = 0;
};

class MTVariableItem : public MTParserItem {
public:
    bool isFoldable() const override { return false; }
    // A new item with the same name and value source.
    virtual MTVariableItem* clone() const = 0;
};

// Makes the variables that are defined on first use.
class MTVariableFactory {
public:
    // A new variable, or null when the factory makes none of that name.
    virtual MTVariableItem* createVariable(const std::string& name) = 0;
    virtual MTVariableFactory* clone() const = 0;
    virtual ~MTVariableFactory() = default;
};

struct MTSyntaxChars {
    char decimalPoint = '.';
    char argumentSeparator = ',';
};
