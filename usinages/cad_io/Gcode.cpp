#include "cad_io/Gcode.h"

#include <cctype>
#include <climits>
#include <cmath>
#include <cstring>
#include <locale>
#include <sstream>
#include <stdexcept>

#include "cad_io/ImportReport.h"
#include "expressions/FormulaValue.h"
#include "expressions/MTParser.h"
#include "expressions/NumberText.h"

namespace {

enum LexState {
    LX_IDLE = 0,
    LX_INT,
    LX_DEC,
    LX_VAR,
    LX_SKIP,
    LX_G,
    LX_G0,
    LX_G1,
    LX_G9,
    LX_I,
    LX_N,
    LX_EQ,
    LX_LT,
    LX_GT,
    LX_NOT,
    LX_KEYWORD,
};

struct Keyword {
    const char* name;
    int type;
};

const Keyword kKeywords[] = {{"SIN", GC_SIN},   {"COS", GC_COS},   {"TAN", GC_TAN},   {"EXP", GC_EXP},
                             {"LOG", GC_LOG},   {"GOTO", GC_GOTO}, {"FOR", GC_FOR},   {"TO", GC_TO},
                             {"STEP", GC_STEP}, {"NEXT", GC_NEXT}, {"IF", GC_IF},     {"THEN", GC_THEN},
                             {"ELSE", GC_ELSE}, {"AND", GC_AND},   {"OR", GC_OR}};

// 0 when no keyword starts so, 1 when one does, the keyword's type when it is complete.
int MatchKeyword(const std::string& p)
{
    int found = 0;
    for (const Keyword& k : kKeywords) {
        if (p == k.name)
            return k.type;
        if (std::strncmp(k.name, p.c_str(), p.size()) == 0)
            found = 1;
    }
    return found ? -1 : 0;
}

int Tentative(GcodeLexState* lex, int state, int token)
{
    lex->state = state;
    lex->tentative = true;
    return token;
}

int Spelling(GcodeLexState* lex, int state)
{
    lex->state = state;
    lex->tentative = true;
    return 0;
}

int Done(GcodeLexState* lex, int token)
{
    lex->state = LX_IDLE;
    return token;
}

bool SkipContinues(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || std::strchr(".+-*/()=<>!#", c);
}

int Idle(char c, GcodeLexState* lex)
{
    switch (c) {
    case 'X': return GC_X;
    case 'Y': return GC_Y;
    case 'Z': return GC_Z;
    case 'J': return GC_J;
    case 'K': return GC_K;
    case 'R': return GC_R;
    case 'I': return Tentative(lex, LX_I, GC_I);
    case 'N': return Tentative(lex, LX_N, GC_N);
    case '+': return GC_PLUS;
    case '-': return GC_MINUS;
    case '*': return GC_TIMES;
    case '/': return GC_DIVIDE;
    case '(': return GC_OPEN;
    case ')': return GC_CLOSE;
    case '=': return Tentative(lex, LX_EQ, GC_ASSIGN);
    case '<': return Tentative(lex, LX_LT, GC_LT);
    case '>': return Tentative(lex, LX_GT, GC_GT);
    case '!': return Tentative(lex, LX_NOT, GC_NOT);
    case '.': return Tentative(lex, LX_DEC, GC_DECIMAL);
    case '#': return Tentative(lex, LX_VAR, GC_VARIABLE);
    case 'G': return Spelling(lex, LX_G);
    case 'B': case 'D': case 'H': case 'M': case 'P': case 'Q': case 'U': case 'V': case 'W':
        lex->state = LX_SKIP;
        return 0;
    default:
        break;
    }
    if (c >= '0' && c <= '9')
        return Tentative(lex, LX_INT, GC_INTEGER);
    if (std::strchr("TESCLFAO", c) && c) {
        lex->partial.assign(1, c);
        return Spelling(lex, LX_KEYWORD);
    }
    return 0;
}

}  // namespace

int GcodeTokenList::GcodeFindToken(int type, int first) const
{
    for (int i = first < 0 ? 0 : first; i < GetCount(); ++i)
        if (m_Tokens[static_cast<size_t>(i)].type == type)
            return i;
    return -1;
}

