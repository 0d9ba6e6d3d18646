// The interface of a parser plug-in: a shared library that offers further
// constants, operators and functions to a parser registrar.
//
// A plug-in library exports one entry point, MTParserPlugin_CreateObject,
// which makes the plug-in object of a class that the library holds (one
// library may hold several classes). A registrar loads a plug-in by its class
// identifier "<library file>:<class name>"; the library is looked up only in
// the installation's parser plug-in folder (MTParserPluginFolder(),
// MTParserRegistrar.h).
//
// The plug-in object is reference counted: it is made with one reference and
// deletes itself when release() drops the last one. Items that it hands out
// are new objects that belong to the caller from then on. Every operation
// other than addRef/release answers MTPLUGIN_OK or a failing status.
//
// This header needs nothing but the standard library.
#pragma once

#include <string>

#include "expressions/MTParserItems.h"

// The interface version a plug-in must answer.
#define MTPARSER_PLUGIN_VERSION "14"
// Name of the entry point every plug-in library exports.
#define MTPARSER_PLUGIN_ENTRY "MTParserPlugin_CreateObject"

enum { MTPLUGIN_OK = 0, MTPLUGIN_FAIL = -1 };

struct MTPluginConstant {
    std::string name;
    double value = 0;
};

class IMTParserPlugin {
public:
    virtual void addRef() = 0;
    virtual void release() = 0;

    virtual int getConstantCount(int& count) = 0;
    virtual int getConstant(int index, MTPluginConstant& constant) = 0;
    virtual int getFunctionCount(int& count) = 0;
    virtual int getFunction(int index, MTFunctionItem*& function) = 0;
    virtual int getOperatorCount(int& count) = 0;
    virtual int getOperator(int index, MTOperatorItem*& op) = 0;
    virtual int getVersion(std::string& version) = 0;

protected:
    virtual ~IMTParserPlugin() = default;
};

// The entry point's type: the object of the named class with one reference,
// or null when the library holds no such class.
typedef IMTParserPlugin* (*MTParserPluginCreateFunc)(const char* className);
