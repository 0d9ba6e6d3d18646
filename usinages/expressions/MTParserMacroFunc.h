// Macro functions: a function defined by an expression over named arguments,
// such as area(w, h) = w*h. A macro keeps a private parser in which its
// arguments are variables bound to its argument values.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "expressions/MTParserItems.h"

class MTParser;
class MTParserCompiler;
class MTParserRegistrar;

class MTParserMacroFunc : public MTFunctionItem {
public:
    MTParserMacroFunc();
    ~MTParserMacroFunc() override;

    // Builds the private parser from copies of the compiler and registrar,
    // declares the prototype's arguments and compiles the body.
    void compileMacro(const std::string& prototype, const std::string& body, const std::string& description,
                      const MTParserCompiler& compiler, const MTParserRegistrar& registrar);

    std::string getName() const override { return m_name; }
    std::string getUsageText() const override { return m_usageText; }
    std::string getDescription() const override { return m_description; }
    // Only when the body folds once its arguments are constants.
    bool isFoldable() const override { return m_compiled && m_foldable; }
    double evaluate(int argCount, const double* args) override;
    int getArgCount() const override { return m_argCount; }
    void prepare(MTParserCompiler* compiler, MTParserRegistrar* registrar) override;
    MTFunctionItem* clone() const override;

    bool isCompiled() const { return m_compiled; }
    const std::string& getBody() const { return m_body; }
    const std::string& getPrototype() const { return m_prototype; }

    // The name and argument names of a prototype "name(arg1, arg2...)".
    static void parsePrototype(const std::string& prototype, char separator, std::string& name,
                               std::vector<std::string>& args);

private:
    std::unique_ptr<MTParser> m_parser;
    std::string m_description;
    std::string m_usageText;
    std::string m_name;
    std::string m_body;
    std::string m_prototype;
    int m_argCount = 0;
    std::unique_ptr<double[]> m_argValues;
    bool m_compiled = false;
    bool m_foldable = false;
};