int GcodeLexChar(char raw, GcodeLexState* lex)
{
    lex->tentative = false;
    const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(raw)));
    const bool digit = c >= '0' && c <= '9';
    switch (lex->state) {
    case LX_IDLE:
        return Idle(c, lex);
    case LX_INT:
        if (digit)
            return Tentative(lex, LX_INT, GC_INTEGER);
        if (c == '.')
            return Tentative(lex, LX_DEC, GC_DECIMAL);
        return Done(lex, 0);
    case LX_DEC:
        if (digit)
            return Tentative(lex, LX_DEC, GC_DECIMAL);
        return Done(lex, 0);
    case LX_VAR:
        if (std::isalnum(static_cast<unsigned char>(c)))
            return Tentative(lex, LX_VAR, GC_VARIABLE);
        return Done(lex, 0);
    case LX_SKIP:
        if (SkipContinues(c))
            return 0;
        return Done(lex, 0);
    case LX_G:
        if (c == '0')
            return Tentative(lex, LX_G0, GC_G0);
        if (c == '1')
            return Tentative(lex, LX_G1, GC_G1);
        if (c == '2')
            return Done(lex, GC_G2);
        if (c == '3')
            return Done(lex, GC_G3);
        if (c == '9')
            return Spelling(lex, LX_G9);
        if (c == 'O') {
            lex->partial = "GO";
            return Spelling(lex, LX_KEYWORD);
        }
        return Done(lex, 0);  // swallowed
    case LX_G0:
        if (c >= '0' && c <= '3')
            return Done(lex, GC_G0 + (c - '0'));
        return Done(lex, 0);
    case LX_G1:
        if (c >= '7' && c <= '9')
            return Done(lex, GC_G17 + (c - '7'));
        return Done(lex, 0);
    case LX_G9:
        if (c >= '0' && c <= '2')
            return Done(lex, GC_G90 + (c - '0'));
        return Done(lex, 0);  // swallowed
    case LX_I:
        if (c == 'F')
            return Done(lex, GC_IF);
        return Done(lex, 0);
    case LX_N:
        if (c == 'E') {
            lex->partial = "NE";
            return Spelling(lex, LX_KEYWORD);
        }
        return Done(lex, 0);
    case LX_EQ:
        return Done(lex, c == '=' ? GC_EQ : 0);
    case LX_LT:
        return Done(lex, c == '=' ? GC_LE : 0);
    case LX_GT:
        return Done(lex, c == '=' ? GC_GE : 0);
    case LX_NOT:
        return Done(lex, c == '=' ? GC_NE : 0);
    case LX_KEYWORD: {
        const std::string p = lex->partial + c;
        const int m = MatchKeyword(p);
        if (m > 0) {
            lex->partial.clear();
            return Done(lex, m);
        }
        if (m < 0) {
            lex->partial = p;
            return Spelling(lex, LX_KEYWORD);
        }
        lex->partial.clear();
        return Done(lex, 0);  // consumed
    }
    default:
        return Done(lex, 0);
    }
}

void GcodeTokenizeLine(GcodeTokenList& list, const char* line)
{
    if (!line)
        return;
    GcodeLexState lex;
    int pending = 0;
    std::string text;
    auto withText = [](int t) { return t == GC_INTEGER || t == GC_DECIMAL || t == GC_VARIABLE; };
    auto flush = [&]() {
        GcodeToken tok;
        tok.type = pending;
        if (withText(pending))
            tok.text = text.c_str();
        text.clear();
        list.Append(tok);
        pending = 0;
    };
    const size_t n = std::strlen(line);
    for (size_t i = 0; i < n;) {
        const int t = GcodeLexChar(line[i], &lex);
        if (t && lex.tentative) {
            pending = t;  // an integer that turns decimal keeps its text
            if (withText(t))
                text += line[i];
        } else if (t) {
            text.clear();
            GcodeToken tok;
            tok.type = t;
            list.Append(tok);
            pending = 0;
        } else if (lex.tentative) {
            pending = 0;
            text.clear();
        } else if (pending) {
            flush();
            continue;  // the same character again
        }
        ++i;
    }
    if (pending)
        flush();
}

