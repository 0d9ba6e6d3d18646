// A library of the tests that is no profile plug-in: it exports no menu name.
extern "C" __attribute__((visibility("default"))) int PlainLibraryValue() { return 7; }
