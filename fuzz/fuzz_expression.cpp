// The math expression parser: any text compiles or fails with a parser error, and a
// compiled program runs.
#include <string>

#include "FuzzTarget.h"
#include "expressions/MTParser.h"
#include "expressions/MTParserException.h"

MIVO_FUZZ_TARGET(expression)
{
    if (size > 4096)
        return 0;
    // The first byte picks the syntax (the "," decimal point with ";" separator or not) and
    // whether unknown names are defined on the fly.
    const unsigned char mode = size ? data[0] : 0;
    const std::string text(reinterpret_cast<const char*>(data) + (size ? 1 : 0), size ? size - 1 : 0);
    MTParser p;
    double a = 1.5, b = -2, x = 3;
    p.defineVariable("a", &a);
    p.defineVariable("b", &b);
    p.defineVariable("x", &x);
    try {
        p.addMacroFunction("f(u,v)", "u*v+2", "");
        if (mode & 1)
            p.setSyntax(MTSyntaxChars{',', ';'});
        p.setAutoVariables((mode & 2) != 0);
        p.compile(text);
        p.evaluate();
        a = 0;
        p.evaluate();
        for (unsigned int i = 0; i < p.usedVariableCount(); ++i)
            p.usedVariableName(i);
    } catch (const MTException&) {
    }
    return 0;
}