// ---------------------------------------------------------------------------------------
// The interpreter.

namespace {

bool IsExpressionToken(int t)
{
    return t == GC_PLUS || t == GC_MINUS || t == GC_TIMES || t == GC_DIVIDE || t == GC_OPEN || t == GC_CLOSE ||
           t == GC_INTEGER || t == GC_DECIMAL || t == GC_VARIABLE || (t >= GC_SIN && t <= GC_LOG);
}

const char* FunctionName(int t)
{
    switch (t) {
    case GC_SIN: return "sin";
    case GC_COS: return "cos";
    case GC_TAN: return "tan";
    case GC_EXP: return "exp";
    case GC_LOG: return "log";
    default: return "";
    }
}

void Damaged(GcodeState& state)
{
    if (state.report)
        state.report->CountDamagedLine(state.line);
}

// The value of the expression from token first; false when it has no value.
bool Evaluate(const GcodeTokenList& tokens, int first, GcodeState& state, double* value)
{
    bool unset = false;
    const CString text = GcodeExpressionText(tokens, first, state, nullptr, &unset);
    if (unset || text.IsEmpty()) {
        Damaged(state);
        return false;
    }
    CFormulaValue f;
    f.text = text;
    WORD pos = 0;
    const double v = Evaluate_Formula(f, &pos);
    if (pos != 0 || !std::isfinite(v)) {
        Damaged(state);
        return false;
    }
    *value = v;
    return true;
}

int ToInt(double v)
{
    if (!(v > INT_MIN) || !(v < INT_MAX))
        return v > 0 ? INT_MAX : INT_MIN;
    return static_cast<int>(v);
}

// The program stops where it stands (an endless loop): the rest of the file is not read.
void StopLoop(GcodeState& state, FILE* program, const CString& remark)
{
    std::fseek(program, 0, SEEK_END);
    if (!state.stopped && state.report)
        state.report->AddRemark(remark);
    state.stopped = true;
}

// Jumps back count toward the limit; beyond it the program stops where it stands.
bool CountJump(GcodeState& state, FILE* program)
{
    if (++state.jumps <= GCODE_JUMP_MAX)
        return true;
    CString r;
    r.Format("Programme arr\xEAt\xE9 ligne %d apr\xE8s %d sauts (boucle sans fin ?)", state.line, GCODE_JUMP_MAX);
    StopLoop(state, program, r);
    return false;
}

bool SameName(const CString& a, const char* b)
{
    return a.CompareNoCase(b) == 0;
}

}  // namespace

bool GcodeReadLine(FILE* program, std::string* line)
{
    line->clear();
    int c = std::getc(program);
    if (c == EOF)
        return false;
    while (c != EOF && c != '\n') {
        line->push_back(static_cast<char>(c));
        c = std::getc(program);
    }
    if (!line->empty() && line->back() == '\r')
        line->pop_back();
    return true;
}

CString GcodeNumberText(double v)
{
    std::ostringstream ss;
    ss.imbue(std::locale::classic());
    ss << v;
    return CString(ss.str().c_str());
}

const std::pair<CString, CString>* GcodeFindVariable(const GcodeState& state, const char* name)
{
    for (auto it = state.variables.rbegin(); it != state.variables.rend(); ++it)
        if (SameName(it->first, name))
            return &*it;
    return nullptr;
}

void GcodeSetVariable(GcodeState& state, const char* name, const char* value)
{
    state.variables.emplace_back(CString(name), CString(value));
}

