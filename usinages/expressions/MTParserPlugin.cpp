// Loading of parser plug-ins into a registrar, and the library information
// files of the plug-in discovery.
#include "expressions/MTParserPlugin.h"

#include <cstdio>

#include "base/dynlib.h"
#include "base/filesys.h"
#include "expressions/MTParserException.h"
#include "expressions/MTParserInfo.h"
#include "expressions/MTParserRegistrar.h"

namespace {

const char* const kUnit = "MTParserRegistrar";
const char* const kInterfaceFile = "_MTParserPlugin.tlb";

// Information files are small; anything larger is not one.
const long kMaxInfoFileSize = 64 * 1024;

// Neither part admits a slash, a backslash or a colon, so a class identifier cannot name a path
// outside the plug-in folder.
bool isNameChar(char c, bool libraryPart)
{
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')
        return true;
    return libraryPart && (c == '.' || c == '-' || c == '+');
}

// "<library file>:<class name>": a plain file name (no folder, not hidden) and
// an identifier.
bool splitClassId(const std::string& classId, std::string& library, std::string& className)
{
    // The first colon splits the text: "units.so:Metric" gives "units.so" and "Metric". A second
    // colon would fall into the class name and be refused there. Both parts are known to be
    // non-empty before library[0] is read.
    const size_t colon = classId.find(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 >= classId.size())
        return false;
    library = classId.substr(0, colon);
    className = classId.substr(colon + 1);
    if (library[0] == '.')
        return false;
    for (char c : library)
        if (!isNameChar(c, true))
            return false;
    for (char c : className)
        if (!isNameChar(c, false))
            return false;
    return true;
}

[[noreturn]] void raiseName(int line, const char* code, const std::string& name)
{
    MTThrowError(line, kUnit, MTErrorParams(code, "itemName", name));
}

// Also reports a plug-in operation that answers a failing status. Then version is null and the
// record has no "param1"; otherwise "param1" holds the version the plug-in answered.
[[noreturn]] void raiseVersion(int line, const std::string& classId, const std::string* version)
{
    MTErrorParams params("MTDEFEXCEP_PluginVersion", "itemName", classId, "conflictItemName",
                         MTPARSER_PLUGIN_VERSION);
    if (version)
        params.addParam("param1", *version);
    MTThrowError(line, kUnit, params);
}

}  // namespace

std::string MTParserPluginFolder()
{
    return GetProgramFolder().str() + "/parserplugins";
}

// ---- references ----------------------------------------------------------

MTPluginRef::MTPluginRef(IMTParserPlugin* plugin, std::shared_ptr<void> library)
    : m_library(std::move(library)), m_plugin(plugin)
{
}

// A copy takes a reference of its own, while the constructor above takes over the one it is given.
// Each MTPluginRef therefore owes exactly one release().
MTPluginRef::MTPluginRef(const MTPluginRef& other) : m_library(other.m_library), m_plugin(other.m_plugin)
{
    if (m_plugin)
        m_plugin->addRef();
}

MTPluginRef::~MTPluginRef()
{
    // The object goes before its library can be unloaded.
    if (m_plugin)
        m_plugin->release();
}

// ---- loading -------------------------------------------------------------

void MTParserRegistrar::loadPlugin(const std::string& classId)
{
    std::string library, className;
    if (!splitClassId(classId, library, className))
        raiseName(__LINE__, "MTDEFEXCEP_PluginNotFound", classId);

    const std::string path = MTParserPluginFolder() + "/" + library;
    HMODULE module = LoadLibrary(path.c_str());
    if (!module)
        raiseName(__LINE__, "MTDEFEXCEP_PluginNotFound", classId);
    // From here on the library is unloaded by the last holder, so the raises below need no
    // FreeLibrary of their own.
    std::shared_ptr<void> libraryHold(module, [](void* m) { FreeLibrary(static_cast<HMODULE>(m)); });

    FARPROC entry = GetProcAddress(module, MTPARSER_PLUGIN_ENTRY);
    if (!entry)
        raiseName(__LINE__, "MTDEFEXCEP_PluginTypeLibNotFound", kInterfaceFile);
    const MTParserPluginCreateFunc create = reinterpret_cast<MTParserPluginCreateFunc>(entry);
    IMTParserPlugin* plugin = create(className.c_str());
    if (!plugin)
        raiseName(__LINE__, "MTDEFEXCEP_PluginNotFound", classId);

    // The list keeps the object's first reference; the call borrows it.
    m_plugins.emplace_back(plugin, std::move(libraryHold));
    // The reference is stored before the items are read. When a later item is refused, those
    // already defined stay in the registrar and still have their library.
    loadPluginItems(plugin, classId);
}

