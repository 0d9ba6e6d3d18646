// Tables of gl* functions per implementation, filled from the libraries by name.
#include "gl/GLDispatch.h"

#include <dlfcn.h>

#include <vector>

// Each gl* call arrives at mivo_gl_entry with an index, which picks a function from the table
// g_current points to. SelectGLImpl moves that pointer and loads the library on first use; if
// nothing has been selected yet, the first call selects the display's. Entry i of a table is the
// function named by mivo_gl_names[i], so the indexes passed in must follow the order of that
// array.
extern const int mivo_gl_count;
extern const char* const mivo_gl_names[];

namespace glplat {

namespace {

struct Table {
    bool tried = false;
    void* lib = nullptr;
    std::vector<void*> fn;
};

Table g_display;
Table g_osmesa;
Table* g_current = nullptr;

void* OpenFirst(const char* const* names)
{
    for (; *names; ++names)
        if (void* h = dlopen(*names, RTLD_NOW | RTLD_LOCAL))
            return h;
    return nullptr;
}

bool Load(Table& t, const char* const* libs)
{
    if (t.tried)
        return t.lib != nullptr;
    // Set before the attempt, so a failed load is remembered and not tried again.
    t.tried = true;
    t.lib = OpenFirst(libs);
    if (!t.lib)
        return false;
    t.fn.assign(static_cast<std::size_t>(mivo_gl_count), nullptr);
    // A name the library lacks leaves a null entry; the load still succeeds.
    for (int i = 0; i < mivo_gl_count; ++i)
        t.fn[static_cast<std::size_t>(i)] = dlsym(t.lib, mivo_gl_names[i]);
    return true;
}

const char* const kDisplayLibs[] = {"libOpenGL.so.0", "libGL.so.1", nullptr};
const char* const kOSMesaLibs[] = {"libOSMesa.so.8", "libOSMesa.so.6", "libOSMesa.so", nullptr};

} // namespace

bool SelectGLImpl(GLImpl impl)
{
    Table& t = impl == GLImpl::OSMesa ? g_osmesa : g_display;
    if (!Load(t, impl == GLImpl::OSMesa ? kOSMesaLibs : kDisplayLibs))
        return false;
    // Reached only after a successful load, so a failure keeps the earlier selection.
    g_current = &t;
    return true;
}

GLImpl CurrentGLImpl()
{
    // With nothing selected g_current is null, which reads as Display.
    return g_current == &g_osmesa ? GLImpl::OSMesa : GLImpl::Display;
}

bool OSMesaAvailable()
{
    return Load(g_osmesa, kOSMesaLibs);
}

void* OSMesaFunction(const char* name)
{
    return OSMesaAvailable() ? dlsym(g_osmesa.lib, name) : nullptr;
}

} // namespace glplat

extern bool g_lineBatchActive;
namespace glplat {
void LineBatchBreak(int index);
}

extern "C" void* mivo_gl_entry(int index)
{
    using namespace glplat;
    if (g_lineBatchActive)
        LineBatchBreak(index);
    if (!g_current && !SelectGLImpl(GLImpl::Display))
        return nullptr;
    return g_current->fn[static_cast<std::size_t>(index)];
}
