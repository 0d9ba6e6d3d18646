/*
 * Formats reports for an error box and for standard error. SketchInternalError sends each report
 * to both and counts it against its site's limit; SketchFatalError passes a null counter, which
 * lifts that limit, and then exits.
 */
#include "Quillo/trace.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "base/msgbox.h"
#include "base/timeutil.h"

void ErrorBox(const char* format, ...)
{
    char text[1025];
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(text, sizeof text, format, ap);
    va_end(ap);
    AfxMessageBox(text, MB_OK | MB_ICONERROR);
}

void DebugTrace(const char* format, ...)
{
    // Static storage keeps this large buffer off the stack; longer text is cut.
    static char text[40861];
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(text, sizeof text, format, ap);
    va_end(ap);
    std::fprintf(stderr, "%5u:  %s\n", static_cast<unsigned>(GetTickCount() % 100000u), text);
}

void SketchInternalError(const char* module, int line, int* counter)
{
    if (counter) {
        if (*counter >= 3)
            return;
        ++*counter;
    }
    ErrorBox("Erreur interne dans le fichier .\\%s ligne %d", module, line);
    DebugTrace("dans le fichier .\\%s ligne %d", module, line);
}

void SketchFatalError(const char* module, int line)
{
    SketchInternalError(module, line, nullptr);
    std::exit(-1);
}
