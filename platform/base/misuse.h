// Programming errors that the platform layer catches instead of corrupting memory:
// an index out of range, a null or foreign POSITION, a removal from an empty list...
// The faulty call does nothing (or returns a neutral value) and reports the error here.
// The default handler prints the message on stderr and, in builds without NDEBUG,
// aborts like an assertion. Tests install a handler that records the messages.
#pragma once

typedef void (*MisuseHandler)(const char* message);

// Installs a handler (null restores the default one); returns the previous handler.
MisuseHandler SetMisuseHandler(MisuseHandler handler);

void ReportMisuse(const char* message);
// The same for "<where>: <what>" (kept out of line: the containers call it from templates).
void ReportMisuse(const char* where, const char* what);
