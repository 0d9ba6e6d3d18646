// Blocks: templates of literal text and bracketed groups naming output variables,
// the modal rules, and the number formatter behind them.
#include "pp_host/PpInterface.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/msgbox.h"
#include "geometry/Vector.h"

namespace {

// x with its sign always and ten decimals ("%+.10f"), whatever the numeric locale.
std::string SignedFixed(double x)
{
    char buf[400];
    const auto r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed, 10);
    std::string s = r.ec == std::errc() ? std::string(buf, r.ptr) : std::string("0.0000000000");
    if (s.empty() || s[0] != '-')
        s.insert(0, 1, '+');
    return s;
}

int ClampChar(long long n) { return static_cast<int>(std::clamp<long long>(n, -128, 127)); }

// The number formatter. droppedDigits tells whether the leading-zero step removed
// integer digits other than zeros, that is whether the text lost part of the value.
BYTE FormatReal(double x, std::string& s, char totalDigits, char decimals, const CString& zeroText, char leadZeros,
                char trailZeros, char signMode, char decimalChar, char decimForced, bool* droppedDigits)
{
    BYTE flag = 0;
    if (droppedDigits)
        *droppedDigits = false;
    if (signMode == '-')
        x = -x;
    else if (signMode == '0')
        x = std::fabs(x);
    s = SignedFixed(x);

    const int d = decimals;
    int total = totalDigits;
    if (total == 0) {
        long long digits = 0;
        const double a = std::fabs(x);
        if (a > 0.0 && std::isfinite(a))
            digits = static_cast<long long>(std::trunc(std::log10(a) + 1.0));
        total = ClampChar(digits + d + 1);
    }
    int budget = d < 0 ? total : total - d;
    char c = decimalChar;
    if (c == 'N')
        c = 0;
    else if (c != 0)
        budget -= 1;

    size_t pointPos = s.find('.');
    int p = pointPos == std::string::npos ? -1 : static_cast<int>(pointPos);
    if (p >= 0 && p - 1 > budget && std::fabs(x) > 1.0 && budget != 0)
        flag = 1;

    if (x == 0.0 && zeroText != PP_ZERO_AS_NUMBER) {
        s = zeroText.str();
        return flag;
    }

    if (leadZeros == 'Y') {
        budget += 1;
        if (p >= 0 && p < budget) {
            s.insert(1, static_cast<size_t>(budget - p), '0');
        } else if (p >= 0 && p > budget) {
            if (droppedDigits && s.find_first_not_of('0', 1) < static_cast<size_t>(p))
                *droppedDigits = true;
            s = s.substr(0, 1) + s.substr(static_cast<size_t>(p));
        }
    }

    if (trailZeros == 'Y') {
        if (static_cast<int>(s.size()) < total)
            s.append(static_cast<size_t>(total) - s.size(), '0');
    } else {
        const size_t last = s.find_last_not_of('0');
        s.erase(last == std::string::npos ? 0 : last + 1);
    }

    if (signMode != '+' && signMode != '-' && x >= 0.0 && !s.empty())
        s.erase(0, 1);

    pointPos = s.find('.');
    if (pointPos != std::string::npos) {
        p = static_cast<int>(pointPos);
        const long long keep = std::clamp<long long>(static_cast<long long>(p) + d + 1, 0, static_cast<long long>(s.size()));
        s.erase(static_cast<size_t>(keep));
        if (p > 0 && static_cast<size_t>(p) < s.size() && s[static_cast<size_t>(p)] == '.') {
            if (static_cast<size_t>(p) == s.size() - 1 && decimForced == 0) {
                s.erase(static_cast<size_t>(p));
            } else if (c != 0) {
                s[static_cast<size_t>(p)] = c;
            } else {
                s.erase(static_cast<size_t>(p), 1);
                if (leadZeros != 'Y') {
                    const size_t first = s.find_first_not_of('0');
                    s.erase(0, first == std::string::npos ? s.size() : first);
                }
            }
        }
    }
    return flag;
}

struct Piece {
    std::string text;
    bool group = false;
    int marks = 0;      // 1 per "#", 2 per "!"
    VARPP* var = nullptr;
    bool lostDigits = false;
};

// Literal pieces after which the rest of a template is dropped.
constexpr size_t MaxPiecesBeforeCut = 49;

} // namespace

BYTE CPp::Format_Reel(double value, CString* out, char totalDigits, char decimals, CString zeroText, char leadZeros,
                      char trailZeros, char signMode, char decimalChar, char decimForced)
{
    std::string s;
    const BYTE flag = FormatReal(value, s, totalDigits, decimals, zeroText, leadZeros, trailZeros, signMode,
                                 decimalChar, decimForced, nullptr);
    if (out)
        *out = s;
    return flag;
}

void CPp::Set_Word_Spacing(int on, const char* separator)
{
    Word_Spacing_On = on;
    if (on != 0 && separator)
        Word_Separator[0] = separator[0];
}

