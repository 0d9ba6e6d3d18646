// A parser plug-in for the tests. Classes:
//   Sample: constant "plugK" = 42, operator "#" (x # y = x*10+y, precedence
//           650), functions "twice(x)" and "half(x)"; version "14".
//   Old:    function "oldfunc(x)"; version "13".
//   Clash:  constant "clashK" = 7, operator "@" (x @ y = x - 2*y), functions
//           "triple(x)" then "sin(x)", which every parser already has.
//   Broken: fails when asked for its function count.
// MTTestPlugin_LiveObjects / MTTestPlugin_LiveItems count what is alive, so
// that the tests can see every reference released and every item deleted.
#include <string>

#include "expressions/MTParserPlugin.h"

namespace {

// Plain integers without a lock, so the counts hold as long as the plug-in is used from one
// thread.
int g_liveObjects = 0;
int g_liveItems = 0;

// One-argument function that multiplies by a fixed factor: "twice" has factor 2, so twice(3) gives
// 6. The "sin" of Clash has factor 1 and returns its argument unchanged, which sets it apart from
// a real sine.
class CountedFunction : public MTFunctionItem {
public:
    CountedFunction(const char* name, double factor) : m_name(name), m_factor(factor) { ++g_liveItems; }
    ~CountedFunction() override { --g_liveItems; }
    std::string getName() const override { return m_name; }
    std::string getUsageText() const override { return m_name + "(x)"; }
    std::string getDescription() const override { return "Test plug-in function"; }
    bool isFoldable() const override { return true; }
    double evaluate(int, const double* args) override { return args[0] * m_factor; }
    int getArgCount() const override { return 1; }
    // Goes through the counting constructor. The implicit copy constructor would skip the
    // increment while the destructor still decrements, and g_liveItems would drift below the true
    // number.
    MTFunctionItem* clone() const override { return new CountedFunction(m_name.c_str(), m_factor); }

private:
    std::string m_name;
    double m_factor;
};

// Binary operator computed as a weighted sum x*a + y*b. With the weights 10 and 1 of "#", 4 # 2
// gives 42; with 1 and -2 of "@", 7 @ 2 gives 3.
class CountedOperator : public MTOperatorItem {
public:
    CountedOperator(const char* symbol, double a, double b, int precedence)
        : m_symbol(symbol), m_a(a), m_b(b), m_precedence(precedence)
    {
        ++g_liveItems;
    }
    ~CountedOperator() override { --g_liveItems; }
    std::string getName() const override { return m_symbol; }
    std::string getUsageText() const override { return "x " + m_symbol + " y"; }
    std::string getDescription() const override { return "Test plug-in operator"; }
    bool isFoldable() const override { return true; }
    double evaluate(int, const double* args) override { return args[0] * m_a + args[1] * m_b; }
    int getPrecedence() const override { return m_precedence; }
    bool isUnary() const override { return false; }
    MTOperatorItem* clone() const override { return new CountedOperator(m_symbol.c_str(), m_a, m_b, m_precedence); }

private:
    std::string m_symbol;
    double m_a, m_b;
    int m_precedence;
};

// One row describes what a plug-in class offers, and TestPlugin answers its queries from that row.
// A null name means the item is absent.
struct ClassDef {
    const char* version;
    const char* constName;
    double constValue;
    const char* opSymbol;  // null: none
    double opA, opB;
    // Fill from slot 0. getFunctionCount counts the names while getFunction takes the slot number,
    // so a null before a name would give a count of 1 and a failing index 0.
    const char* functions[2];
    double factors[2];
    bool brokenFunctionCount;
};

// The four rows have static storage, so a TestPlugin can keep a bare pointer to its row without
// owning it.
const ClassDef kSample = {"14", "plugK", 42, "#", 10, 1, {"twice", "half"}, {2, 0.5}, false};
const ClassDef kOld = {"13", nullptr, 0, nullptr, 0, 0, {"oldfunc", nullptr}, {1, 0}, false};
const ClassDef kClash = {"14", "clashK", 7, "@", 1, -2, {"triple", "sin"}, {3, 1}, false};
const ClassDef kBroken = {"14", nullptr, 0, nullptr, 0, 0, {nullptr, nullptr}, {0, 0}, true};

class TestPlugin : public IMTParserPlugin {
public:
    explicit TestPlugin(const ClassDef* def) : m_def(def) { ++g_liveObjects; }

    void addRef() override { ++m_refs; }
    // The object starts with one reference, which belongs to whoever created it, so a creator that
    // took no more calls this once. The call that reaches zero deletes the object, and the pointer
    // must not be used afterwards.
    void release() override
    {
        if (--m_refs == 0)
            delete this;
    }
    int getConstantCount(int& count) override
    {
        count = m_def->constName ? 1 : 0;
        return MTPLUGIN_OK;
    }
    // On failure the output argument is left untouched, as in the other indexed getters.
    int getConstant(int index, MTPluginConstant& constant) override
    {
        if (index != 0 || !m_def->constName)
            return MTPLUGIN_FAIL;
        constant.name = m_def->constName;
        constant.value = m_def->constValue;
        return MTPLUGIN_OK;
    }
    int getFunctionCount(int& count) override
    {
        if (m_def->brokenFunctionCount)
            return MTPLUGIN_FAIL;
        count = (m_def->functions[0] ? 1 : 0) + (m_def->functions[1] ? 1 : 0);
        return MTPLUGIN_OK;
    }
    int getFunction(int index, MTFunctionItem*& function) override
    {
        if (index < 0 || index > 1 || !m_def->functions[index])
            return MTPLUGIN_FAIL;
        // A new item is built per call and no pointer is kept here, so the receiver owns it and
        // must delete it for g_liveItems to return to zero.
        function = new CountedFunction(m_def->functions[index], m_def->factors[index]);
        return MTPLUGIN_OK;
    }
    int getOperatorCount(int& count) override
    {
        count = m_def->opSymbol ? 1 : 0;
        return MTPLUGIN_OK;
    }
    int getOperator(int index, MTOperatorItem*& op) override
    {
        if (index != 0 || !m_def->opSymbol)
            return MTPLUGIN_FAIL;
        op = new CountedOperator(m_def->opSymbol, m_def->opA, m_def->opB, 650);
        return MTPLUGIN_OK;
    }
    int getVersion(std::string& version) override
    {
        version = m_def->version;
        return MTPLUGIN_OK;
    }

private:
    // Private, so a TestPlugin cannot live on the stack or be deleted through its own type from
    // outside; release() does the delete.
    ~TestPlugin() override { --g_liveObjects; }

    const ClassDef* m_def;
    int m_refs = 1;
};

}  // namespace

extern "C" {

// C linkage keeps the name unmangled and the visibility attribute exports it, so it can be looked
// up by name in the loaded library. An unknown class name gives nullptr.
__attribute__((visibility("default"))) IMTParserPlugin* MTParserPlugin_CreateObject(const char* className)
{
    // Building a std::string from a null pointer is undefined, hence the test.
    const std::string name = className ? className : "";
    if (name == "Sample")
        return new TestPlugin(&kSample);
    if (name == "Old")
        return new TestPlugin(&kOld);
    if (name == "Clash")
        return new TestPlugin(&kClash);
    if (name == "Broken")
        return new TestPlugin(&kBroken);
    return nullptr;
}

__attribute__((visibility("default"))) int MTTestPlugin_LiveObjects()
{
    return g_liveObjects;
}

__attribute__((visibility("default"))) int MTTestPlugin_LiveItems()
{
    return g_liveItems;
}
}
