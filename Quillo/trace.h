// The sketch model's reports: the error box, the debug trace and the internal-error sites.
#pragma once

// Formats printf-style (at most 1024 characters) and shows an error box.
void ErrorBox(const char* format, ...) __attribute__((format(printf, 1, 2)));
// "%5u:  " (milliseconds modulo 100000), the text and a line feed to standard error.
void DebugTrace(const char* format, ...) __attribute__((format(printf, 1, 2)));

// An internal inconsistency at line `line` of module `module` (as "sketch", "expr"):
// the box "Erreur interne dans le fichier .\<module> ligne <line>" and the trace
// "dans le fichier .\<module> ligne <line>", at most three times per site (`counter` is
// the site's own). A fatal one always reports and ends the process with -1.
void SketchInternalError(const char* module, int line, int* counter);
[[noreturn]] void SketchFatalError(const char* module, int line);