CString GcodeExpressionText(const GcodeTokenList& tokens, int first, const GcodeState& state, int* next,
                            bool* unset)
{
    std::string text;
    int i = first;
    for (; i < tokens.GetCount(); ++i) {
        const GcodeToken& t = tokens.Get(i);
        if (!IsExpressionToken(t.type))
            break;
        switch (t.type) {
        case GC_PLUS: text += '+'; break;
        case GC_MINUS: text += '-'; break;
        case GC_TIMES: text += '*'; break;
        case GC_DIVIDE: text += '/'; break;
        case GC_OPEN: text += '('; break;
        case GC_CLOSE: text += ')'; break;
        case GC_INTEGER:
        case GC_DECIMAL: text += static_cast<const char*>(t.text); break;
        case GC_VARIABLE: {
            const auto* v = GcodeFindVariable(state, t.text);
            if (!v) {
                if (unset)
                    *unset = true;
                break;
            }
            const std::string value = static_cast<const char*>(v->second);
            // A negative value in brackets, so that "X-#A" stays one minus and one number.
            text += !value.empty() && value[0] == '-' ? "(" + value + ")" : value;
            break;
        }
        default: text += FunctionName(t.type); break;
        }
    }
    if (next)
        *next = i;
    return CString(text.c_str());
}

double GcodeEvalCondition(const GcodeTokenList& tokens, int first, GcodeState& state)
{
    std::string text;
    for (int i = first; i < tokens.GetCount(); ++i) {
        const GcodeToken& t = tokens.Get(i);
        if (t.type == GC_THEN)
            break;
        if (IsExpressionToken(t.type)) {
            int next = i;
            bool unset = false;
            text += static_cast<const char*>(GcodeExpressionText(tokens, i, state, &next, &unset));
            if (unset)
                throw std::runtime_error("variable without value");
            i = next - 1;
            continue;
        }
        switch (t.type) {
        case GC_EQ: text += "=="; break;
        case GC_NE: text += "!="; break;
        case GC_GT: text += ">"; break;
        case GC_LT: text += "<"; break;
        case GC_GE: text += ">="; break;
        case GC_LE: text += "<="; break;
        case GC_AND: text += "&"; break;
        case GC_OR: text += "|"; break;
        case GC_NOT: text += "!"; break;
        default: break;
        }
    }
    if (!state.conditions)
        state.conditions = std::make_shared<MTParser>();
    state.conditions->compile(text);
    return state.conditions->evaluate();
}

bool GcodeGoto(GcodeState& state, FILE* program, double label)
{
    if (!CountJump(state, program))
        return false;
    if (!state.labelsRead) {
        // Once per file: the first line of each label, then back where the program was.
        state.labelsRead = true;
        const long at = std::ftell(program);
        std::rewind(program);
        std::string line;
        int number = 0;
        long start = std::ftell(program);
        while (GcodeReadLine(program, &line)) {
            ++number;
            GcodeTokenList list;
            GcodeTokenizeLine(list, line.c_str());
            for (int i = 0; i + 1 < list.GetCount(); ++i)
                if (list.Get(i).type == GC_N && list.Get(i + 1).type == GC_INTEGER) {
                    const double n = CAtof(list.Get(i + 1).text);
                    if (!std::isnan(n))
                        state.labels.emplace(n, GcodeState::Label{start, number});
                }
            start = std::ftell(program);
        }
        std::fseek(program, at, SEEK_SET);
    }
    const auto found = std::isnan(label) ? state.labels.end() : state.labels.find(label);
    if (found != state.labels.end()) {
        std::fseek(program, found->second.position, SEEK_SET);
        state.nextLine = found->second.line;
        return true;
    }
    // No line carries the label: the import ends here.
    std::fseek(program, 0, SEEK_END);
    if (state.report) {
        CString r;
        r.Format("GOTO %s ligne %d : aucune ligne ne porte ce num\xE9ro, import arr\xEAt\xE9", 
                 static_cast<const char*>(GcodeNumberText(label)), state.line);
        state.report->CountDamagedLine(state.line);
        state.report->AddRemark(r);
    }
    state.stopped = true;
    return false;
}

