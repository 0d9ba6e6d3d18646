// ISO programs read as tool-path geometry: the tokenizer of one block and the interpreter of
// blocks against a state kept from block to block (modal words, origin shift, "#" variables,
// IF, GOTO and FOR loops, which move the read position in the program file).
#pragma once

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/CString.h"
#include "geometry/Vector.h"
#include "cad_io/FileTypes.h"

class CImportReport;
class MTParser;

enum GcodeTokenType {
    GC_G90 = 1, GC_G91, GC_G92, GC_G0, GC_G1, GC_G2, GC_G3, GC_G17, GC_G18, GC_G19,
    GC_X, GC_Y, GC_Z, GC_I, GC_J, GC_K, GC_R, GC_N,
    GC_PLUS, GC_MINUS, GC_TIMES, GC_DIVIDE, GC_ASSIGN, GC_OPEN, GC_CLOSE,
    GC_INTEGER, GC_DECIMAL, GC_VARIABLE,
    GC_SIN, GC_COS, GC_TAN, GC_EXP, GC_LOG, GC_GOTO, GC_FOR, GC_TO, GC_STEP, GC_NEXT,
    GC_IF, GC_THEN, GC_ELSE, GC_EQ, GC_NE, GC_GT, GC_LT, GC_GE, GC_LE, GC_AND, GC_OR, GC_NOT
};

struct GcodeToken {
    int type = 0;
    CString text;  // integers, decimals and variables ("#" included)
};

class GcodeTokenList {
public:
    void Clear() { m_Tokens.clear(); }
    void Append(const GcodeToken& t) { m_Tokens.push_back(t); }
    int GetCount() const { return static_cast<int>(m_Tokens.size()); }
    const GcodeToken& Get(int i) const { return m_Tokens[static_cast<size_t>(i)]; }
    // Index of the first token of that type at or after first; -1 when none.
    int GcodeFindToken(int type, int first) const;

private:
    std::vector<GcodeToken> m_Tokens;
};

struct GcodeLexState {
    int state = 0;  // 0 between tokens
    bool tentative = false;
    std::string partial;  // a keyword being spelled
};

int GcodeLexChar(char c, GcodeLexState* lex);
void GcodeTokenizeLine(GcodeTokenList& list, const char* line);

struct GcodeLoop {
    long position = 0;  // of the line after the FOR line
    int line = 0;       // its number (1 the first line of the file)
    int step = 0;
    int end = 0;
    CString name;
    CString value;
};

// At most this many backward jumps (GOTO, NEXT) per program: beyond, the import stops.
constexpr int GCODE_JUMP_MAX = 100000;
// At most this many blocks interpreted after the first jump: a loop over a long stretch of
// the program stops long before its jumps run out (each round draws its moves again).
constexpr int GCODE_REPEATED_MAX = 200000;

struct GcodeState {
    double words[7] = {0, 0, 0, 0, 0, 0, 0};  // X, Y, Z, I, J, K, R
    unsigned present = 0;                     // bit i: word i set by the current block
    double origin[3] = {0, 0, 0};
    int motion = GC_G1;
    int plane = GC_G17;
    bool incremental = false;
    std::vector<std::pair<CString, CString>> variables;
    bool rMode = false;
    std::vector<GcodeLoop> loops;

    // Where the interpreter is: the line of the block being interpreted and the next one.
    int line = 0;
    int nextLine = 1;
    int jumps = 0;
    int repeated = 0;  // blocks interpreted after the first jump
    bool stopped = false;  // the program was stopped (jump limit, GOTO without a label)
    CImportReport* report = nullptr;  // damaged words and statements, and the stop

    // The labels of the program file, read once at its first GOTO: for each N number the
    // first line that carries it (its file position and number).
    struct Label {
        long position = 0;
        int line = 0;
    };
    std::map<double, Label> labels;
    bool labelsRead = false;
    // The parser of the conditions, made at the first IF.
    std::shared_ptr<MTParser> conditions;
};

void GcodeInterpretBlock(const GcodeTokenList& tokens, GcodeState& state, FILE* program);
CVector GcodeTargetPosition(const CVector& current, const GcodeState& state);
CVector GcodeArcCenter(GcodeState& state, const CVector& start, const CVector& end, bool* invalid);
CVector GcodePlaneNormal(const GcodeState& state);
bool GcodeAnyWordSet(const GcodeState& state);

// The expression from token first on, variables replaced by their values; *unset (when
// given) tells a variable that has no value.
CString GcodeExpressionText(const GcodeTokenList& tokens, int first, const GcodeState& state,
                            int* next = nullptr, bool* unset = nullptr);
// The condition from token first up to THEN; throws what the parser throws.
double GcodeEvalCondition(const GcodeTokenList& tokens, int first, GcodeState& state);
// The last pair of that name, or none.
const std::pair<CString, CString>* GcodeFindVariable(const GcodeState& state, const char* name);
void GcodeSetVariable(GcodeState& state, const char* name, const char* value);
CString GcodeNumberText(double v);
// Moves the program to the first line labelled N<label>; false (the file at its end) when none.
bool GcodeGoto(GcodeState& state, FILE* program, double label);
void GcodeFor(const GcodeTokenList& tokens, int index, GcodeState& state, FILE* program);
void GcodeNext(const GcodeTokenList& tokens, int index, GcodeState& state, FILE* program);

// A whole line of the program, without its line end; false at the end of the file.
bool GcodeReadLine(FILE* program, std::string* line);