void MTParserRegistrar::loadPluginItems(IMTParserPlugin* plugin, const std::string& classId)
{
    std::string version;
    // The version is settled before any item is asked for, and the comparison is for the exact
    // text, not for a minimum.
    if (plugin->getVersion(version) != MTPLUGIN_OK)
        raiseVersion(__LINE__, classId, nullptr);
    if (version != MTPARSER_PLUGIN_VERSION)
        raiseVersion(__LINE__, classId, &version);

    // Adds a record naming the plug-in on top of the item's own error. The chain then describes
    // the conflict, while getRecord(0) still tells which rule the item broke.
    auto conflict = [&](MTChainedExceptions& e) {
        e.add(MTExcepData(__LINE__, kUnit, MTErrorParams("MTDEFEXCEP_PluginDefConflict", "itemName", classId)));
    };

    int count = 0;
    if (plugin->getConstantCount(count) != MTPLUGIN_OK)
        raiseVersion(__LINE__, classId, nullptr);
    for (int i = 0; i < count; ++i) {
        MTPluginConstant constant;
        if (plugin->getConstant(i, constant) != MTPLUGIN_OK)
            raiseVersion(__LINE__, classId, nullptr);
        try {
            defineConstant(constant.name, constant.value);
        } catch (MTChainedExceptions& e) {
            conflict(e);
            throw;
        }
    }

    if (plugin->getOperatorCount(count) != MTPLUGIN_OK)
        raiseVersion(__LINE__, classId, nullptr);
    for (int i = 0; i < count; ++i) {
        MTOperatorItem* op = nullptr;
        if (plugin->getOperator(i, op) != MTPLUGIN_OK || !op) {
            // A plug-in may set the pointer and still answer a failing status. The item belongs to
            // the caller by then, so it is deleted before the raise, which does not return;
            // deleting null does nothing.
            delete op;
            raiseVersion(__LINE__, classId, nullptr);
        }
        try {
            // The registrar owns the operator from this call on, even when it throws, so the
            // handler must not delete it.
            defineOperator(op);
        } catch (MTChainedExceptions& e) {
            conflict(e);
            throw;
        }
    }

    if (plugin->getFunctionCount(count) != MTPLUGIN_OK)
        raiseVersion(__LINE__, classId, nullptr);
    for (int i = 0; i < count; ++i) {
        MTFunctionItem* function = nullptr;
        if (plugin->getFunction(i, function) != MTPLUGIN_OK || !function) {
            delete function;
            raiseVersion(__LINE__, classId, nullptr);
        }
        try {
            // As with operators, a refused function has already been deleted when the handler
            // runs.
            defineFunction(function);
        } catch (MTChainedExceptions& e) {
            conflict(e);
            throw;
        }
    }
}

// ---- library information files ------------------------------------------

bool MTParserInfo::load(const std::string& path)
{
    // The old content goes first, so a failed load leaves no information of an earlier file
    // behind.
    m_loaded = false;
    m_info = MTLibraryInfo();

    const std::string posix = ResolvePath(path.c_str());
    FILE* f = std::fopen(posix.c_str(), "rb");
    if (!f)
        return false;
    std::string content;
    char buffer[4096];
    size_t n;
    bool tooLarge = false;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) {
        content.append(buffer, n);
        // Checked after each block, so reading stops at most one buffer past the limit. A file of
        // exactly 65536 bytes is still accepted.
        if (static_cast<long>(content.size()) > kMaxInfoFileSize) {
            tooLarge = true;
            break;
        }
    }
    // The error flag has to be read before fclose ends the stream.
    const bool readError = std::ferror(f) != 0;
    std::fclose(f);
    if (tooLarge || readError)
        return false;

    MTLibraryInfo info;
    bool header = false;
    bool typeSeen = false;
    size_t start = 0;
    while (start < content.size()) {
        size_t end = content.find('\n', start);
        // The last line may lack its line feed; start then becomes size + 1 and ends the loop.
        if (end == std::string::npos)
            end = content.size();
        std::string line = content.substr(start, end - start);
        start = end + 1;
        // The file is opened in binary mode, so the CR of a CR LF pair is still there and would
        // otherwise become part of the value.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == ';')
            continue;
        if (!header) {
            if (line != "[MTParserInfo]")
                return false;
            header = true;
            continue;
        }
        // The first "=" splits the line, so "title=a=b" gives the value "a=b". Nothing is trimmed:
        // "title =a" has the key "title ", which is unknown and makes the load fail.
        const size_t eq = line.find('=');
        if (eq == std::string::npos)
            return false;
        const std::string key = line.substr(0, eq);
        const std::string value = line.substr(eq + 1);
        if (key == "title")
            info.title = value;
        else if (key == "version")
            info.version = value;
        else if (key == "author")
            info.author = value;
        else if (key == "type") {
            // The value is stored unchecked, and an empty one counts as seen. A key that is
            // repeated keeps its last value.
            info.type = value;
            typeSeen = true;
        } else if (key == "description")
            info.description = value;
        else if (key == "classid")
            info.classId = value;
        else
            return false;
    }
    if (!header || !typeSeen)
        return false;
    // The members change only after the whole file has passed, so the early returns above leave
    // the object unloaded.
    m_info = info;
    m_loaded = true;
    return true;
}

bool MTParserInfo::getLibraryInfo(MTLibraryInfo& info) const
{
    if (!m_loaded)
        return false;
    info = m_info;
    return true;
}
