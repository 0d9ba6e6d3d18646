// Telvo's command line: the file to open and the machine options ("-m3", "/M12", "-m:3").
#pragma once

#include <string>
#include <vector>

struct TelvoCommandLine {
    std::string file;                 // the first argument that is not an option
    std::vector<int> machines;        // the machine numbers (1-based) of the options, in order
};

// An argument beginning with "-", or with "/" and holding no other "/" (a POSIX path such
// as "/media/x.iso" is a file), is an option; "m" or "M" after it selects a machine: the
// characters up to the first digit are skipped and the digits give its number (without a
// digit the option is ignored).
TelvoCommandLine ParseTelvoCommandLine(const std::vector<std::string>& args);
