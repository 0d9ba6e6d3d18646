// The registrar of the math expression parser: operators, functions,
// constants and variables, the syntax characters, the factory of variables
// defined on first use, and the plug-ins loaded into it.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "expressions/MTParserItems.h"

class IMTParserPlugin;

// The installation's folder of parser plug-in libraries and their information
// files: "parserplugins" beside the running program.
std::string MTParserPluginFolder();

// One reference to a loaded plug-in object; the library stays loaded while any
// reference to one of its objects exists. Copying takes one more reference.
class MTPluginRef {
public:
    MTPluginRef(IMTParserPlugin* plugin, std::shared_ptr<void> library);
    MTPluginRef(const MTPluginRef& other);
    MTPluginRef& operator=(const MTPluginRef&) = delete;
    ~MTPluginRef();
    IMTParserPlugin* get() const { return m_plugin; }

private:
    std::shared_ptr<void> m_library;
    IMTParserPlugin* m_plugin;
};

class MTParserRegistrar {
public:
    MTParserRegistrar();
    ~MTParserRegistrar();
    MTParserRegistrar(const MTParserRegistrar&) = delete;
    MTParserRegistrar& operator=(const MTParserRegistrar&) = delete;

    // Variables. Items handed over belong to the registrar, also when the
    // definition fails (the item is then deleted).
    void defineVariable(MTVariableItem* item);
    void redefineVariable(MTVariableItem* item);
    void undefineVariable(const std::string& name);
    void undefineAllVariables();
    MTVariableItem* getVariableByName(const std::string& name) const;
    MTVariableItem* getVariable(unsigned int index) const;
    unsigned int getVariableCount() const;

    // Loads a plug-in by its class identifier and defines what it offers.
    void loadPlugin(const std::string& classId);

    void defineConstant(const std::string& name, double value);
    unsigned int getConstantCount() const;
    void getConstant(unsigned int index, std::string& name, double& value) const;
    void undefineConstant(const std::string& name);

    void defineFunction(MTFunctionItem* item);
    unsigned int getFunctionCount() const;
    MTFunctionItem* getFunction(unsigned int index) const;
    // Removes the registered function of the item's name and argument count
    // and deletes it.
    void undefineFunction(MTFunctionItem* item);

    void defineOperator(MTOperatorItem* item);
    unsigned int getOperatorCount() const;
    MTOperatorItem* getOperator(unsigned int index) const;
    // Removes this very registered operator and deletes it.
    void undefineOperator(MTOperatorItem* item);

    void setSyntax(const MTSyntaxChars& syntax);
    MTSyntaxChars getSyntax() const { return m_syntax; }

    // Takes ownership; null is refused and changes nothing.
    void setVariableFactory(MTVariableFactory* factory);
    void autoDefineVariable(const std::string& name);
    bool isVariableDefined(const std::string& name) const;

    bool findOperator(const std::string& symbol, bool unary, unsigned int& index) const;
    bool isFunctionDefined(const std::string& name, unsigned int& index) const;
    // Exact argument count first; otherwise, for one argument or more, the last
    // function of that name that takes any number.
    bool findFunction(const std::string& name, int argCount, unsigned int& index) const;
    std::vector<MTFunctionItem*> getFunctionsByName(const std::string& name) const;
    bool findFunctionExact(const std::string& name, int argCount, unsigned int& index) const;
    bool findConstant(const std::string& name, unsigned int& index) const;
    // The longest operator symbol that starts text and fits in length.
    bool findOperatorAt(const char* text, unsigned int length, std::string& symbol) const;

    // An independent copy: same syntax, cloned factory, variables, operators
    // and functions, copied constants, one more reference to each plug-in.
    MTParserRegistrar* cloneRegistrar() const;

    const std::vector<MTPluginRef>& getPlugins() const { return m_plugins; }

private:
    enum { BucketCount = 26 };
    struct OperatorEntry {
        std::unique_ptr<MTOperatorItem> item;
        std::string symbol;
        int length;
    };
    struct FunctionEntry {
        std::unique_ptr<MTFunctionItem> item;
        std::string name;
    };
    struct VariableHolder {
        std::unique_ptr<MTVariableItem> item;
        int position;
    };
    struct ConstantEntry {
        std::string name;
        double value;
    };

    static int bucketOf(char first);
    bool hasSyntaxChar(const std::string& name, char separator, char& found) const;
    bool looksLikeNumber(const std::string& name) const;
    bool containsOperator(const std::string& name, std::string& symbol) const;

    void checkOperator(const MTOperatorItem* item) const;
    void checkFunction(const MTFunctionItem* item) const;
    void checkVariable(const std::string& name) const;
    void checkConstant(const std::string& name) const;

    void addOperatorUnchecked(MTOperatorItem* item);
    void addFunctionUnchecked(MTFunctionItem* item);
    void addVariableUnchecked(MTVariableItem* item);
    void rebuildFunctionIndex();
    void rebuildConstantIndex();
    void loadPluginItems(IMTParserPlugin* plugin, const std::string& classId);

    std::vector<int> m_operatorIndex[BucketCount];
    std::vector<OperatorEntry> m_operators;
    std::multimap<std::string, int> m_functionIndex;
    std::vector<FunctionEntry> m_functions;
    std::map<std::string, std::unique_ptr<VariableHolder>> m_variableIndex;
    std::vector<VariableHolder*> m_holders;
    std::map<std::string, int> m_constantIndex;
    std::vector<ConstantEntry> m_constants;
    MTSyntaxChars m_syntax;
    std::unique_ptr<MTVariableFactory> m_factory;
    std::vector<MTPluginRef> m_plugins;
};
