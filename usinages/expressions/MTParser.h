// The math expression parser object: compiles an expression text once against
// its registrar and runs the compiled program as often as asked.
//
// Every failure is thrown as an MTChainedExceptions (MTParserException.h).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "expressions/MTParserCompiler.h"
#include "expressions/MTParserItems.h"
#include "expressions/MTParserRegistrar.h"

// A variable that reads a double at an address; the item does not own it.
// Made without an address, it reads a double of its own, which starts at 0
// and is shared with its clones.
class MTParserVariable : public MTVariableItem {
public:
    MTParserVariable(const std::string& name, double* address);
    explicit MTParserVariable(const std::string& name);

    std::string getName() const override { return m_name; }
    std::string getUsageText() const override { return std::string(); }
    std::string getDescription() const override { return std::string(); }
    double evaluate(int, const double*) override { return *m_address; }
    MTVariableItem* clone() const override;
    double* getAddress() const { return m_address; }

private:
    std::string m_name;
    std::shared_ptr<double> m_own;
    double* m_address;
};

// Makes variables that hold a double of their own.
class MTDefaultVariableFactory : public MTVariableFactory {
public:
    MTVariableItem* createVariable(const std::string& name) override { return new MTParserVariable(name); }
    MTVariableFactory* clone() const override { return new MTDefaultVariableFactory; }
};

class MTParser {
public:
    // The default syntax (".", ","), a default variable factory, automatic
    // variables off, the default operators, functions and the constant "NaN".
    MTParser();
    // Independent copies of the given registrar and compiler.
    MTParser(const MTParserCompiler& compiler, const MTParserRegistrar& registrar);
    ~MTParser();
    MTParser(const MTParser&) = delete;
    MTParser& operator=(const MTParser&) = delete;

    // ---- registrar, passed through ("then reset": the compiled program is
    // dropped, since it may name the removed item) ----
    void defineVariable(MTVariableItem* item);
    void redefineVariable(MTVariableItem* item);
    void undefineVariable(const std::string& name);
    void undefineAllVariables();
    MTVariableItem* getVariableByName(const std::string& name) const;
    MTVariableItem* getVariable(unsigned int index) const;
    unsigned int getVariableCount() const;
    void loadPlugin(const std::string& classId);
    void defineConstant(const std::string& name, double value);
    unsigned int getConstantCount() const;
    void getConstant(unsigned int index, std::string& name, double& value) const;
    void undefineConstant(const std::string& name);
    void defineFunction(MTFunctionItem* item);
    unsigned int getFunctionCount() const;
    MTFunctionItem* getFunction(unsigned int index) const;
    void undefineFunction(MTFunctionItem* item);
    void defineOperator(MTOperatorItem* item);
    unsigned int getOperatorCount() const;
    MTOperatorItem* getOperator(unsigned int index) const;
    void undefineOperator(MTOperatorItem* item);
    void setSyntax(const MTSyntaxChars& syntax);
    MTSyntaxChars getSyntax() const;

    // ---- running ----
    // Runs the compiled program; allocates nothing and raises nothing.
    double evaluate();
    double evaluate(const std::string& text);
    void evaluateRepeatedly(unsigned int count, double* results);
    bool lastResultIsFinite() const;
    bool lastResultIsNaN() const;

    // ---- own operations ----
    // A variable that reads the caller's double at address.
    void defineVariable(const std::string& name, double* address);
    void redefineVariable(const std::string& name, double* address);
    // Null factory: a new default one.
    void setAutoVariables(bool on, MTVariableFactory* factory = nullptr);
    // Loads the plug-ins that the information files name. The folder is taken
    // inside the installation's plug-in folder (empty: that folder itself);
    // the pattern selects the information files ("*.mtinfo").
    void discoverPlugins(const std::string& folder, const std::string& filePattern);
    void addMacroFunction(const std::string& prototype, const std::string& body, const std::string& description);
    void removeFunctionById(const std::string& id);
    void removeFunctionsByName(const std::string& name);
    void removeOperatorById(const std::string& id);
    void removeOperatorsByName(const std::string& symbol);
    // The decimal point of the user's locale; "," or ";" as separator.
    void applyLocaleDecimalPoint();
    static double nanValue() { return MTParserCompiler::nanValue(); }
    void copyEngineFrom(const MTParserCompiler& compiler, const MTParserRegistrar& registrar);

    // ---- compiler, passed through ----
    bool getAutoVariableFlag() const;
    void compile(const std::string& text);
    bool isConstantExpression() const;
    unsigned int usedVariableCount() const;
    std::string usedVariableName(unsigned int index) const;
    std::string getExpressionText() const;
    void reset();

    // For the macro functions and for inspection.
    MTParserCompiler& compiler() { return *m_compiler; }
    MTParserRegistrar& registrar() { return *m_registrar; }
    // Nodes a run goes through (0 for a constant program).
    unsigned int runNodeCount() const { return m_nodeCount; }

private:
    void refreshRunCache();
    void resetAfterRemoval();

    std::unique_ptr<MTParserRegistrar> m_registrar;
    std::unique_ptr<MTParserCompiler> m_compiler;
    const MTProgram* m_program = nullptr;
    const std::unique_ptr<MTProgramNode>* m_first = nullptr;
    const std::unique_ptr<MTProgramNode>* m_end = nullptr;
    unsigned int m_nodeCount = 0;
    double m_constantResult = 0;
};