void GcodeFor(const GcodeTokenList& tokens, int index, GcodeState& state, FILE* program)
{
    const int open = tokens.GcodeFindToken(GC_OPEN, index + 1);
    const int var = open < 0 ? -1 : tokens.GcodeFindToken(GC_VARIABLE, open + 1);
    const int eq = var < 0 ? -1 : tokens.GcodeFindToken(GC_ASSIGN, var + 1);
    const int to = eq < 0 ? -1 : tokens.GcodeFindToken(GC_TO, eq + 1);
    const int step = tokens.GcodeFindToken(GC_STEP, index + 1);
    double vs = 0, ve = 0, vp = 0;
    if (eq < 0 || to < 0 || step < 0 || !Evaluate(tokens, eq + 1, state, &vs) || !Evaluate(tokens, to + 1, state, &ve) ||
        !Evaluate(tokens, step + 1, state, &vp))
        return;
    const int start = ToInt(vs), end = ToInt(ve), by = ToInt(vp);
    if (by == 0) {
        // A loop that never advances: not run.
        if (state.report) {
            CString r;
            r.Format("FOR ligne %d : pas nul, boucle ignor\xE9"
                     "e", state.line);
            state.report->AddRemark(r);
            state.report->CountDamagedLine(state.line);
        }
        return;
    }
    if ((by >= 1 && end < start) || (by < 0 && start < end)) {
        std::string line;
        while (GcodeReadLine(program, &line)) {
            ++state.nextLine;
            if (line.find("NEXT") != std::string::npos || line.find("Next") != std::string::npos ||
                line.find("next") != std::string::npos)
                break;
        }
        return;
    }
    GcodeLoop loop;
    loop.position = std::ftell(program);
    loop.line = state.nextLine;
    loop.step = by;
    loop.end = end;
    loop.name = tokens.Get(var).text;
    loop.value = GcodeNumberText(start);
    state.loops.push_back(loop);
    GcodeSetVariable(state, loop.name, loop.value);
}

void GcodeNext(const GcodeTokenList& tokens, int index, GcodeState& state, FILE* program)
{
    const int var = tokens.GcodeFindToken(GC_VARIABLE, index + 1);
    if (var < 0)
        return;
    const CString& name = tokens.Get(var).text;
    int k = static_cast<int>(state.loops.size()) - 1;
    while (k >= 0 && !SameName(state.loops[static_cast<size_t>(k)].name, name))
        --k;
    if (k < 0)
        return;
    GcodeLoop& loop = state.loops[static_cast<size_t>(k)];
    std::pair<CString, CString>* last = const_cast<std::pair<CString, CString>*>(GcodeFindVariable(state, name));
    const long long current = last ? CAtoi(last->second) : 0;
    const long long v = current + loop.step;
    const int value = v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : static_cast<int>(v);
    const CString text = GcodeNumberText(value);
    if (last)
        last->second = text;
    loop.value = text;
    if ((loop.step > 0 && value <= loop.end) || (loop.step <= 0 && value >= loop.end)) {
        if (!CountJump(state, program))
            return;
        std::fseek(program, loop.position, SEEK_SET);
        state.nextLine = loop.line;
    } else {
        state.loops.erase(state.loops.begin() + k);
    }
}

void GcodeInterpretBlock(const GcodeTokenList& tokens, GcodeState& state, FILE* program)
{
    state.line = state.nextLine++;
    state.present = 0;
    if (state.jumps > 0 && ++state.repeated > GCODE_REPEATED_MAX) {
        CString r;
        r.Format("Programme arr\xEAt\xE9 ligne %d apr\xE8s %d blocs r\xE9p\xE9t\xE9s (boucle sans fin ?)", state.line,
                 GCODE_REPEATED_MAX);
        StopLoop(state, program, r);
        return;
    }
    const int n = tokens.GetCount();
    int i = 0;
    while (i < n) {
        const int t = tokens.Get(i).type;
        switch (t) {
        case GC_G90: state.incremental = false; break;
        case GC_G91: state.incremental = true; break;
        case GC_G92: case GC_G0: case GC_G1: case GC_G2: case GC_G3: state.motion = t; break;
        case GC_G17: case GC_G18: case GC_G19: state.plane = t; break;
        case GC_X: case GC_Y: case GC_Z: case GC_I: case GC_J: case GC_K: case GC_R: {
            double v = 0;
            if (Evaluate(tokens, i + 1, state, &v)) {
                state.words[t - GC_X] = v;
                state.present |= 1u << (t - GC_X);
            }
            break;
        }
        case GC_VARIABLE:
            if (i + 1 < n && tokens.Get(i + 1).type == GC_ASSIGN) {
                double v = 0;
                if (Evaluate(tokens, i + 2, state, &v))
                    GcodeSetVariable(state, tokens.Get(i).text, GcodeNumberText(v));
            }
            break;
        case GC_GOTO: {
            double label = 0;
            if (Evaluate(tokens, i + 1, state, &label))
                GcodeGoto(state, program, label);
            break;
        }
        case GC_FOR:
            GcodeFor(tokens, i, state, program);
            return;
        case GC_NEXT:
            GcodeNext(tokens, i, state, program);
            break;
        case GC_IF: {
            double c = 0;
            try {
                c = GcodeEvalCondition(tokens, i + 1, state);
            } catch (...) {
                Damaged(state);
                return;
            }
            const int branch = tokens.GcodeFindToken(c != 0 ? GC_THEN : GC_ELSE, i + 1);
            if (branch < 0)
                return;  // no branch for this outcome: the block ends
            i = branch + 1;
            continue;
        }
        case GC_THEN:
        case GC_ELSE:
            return;
        default:
            break;
        }
        ++i;
    }
    if (state.motion == GC_G92)
        for (int a = 0; a < 3; ++a)
            state.origin[a] = state.words[a];
}

