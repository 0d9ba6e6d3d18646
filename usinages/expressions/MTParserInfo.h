// The library information of the parser's plug-in discovery: one information
// file describes one library; a library of type "plugin" names the class
// identifier that MTParserRegistrar::loadPlugin takes.
//
// File format (Windows-1252 text, LF or CR LF):
//   [MTParserInfo]
//   title=<text>
//   version=<text>
//   author=<text>
//   type=plugin
//   description=<text>
//   classid=<library file>:<class name>
// Blank lines and lines starting with ";" are ignored; every key is optional
// but "type". Any other line makes the file unreadable.
#pragma once

#include <string>

struct MTLibraryInfo {
    std::string title;
    std::string version;
    std::string author;
    std::string type;
    std::string description;
    std::string classId;
};

class MTParserInfo {
public:
    // Reads one information file; false when it cannot be opened or read.
    bool load(const std::string& path);
    // False when no file was loaded.
    bool getLibraryInfo(MTLibraryInfo& info) const;

private:
    bool m_loaded = false;
    MTLibraryInfo m_info;
};
