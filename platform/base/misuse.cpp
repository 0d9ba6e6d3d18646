/*
 * Routes misuse reports to one replaceable process-wide handler, held in an atomic so it can be
 * swapped while other threads report.
 */
#include "base/misuse.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

void DefaultMisuseHandler(const char* message)
{
    std::fprintf(stderr, "platform misuse: %s\n", message ? message : "");
#ifndef NDEBUG
    std::abort();
#endif
}

std::atomic<MisuseHandler> g_handler{&DefaultMisuseHandler};

} // namespace

MisuseHandler SetMisuseHandler(MisuseHandler handler)
{
    // Null is never stored, so ReportMisuse can call the loaded pointer unchecked.
    return g_handler.exchange(handler ? handler : &DefaultMisuseHandler);
}

void ReportMisuse(const char* message)
{
    g_handler.load()(message);
}

void ReportMisuse(const char* where, const char* what)
{
    ReportMisuse((std::string(where ? where : "") + ": " + what).c_str());
}