CVector GcodeTargetPosition(const CVector& c, const GcodeState& state)
{
    const bool x = state.present & 1, y = state.present & 2, z = state.present & 4;
    if (state.incremental)
        return CVector(c.x + (x ? state.words[0] : 0), c.y + (y ? state.words[1] : 0), c.z + (z ? state.words[2] : 0));
    return CVector(x ? state.origin[0] + state.words[0] : c.x, y ? state.origin[1] + state.words[1] : c.y,
                   z ? state.origin[2] + state.words[2] : c.z);
}

CVector GcodePlaneNormal(const GcodeState& state)
{
    if (state.plane == GC_G18)
        return CVector(0, 1, 0);
    if (state.plane == GC_G19)
        return CVector(1, 0, 0);
    return CVector(0, 0, 1);
}

bool GcodeAnyWordSet(const GcodeState& state)
{
    return (state.present & 0x7F) != 0;
}

CVector GcodeArcCenter(GcodeState& state, const CVector& s, const CVector& e, bool* invalid)
{
    *invalid = false;
    const unsigned ijk = (1u << 3) | (1u << 4) | (1u << 5), r = 1u << 6;
    if (!(state.present & (ijk | r)))
        state.present |= state.rMode ? r : ijk;
    const CVector normal = GcodePlaneNormal(state);
    if (state.present & r) {
        state.rMode = true;
        const double radius = state.words[6];
        const CVector d = s - e;
        const double half = d.Length() / 2;
        if (!(half <= radius) || (state.motion != GC_G2 && state.motion != GC_G3)) {
            *invalid = true;
            Damaged(state);
            return CVector(0, 0, 0);
        }
        const double h = std::sqrt(std::max(0.0, radius * radius - half * half));
        CVector p = normal.Cross(d);
        p.SetLength(h);
        const CVector mid = (s + e) / 2.0;
        return state.motion == GC_G2 ? mid + p : mid - p;
    }
    state.rMode = false;
    auto word = [&](int w) { return (state.present & (1u << w)) ? state.words[w] : 0.0; };
    CVector offset(0, 0, 0);
    if (state.plane == GC_G18)
        offset = CVector(word(3), 0, word(5));
    else if (state.plane == GC_G19)
        offset = CVector(0, word(4), word(5));
    else
        offset = CVector(word(3), word(4), 0);
    CVector a(state.origin[0] + offset.x, state.origin[1] + offset.y, state.origin[2] + offset.z);
    if (state.plane == GC_G18)
        a.y = s.y;
    else if (state.plane == GC_G19)
        a.x = s.x;
    else
        a.z = s.z;
    if (std::fabs(a.Dist(s) - a.Dist(e)) <= 0.002)
        return a;
    const CVector b = s + offset;
    if (std::fabs(b.Dist(s) - b.Dist(e)) <= 0.002)
        return b;
    *invalid = true;
    Damaged(state);
    return CVector(0, 0, 0);
}