BYTE CPp::Format_Bloc_Gene(CString tmpl, char* out, int outSize, CString* detail)
{
    if (out && outSize > 0)
        out[0] = 0;
    const std::string& t = tmpl.str();

    std::vector<Piece> pieces;
    size_t pos = 0;
    while (pos < t.size()) {
        const size_t open = t.find('[', pos);
        if (open == std::string::npos) {
            pieces.push_back({t.substr(pos)});
            break;
        }
        if (open > pos) {
            pieces.push_back({t.substr(pos, open - pos)});
            if (pieces.size() >= MaxPiecesBeforeCut)
                break;
        }
        const size_t close = t.find(']', open + 1);
        if (close == std::string::npos) {
            // A "[" without its "]" stays as text.
            pieces.push_back({t.substr(open)});
            break;
        }
        std::string name = t.substr(open + 1, close - open - 1);
        pos = close + 1;

        Piece piece;
        piece.group = true;
        size_t m = 0;
        while (m < name.size() && (name[m] == '#' || name[m] == '!')) {
            piece.marks += name[m] == '#' ? 1 : 2;
            ++m;
        }
        name.erase(0, m);
        const int index = FindVar(CString(name));
        if (index < 0) {
            piece.text = name;
        } else {
            VARPP* v = Var_Table[index];
            piece.var = v;
            if (v->Is_Text) {
                const CString& text = *static_cast<const CString*>(v->Value_Ptr);
                if (!text.IsEmpty())
                    piece.text = (v->Word + text + v->Suffix).str();
            } else {
                const double value = *static_cast<const double*>(v->Value_Ptr);
                const int d = v->Decimals == -1 ? 0 : v->Decimals;
                const double rounded = RoundTo(value * v->Scale, d);
                std::string number;
                if (v->Total_Digits > 0)
                    FormatReal(rounded, number, v->Total_Digits, v->Decimals, v->Zero_Text, v->Lead_Zeros,
                               v->Trail_Zeros, v->Sign_Mode, v->Decimal_Char, v->Decim_Forced, &piece.lostDigits);
                piece.text = v->Word.str() + number + v->Suffix.str();
                v->Last_Value = value;
            }
        }
        pieces.push_back(std::move(piece));
    }

    // A number that lost integer digits is wrong whether it is written or not: left
    // out as unchanged, it would hide a real change of value.
    for (const Piece& p : pieces) {
        if (p.lostDigits) {
            if (detail) {
                const double value = *static_cast<const double*>(p.var->Value_Ptr);
                detail->Format("La valeur %.10g de la variable \"%s\" a trop de chiffres pour son format (%s) : "
                               "le bloc n'est pas \xE9" "crit et le programme est incomplet.",
                               value, p.var->Name.GetString(), p.text.c_str());
            }
            return 2;
        }
    }

    bool write = false;
    for (const Piece& p : pieces) {
        if (!p.var || p.marks == 1 || (p.marks == 0 && !p.text.empty() && p.text != p.var->Last_Text.str())) {
            write = true;
            break;
        }
    }
    if (!write)
        return 0;

    // Last texts change as the pieces are written (a variable named twice is written
    // once); they are put back when the block cannot be written.
    std::vector<std::pair<VARPP*, CString>> previous;
    std::string o;
    for (const Piece& p : pieces) {
        if (p.text.empty())
            continue;
        if (p.var && (p.marks == 0 || p.marks == 2) && p.text == p.var->Last_Text.str())
            continue;
        if (Word_Spacing_On != 0 && !o.empty())
            o += Word_Separator[0] ? std::string(1, Word_Separator[0]) : std::string();
        o += p.text;
        if (p.var) {
            previous.emplace_back(p.var, p.var->Last_Text);
            p.var->Last_Text = p.text;
        }
    }

    if (!out || outSize <= 0 || o.size() > static_cast<size_t>(outSize - 1)) {
        if (detail)
            detail->Format("Bloc trop long (%d caract\xE8res, %d au plus) : il n'est pas \xE9"
                           "crit et le programme est incomplet.\n%.60s...",
                           static_cast<int>(o.size()), outSize > 0 ? outSize - 1 : 0, o.c_str());
        for (auto it = previous.rbegin(); it != previous.rend(); ++it)
            it->first->Last_Text = it->second;
        return 1;
    }
    std::memcpy(out, o.data(), o.size());
    out[o.size()] = 0;
    return 0;
}

BYTE CPp::Format_Bloc(CString tmpl)
{
    CString detail;
    if (Format_Bloc_Gene(tmpl, Bloc, sizeof Bloc, &detail) == 0)
        return 0;
    // One message for the first failure of a run: later ones give their code only.
    if (!Bloc_Failure_Shown) {
        Bloc_Failure_Shown = true;
        AfxMessageBox(detail, MB_OK | MB_ICONEXCLAMATION);
    }
    return 1;
}
