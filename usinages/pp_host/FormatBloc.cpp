// Blocks: templates of literal text and bracketed groups naming output variables,
// the modal rules, and the number formatter behind them.
#include "pp_host/BlocCache.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/msgbox.h"
#include "geometry/RealTextFormat.h"
#include "geometry/Vector.h"

namespace {

// The digits of 10^n for n from 0 to 22, exact as doubles (and as pow gives them).
constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                   1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// Two texts compared in place: most words, suffixes and numbers are a few characters, for
// which a call of memcmp costs more than the comparison.
inline bool SameText(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    if (a.size() > 24)
        return std::memcmp(a.data(), b.data(), a.size()) == 0;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i])
            return false;
    return true;
}

// RoundTo with the power of ten from the table where it is exact.
double RoundToDecimals(double x, int n)
{
    if (n < 0 || n > 22)
        return RoundTo(x, n);
    const double f = kPowersOfTen[n];
    if (x < 0.0)
        return std::ceil(x * f - 0.5) / f;
    return std::floor(x * f + 0.5) / f;
}

} // namespace

bool PpTenDecimalsParts(double x, bool* negative, uint64_t* whole, uint64_t* decimals)
{
    uint64_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    *negative = (bits >> 63) != 0;
    const int exponent = static_cast<int>((bits >> 52) & 0x7ff);
    const uint64_t fraction = bits & ((uint64_t(1) << 52) - 1);
    // x = m 2^-shift exactly; at and beyond 2^52, and for infinities and NaN, no parts.
    uint64_t m = exponent == 0 ? fraction : fraction | (uint64_t(1) << 52);
    const int shift = exponent == 0 ? 1074 : 1075 - exponent;
    if (exponent == 0x7ff || shift <= 0)
        return false;
    // q = x 10^10 rounded half to even, as the fixed conversion does.
    const unsigned __int128 p = static_cast<unsigned __int128>(m) * 10000000000ULL;
    unsigned __int128 q = 0;
    if (shift < 128) {
        q = p >> shift;
        const unsigned __int128 rest = p - (q << shift);
        const unsigned __int128 half = static_cast<unsigned __int128>(1) << (shift - 1);
        if (rest > half || (rest == half && (q & 1) != 0))
            ++q;
    }
    if ((q >> 64) == 0) {
        const uint64_t q64 = static_cast<uint64_t>(q);
        *whole = q64 / 10000000000ULL;
        *decimals = q64 % 10000000000ULL;
    } else {
        *whole = static_cast<uint64_t>(q / 10000000000ULL);
        *decimals = static_cast<uint64_t>(q % 10000000000ULL);
    }
    return true;
}

namespace {

constexpr char kPairs[] = "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
                          "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
                          "8081828384858687888990919293949596979899";

// The decimal digits of n into the end of digits[24]; the index of the first.
int WholeDigits(uint64_t n, char* digits)
{
    int k = 24;
    while (n >= 100) {
        const unsigned pair = static_cast<unsigned>(n % 100);
        n /= 100;
        digits[--k] = kPairs[2 * pair + 1];
        digits[--k] = kPairs[2 * pair];
    }
    if (n >= 10) {
        digits[--k] = kPairs[2 * n + 1];
        digits[--k] = kPairs[2 * n];
    } else {
        digits[--k] = static_cast<char>('0' + n);
    }
    return k;
}

// The ten decimals of d (below 10^10) into o[0..9].
void TenDecimals(uint64_t d, char* o)
{
    unsigned halves[2] = {static_cast<unsigned>(d / 100000), static_cast<unsigned>(d % 100000)};
    for (unsigned h : halves) {
        o[4] = static_cast<char>('0' + h % 10);
        h /= 10;
        const unsigned low = h % 100, high = h / 100;
        o[2] = kPairs[2 * low];
        o[3] = kPairs[2 * low + 1];
        o[0] = kPairs[2 * high];
        o[1] = kPairs[2 * high + 1];
        o += 5;
    }
}

} // namespace

size_t PpFixedTenDecimals(double x, char* buf)
{
    bool negative = false;
    uint64_t whole = 0, decimals = 0;
    if (!PpTenDecimalsParts(x, &negative, &whole, &decimals)) {
        const auto r = std::to_chars(buf, buf + 400, x, std::chars_format::fixed, 10);
        return r.ec == std::errc() ? static_cast<size_t>(r.ptr - buf) : 0;
    }
    char* o = buf;
    if (negative)
        *o++ = '-';
    char digits[24];
    const int first = WholeDigits(whole, digits);
    std::memcpy(o, digits + first, static_cast<size_t>(24 - first));
    o += 24 - first;
    *o++ = '.';
    TenDecimals(decimals, o);
    o += 10;
    return static_cast<size_t>(o - buf);
}

namespace {

// A short text edited in place, with the string operations the formatter needs.
struct NumberText {
    char b[512];
    size_t n = 0;

    size_t Find(char c) const
    {
        const void* at = std::memchr(b, c, n);
        return at ? static_cast<size_t>(static_cast<const char*>(at) - b) : std::string::npos;
    }
    void Insert(size_t at, size_t count, char c)
    {
        std::memmove(b + at + count, b + at, n - at);
        std::memset(b + at, c, count);
        n += count;
    }
    void Erase(size_t at, size_t count = std::string::npos)
    {
        if (at >= n)
            return;
        count = std::min(count, n - at);
        std::memmove(b + at, b + at + count, n - at - count);
        n -= count;
    }
    void Append(size_t count, char c)
    {
        std::memset(b + n, c, count);
        n += count;
    }
};

// x with its sign always and ten decimals ("%+.10f"), whatever the numeric locale.
void SignedFixed(double x, NumberText& s)
{
    s.b[0] = '+';
    const size_t n = PpFixedTenDecimals(x, s.b + 1);
    if (n == 0) {
        std::memcpy(s.b, "+0.0000000000", 13);
        s.n = 13;
    } else if (s.b[1] == '-') {
        std::memmove(s.b, s.b + 1, n);
        s.n = n;
    } else {
        s.n = n + 1;
    }
}

int ClampChar(long long n) { return static_cast<int>(std::clamp<long long>(n, -128, 127)); }

} // namespace

// The number formatter on the text of "%+.10f". droppedDigits tells whether the leading-zero
// step removed integer digits other than zeros, that is whether the text lost part of the value.
BYTE PpFormatRealByText(double x, std::string& out, char totalDigits, char decimals, const CString& zeroText, char leadZeros,
                char trailZeros, char signMode, char decimalChar, char decimForced, bool* droppedDigits)
{
    BYTE flag = 0;
    if (droppedDigits)
        *droppedDigits = false;
    if (signMode == '-')
        x = -x;
    else if (signMode == '0')
        x = std::fabs(x);
    NumberText s;
    SignedFixed(x, s);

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

    size_t pointPos = s.Find('.');
    int p = pointPos == std::string::npos ? -1 : static_cast<int>(pointPos);
    if (p >= 0 && p - 1 > budget && std::fabs(x) > 1.0 && budget != 0)
        flag = 1;

    if (x == 0.0 && zeroText != PP_ZERO_AS_NUMBER) {
        out = zeroText.str();
        return flag;
    }

    if (leadZeros == 'Y') {
        budget += 1;
        if (p >= 0 && p < budget) {
            s.Insert(1, static_cast<size_t>(budget - p), '0');
        } else if (p >= 0 && p > budget) {
            if (droppedDigits) {
                for (int i = 1; i < p; ++i)
                    if (s.b[i] != '0') {
                        *droppedDigits = true;
                        break;
                    }
            }
            s.Erase(1, static_cast<size_t>(p - 1));
        }
    }

    if (trailZeros == 'Y') {
        if (static_cast<int>(s.n) < total)
            s.Append(static_cast<size_t>(total) - s.n, '0');
    } else {
        size_t end = s.n;
        while (end > 0 && s.b[end - 1] == '0')
            --end;
        s.n = end;
    }

    if (signMode != '+' && signMode != '-' && x >= 0.0 && s.n > 0)
        s.Erase(0, 1);

    pointPos = s.Find('.');
    if (pointPos != std::string::npos) {
        p = static_cast<int>(pointPos);
        const long long keep = std::clamp<long long>(static_cast<long long>(p) + d + 1, 0, static_cast<long long>(s.n));
        s.n = static_cast<size_t>(keep);
        if (p > 0 && static_cast<size_t>(p) < s.n && s.b[p] == '.') {
            if (static_cast<size_t>(p) == s.n - 1 && decimForced == 0) {
                s.n = static_cast<size_t>(p);
            } else if (c != 0) {
                s.b[p] = c;
            } else {
                s.Erase(static_cast<size_t>(p), 1);
                if (leadZeros != 'Y') {
                    size_t first = 0;
                    while (first < s.n && s.b[first] == '0')
                        ++first;
                    s.Erase(0, first);
                }
            }
        }
    }
    out.assign(s.b, s.n);
    return flag;
}


namespace {

// The formatter of PpFormatRealByText worked out on the value's digits instead of its text,
// for a value below 2^53 and decimals from 0 on: the same characters without the text's
// inserts and erases. False when it does not apply.
bool FormatRealFromDigits(double x, std::string& out, char totalDigits, char decimals, const CString& zeroText,
                          char leadZeros, char trailZeros, char signMode, char decimalChar, char decimForced,
                          bool* droppedDigits, BYTE* flag)
{
    if (decimals < 0)
        return false;
    if (signMode == '-')
        x = -x;
    else if (signMode == '0')
        x = std::fabs(x);
    bool negative = false;
    uint64_t whole = 0, tenths = 0;
    // A whole number below 2^52 is its own parts (many coordinates and every block number).
    const double magnitude = std::fabs(x);
    if (magnitude < 4503599627370496.0 && magnitude == std::trunc(magnitude)) {
        negative = std::signbit(x);
        whole = static_cast<uint64_t>(magnitude);
    } else if (!PpTenDecimalsParts(x, &negative, &whole, &tenths)) {
        return false;
    }
    if (droppedDigits)
        *droppedDigits = false;
    *flag = 0;
    // The text: sign, w integer digits, the point at 1 + w, ten decimals.
    char digits[24];
    const int first = WholeDigits(whole, digits);
    const int w = 24 - first;

    const int d = decimals;
    int total = totalDigits;
    if (total == 0) {
        long long n = 0;
        const double a = std::fabs(x);
        if (a > 0.0 && std::isfinite(a))
            n = static_cast<long long>(std::trunc(std::log10(a) + 1.0));
        total = ClampChar(n + d + 1);
    }
    int budget = total - d;
    char c = decimalChar;
    if (c == 'N')
        c = 0;
    else if (c != 0)
        budget -= 1;
    if (w > budget && std::fabs(x) > 1.0 && budget != 0)
        *flag = 1;

    if (x == 0.0 && zeroText != PP_ZERO_AS_NUMBER) {
        out = zeroText.str();
        return true;
    }

    // Leading zeros: the integer digits padded to the budget, or dropped beyond it.
    int pad = 0;
    bool integers = true;
    if (leadZeros == 'Y') {
        if (w < budget) {
            pad = budget - w;
        } else if (w > budget) {
            integers = false;
            if (droppedDigits && whole != 0)
                *droppedDigits = true;
        }
    }
    const int intLength = integers ? pad + w : 0;
    // Trailing zeros: the decimals padded to the total length, or their zeros cut.
    int decimalsLength = 10;
    if (trailZeros == 'Y') {
        const int length = 1 + intLength + 1 + 10;
        if (length < total)
            decimalsLength += total - length;
    } else if (tenths == 0) {
        decimalsLength = 0;
    } else {
        uint64_t t = tenths;
        while (t % 10 == 0) {
            t /= 10;
            --decimalsLength;
        }
    }
    const bool sign = signMode == '+' || signMode == '-' || x < 0.0;
    const int kept = std::min(d, decimalsLength);
    const int point = (sign ? 1 : 0) + intLength;

    char text[600];
    int n = 0;
    if (sign)
        text[n++] = negative ? '-' : '+';
    if (integers) {
        if (pad > 0)
            std::memset(text + n, '0', static_cast<size_t>(pad));
        n += pad;
        std::memcpy(text + n, digits + first, static_cast<size_t>(w));
        n += w;
    }
    bool stripLeading = false;
    if (point == 0) {
        text[n++] = '.';
    } else if (kept == 0 && decimForced == 0) {
    } else if (c != 0) {
        text[n++] = c;
    } else {
        stripLeading = leadZeros != 'Y';
    }
    if (kept > 0) {
        char ten[10];
        if (tenths == 0)
            std::memset(ten, '0', sizeof ten);
        else
            TenDecimals(tenths, ten);
        const int fromDigits = std::min(kept, 10);
        std::memcpy(text + n, ten, static_cast<size_t>(fromDigits));
        n += fromDigits;
        if (kept > fromDigits)
            std::memset(text + n, '0', static_cast<size_t>(kept - fromDigits));
        n += kept - fromDigits;
    }
    int from = 0;
    if (stripLeading)
        while (from < n && text[from] == '0')
            ++from;
    out.assign(text + from, static_cast<size_t>(n - from));
    return true;
}

} // namespace

BYTE PpFormatReal(double x, std::string& out, char totalDigits, char decimals, const CString& zeroText, char leadZeros,
                  char trailZeros, char signMode, char decimalChar, char decimForced, bool* droppedDigits)
{
    BYTE flag = 0;
    if (FormatRealFromDigits(x, out, totalDigits, decimals, zeroText, leadZeros, trailZeros, signMode, decimalChar,
                             decimForced, droppedDigits, &flag))
        return flag;
    return PpFormatRealByText(x, out, totalDigits, decimals, zeroText, leadZeros, trailZeros, signMode, decimalChar,
                              decimForced, droppedDigits);
}

namespace {

using Piece = CPp::BlocCache::Piece;

// Literal pieces after which the rest of a template is dropped.
constexpr size_t MaxPiecesBeforeCut = 49;

} // namespace

BYTE CPp::Format_Reel(double value, CString* out, char totalDigits, char decimals, CString zeroText, char leadZeros,
                      char trailZeros, char signMode, char decimalChar, char decimForced)
{
    std::string s;
    const BYTE flag = PpFormatReal(value, s, totalDigits, decimals, zeroText, leadZeros, trailZeros, signMode,
                                 decimalChar, decimForced, nullptr);
    if (out)
        *out = s;
    return flag;
}

namespace {

// The dimension texts' numbers take this format; installed with it, in the file that any
// program running a post-processor links.
CString DimensionRealText(double value, int decimals, char decimalChar)
{
    CString out;
    CPp::Format_Reel(value, &out, 0, static_cast<char>(decimals), "0", 'N', 'Y', 0, decimalChar, 0);
    return out;
}

const bool g_dimensionFormatInstalled = (SetRealTextFormat(&DimensionRealText), true);

} // namespace

void CPp::Set_Word_Spacing(int on, const char* separator)
{
    Word_Spacing_On = on;
    if (on != 0 && separator)
        Word_Separator[0] = separator[0];
}

namespace {

// The pieces of a template: literal text and bracketed groups, each group's marks and
// variable; the name of a group no variable answers is its text.
template <class Find>
void ReadTemplate(std::string_view t, std::vector<Piece>& pieces, Find find)
{
    pieces.clear();
    size_t pos = 0;
    while (pos < t.size()) {
        const size_t open = t.find('[', pos);
        if (open == std::string_view::npos) {
            pieces.push_back({t.substr(pos)});
            break;
        }
        if (open > pos) {
            pieces.push_back({t.substr(pos, open - pos)});
            if (pieces.size() >= MaxPiecesBeforeCut)
                break;
        }
        const size_t close = t.find(']', open + 1);
        if (close == std::string_view::npos) {
            // A "[" without its "]" stays as text.
            pieces.push_back({t.substr(open)});
            break;
        }
        std::string_view name = t.substr(open + 1, close - open - 1);
        pos = close + 1;

        Piece piece;
        piece.group = true;
        size_t m = 0;
        while (m < name.size() && (name[m] == '#' || name[m] == '!')) {
            piece.marks += name[m] == '#' ? 1 : 2;
            ++m;
        }
        name.remove_prefix(m);
        piece.var = find(name);
        if (!piece.var)
            piece.text = name;
        for (const Piece& earlier : pieces)
            if (piece.var && earlier.var == piece.var)
                piece.repeated = true;
        pieces.push_back(piece);
    }
}

} // namespace

// A numbered line: the group read once (cache.lineHeadPiece) and the block's text after it, as
// the general reading writes the two pieces: the group's text unless empty or (marks 0 or 2)
// unchanged, the separator, the text.
BYTE CPp::NumberedLine(BlocCache& cache, std::string_view line, char* out, int outSize, CString* detail)
{
    const Piece& p = cache.lineHeadPiece;
    VARPP* v = p.var;
    std::string& text = cache.number;
    text.clear();
    std::string_view head = p.text;
    bool lost = false;
    if (v) {
        if (v->Is_Text) {
            const CString& value = *static_cast<const CString*>(v->Value_Ptr);
            if (!value.IsEmpty()) {
                text.assign(v->Word.str());
                text += value.str();
                text += v->Suffix.str();
            }
        } else {
            const double value = *static_cast<const double*>(v->Value_Ptr);
            const int d = v->Decimals == -1 ? 0 : v->Decimals;
            std::string& digits = cache.out;
            digits.clear();
            if (v->Total_Digits > 0)
                PpFormatReal(RoundToDecimals(value * v->Scale, d), digits, v->Total_Digits, v->Decimals, v->Zero_Text,
                           v->Lead_Zeros, v->Trail_Zeros, v->Sign_Mode, v->Decimal_Char, v->Decim_Forced, &lost);
            text.assign(v->Word.str());
            text += digits;
            text += v->Suffix.str();
            v->Last_Value = value;
        }
        head = text;
    }
    if (lost) {
        if (detail)
            detail->Format("La valeur %.10g de la variable \"%s\" a trop de chiffres pour son format (%s) : "
                           "le bloc n'est pas \xE9" "crit et le programme est incomplet.",
                           *static_cast<const double*>(v->Value_Ptr), v->Name.GetString(), text.c_str());
        return 2;
    }
    const bool writeHead = !head.empty() && !(v && (p.marks == 0 || p.marks == 2) && SameText(head, v->Last_Text.str()));
    const bool separator = writeHead && Word_Spacing_On != 0 && Word_Separator[0];
    const size_t length = (writeHead ? head.size() : 0) + (separator ? 1 : 0) + line.size();
    if (!out || outSize <= 0 || length > static_cast<size_t>(outSize - 1)) {
        if (detail) {
            std::string o;
            if (writeHead)
                o.assign(head);
            if (separator)
                o += Word_Separator[0];
            o += line;
            detail->Format("Bloc trop long (%d caract\xE8res, %d au plus) : il n'est pas \xE9"
                           "crit et le programme est incomplet.\n%.60s...",
                           static_cast<int>(o.size()), outSize > 0 ? outSize - 1 : 0, o.c_str());
        }
        return 1;
    }
    char* o = out;
    if (writeHead) {
        std::memcpy(o, head.data(), head.size());
        o += head.size();
        if (v)
            v->Last_Text.str().assign(head);
    }
    if (separator)
        *o++ = Word_Separator[0];
    std::memcpy(o, line.data(), line.size());
    o[line.size()] = 0;
    return 0;
}

BYTE CPp::Format_Bloc_Gene(std::string_view t, char* out, int outSize, CString* detail)
{
    if (out && outSize > 0)
        out[0] = 0;
    if (!Bloc_Cache)
        Bloc_Cache = new BlocCache;
    BlocCache& cache = *Bloc_Cache;
    auto find = [this](std::string_view name) {
        const int index = FindVar(name);
        return index < 0 ? nullptr : Var_Table[index];
    };

    // The template's pieces: stored from its second use in a row of its slot on (a template
    // whose slot another took meanwhile is read again once).
    std::vector<Piece>* read = nullptr;
    // A group and text without brackets after it (a numbered line) is read on the spot: such a
    // text is made once.
    BlocCache::ByAddress& address = cache.byAddress[BlocCache::AddressSlot(t.data())];
    if (address.data == t.data() && address.entry->first == t)
        read = &address.entry->second;
    const size_t firstClose =
        read || !(t.size() > 1 && t[0] == '[') ? std::string_view::npos : t.find(']', 1);
    const bool groupAndLine = firstClose != std::string_view::npos && firstClose + 1 < t.size() &&
                              std::memchr(t.data() + firstClose + 1, '[', t.size() - firstClose - 1) == nullptr;
    const uint64_t h = groupAndLine || read ? 0 : BlocCache::Hash{}(t) | 1;
    BlocCache::Slot& slot = cache.seen[h % BlocCache::SeenSlots];
    if (read) {
    } else if (groupAndLine) {
        // The group as ReadTemplate reads it, then the rest as one literal piece.
        const std::string_view head = t.substr(0, firstClose + 1);
        if (!cache.lineHeadRead || !SameText(cache.lineHead, head)) {
            cache.lineHead.assign(head);
            ReadTemplate(cache.lineHead, cache.pieces, find);
            cache.lineHeadPiece = cache.pieces.front();
            cache.lineHeadRead = true;
        }
        return NumberedLine(cache, t.substr(firstClose + 1), out, outSize, detail);
    } else if (slot.hash == h && slot.entry && slot.entry->first == t) {
        read = &slot.entry->second;
        address.data = t.data();
        address.entry = slot.entry;
    } else if (slot.hash == h) {
        auto known = cache.templates.find(t);
        if (known == cache.templates.end()) {
            if (cache.templates.size() >= 4096)
                cache.DropTemplates();
            known = cache.templates.emplace(std::string(t), std::vector<Piece>()).first;
            ReadTemplate(known->first, known->second, find);
        }
        BlocCache::Slot& s = cache.seen[h % BlocCache::SeenSlots];
        s.hash = h;
        s.entry = &*known;
        read = &known->second;
        address.data = t.data();
        address.entry = &*known;
    } else {
        slot.hash = h;
        slot.entry = nullptr;
        ReadTemplate(t, cache.pieces, find);
        read = &cache.pieces;
    }
    std::vector<Piece>& pieces = *read;
    const size_t count = pieces.size();
    if (cache.texts.size() < count)
        cache.texts.resize(count);
    BlocCache::Text* texts = cache.texts.data();

    // Each piece's text now: literal, unknown name, a text variable's word, text and
    // suffix (nothing when the text is empty), or a number's word, digits and suffix.
    for (size_t i = 0; i < count; ++i) {
        Piece& p = pieces[i];
        std::string& text = texts[i].text;
        texts[i].lost = false;
        texts[i].written = false;
        VARPP* v = p.var;
        if (!v) {
            texts[i].view = p.text;
            continue;
        }
        text.clear();
        if (v->Is_Text) {
            const CString& value = *static_cast<const CString*>(v->Value_Ptr);
            if (!value.IsEmpty()) {
                text.assign(v->Word.str());
                text += value.str();
                text += v->Suffix.str();
            }
        } else {
            const double value = *static_cast<const double*>(v->Value_Ptr);
            const int d = v->Decimals == -1 ? 0 : v->Decimals;
            // The same value and scale in the same format write the same digits as last time.
            uint64_t bits, scale;
            std::memcpy(&bits, &value, sizeof bits);
            std::memcpy(&scale, &v->Scale, sizeof scale);
            BlocCache::Digits& last = p.last;
            const bool same = last.valid && last.value == bits && last.scale == scale && last.total == v->Total_Digits &&
                              last.decimals == static_cast<char>(v->Decimals) && last.lead == v->Lead_Zeros &&
                              last.trail == v->Trail_Zeros && last.sign == v->Sign_Mode &&
                              last.point == v->Decimal_Char && last.forced == v->Decim_Forced &&
                              SameText(last.zero, v->Zero_Text.str());
            v->Last_Value = value;
            if (read != &cache.pieces) {
                // A stored template's group keeps its digits and its whole text.
                if (!same) {
                    const double rounded = RoundToDecimals(value * v->Scale, d);
                    bool lost = false;
                    last.text.clear();
                    if (v->Total_Digits > 0)
                        PpFormatReal(rounded, last.text, v->Total_Digits, v->Decimals, v->Zero_Text, v->Lead_Zeros,
                                   v->Trail_Zeros, v->Sign_Mode, v->Decimal_Char, v->Decim_Forced, &lost);
                    last.valid = true;
                    last.value = bits;
                    last.scale = scale;
                    last.total = v->Total_Digits;
                    last.decimals = static_cast<char>(v->Decimals);
                    last.lead = v->Lead_Zeros;
                    last.trail = v->Trail_Zeros;
                    last.sign = v->Sign_Mode;
                    last.point = v->Decimal_Char;
                    last.forced = v->Decim_Forced;
                    if (!SameText(last.zero, v->Zero_Text.str()))
                        last.zero.assign(v->Zero_Text.str());
                    last.lost = lost;
                    last.wholeValid = false;
                }
                if (!last.wholeValid || !SameText(last.word, v->Word.str()) || !SameText(last.suffix, v->Suffix.str())) {
                    last.word.assign(v->Word.str());
                    last.suffix.assign(v->Suffix.str());
                    last.whole.assign(last.word);
                    last.whole += last.text;
                    last.whole += last.suffix;
                    last.wholeValid = true;
                }
                texts[i].lost = last.lost;
                texts[i].view = last.whole;
                continue;
            }
            bool lost = false;
            std::string& number = cache.number;
            number.clear();
            if (v->Total_Digits > 0)
                PpFormatReal(RoundToDecimals(value * v->Scale, d), number, v->Total_Digits, v->Decimals, v->Zero_Text,
                           v->Lead_Zeros, v->Trail_Zeros, v->Sign_Mode, v->Decimal_Char, v->Decim_Forced, &lost);
            texts[i].lost = lost;
            text.assign(v->Word.str());
            text += number;
            text += v->Suffix.str();
        }
        texts[i].view = text;
    }

    // A number that lost integer digits is wrong whether it is written or not: left
    // out as unchanged, it would hide a real change of value.
    for (size_t i = 0; i < count; ++i) {
        if (texts[i].lost) {
            if (detail) {
                const VARPP* v = pieces[i].var;
                const double value = *static_cast<const double*>(v->Value_Ptr);
                detail->Format("La valeur %.10g de la variable \"%s\" a trop de chiffres pour son format (%s) : "
                               "le bloc n'est pas \xE9" "crit et le programme est incomplet.",
                               value, v->Name.GetString(), std::string(texts[i].view).c_str());
            }
            return 2;
        }
    }

    bool write = false;
    for (size_t i = 0; i < count; ++i) {
        const Piece& p = pieces[i];
        const std::string_view text = texts[i].view;
        if (!p.var || p.marks == 1 || (p.marks == 0 && !text.empty() && !SameText(text, p.var->Last_Text.str()))) {
            write = true;
            break;
        }
    }
    if (!write)
        return 0;

    // A variable named twice is written once: its last text is the one this block wrote
    // before, if any. Last texts change only when the block is written.
    auto lastText = [&](size_t i) -> std::string_view {
        if (!pieces[i].repeated)
            return pieces[i].var->Last_Text.str();
        for (size_t k = i; k-- > 0;)
            if (texts[k].written && pieces[k].var == pieces[i].var)
                return texts[k].view;
        return pieces[i].var->Last_Text.str();
    };
    std::string& o = cache.out;
    o.clear();
    for (size_t i = 0; i < count; ++i) {
        const Piece& p = pieces[i];
        const std::string_view text = texts[i].view;
        if (text.empty())
            continue;
        if (p.var && (p.marks == 0 || p.marks == 2) && SameText(text, lastText(i)))
            continue;
        if (Word_Spacing_On != 0 && !o.empty() && Word_Separator[0])
            o += Word_Separator[0];
        o += text;
        texts[i].written = true;
    }

    if (!out || outSize <= 0 || o.size() > static_cast<size_t>(outSize - 1)) {
        if (detail)
            detail->Format("Bloc trop long (%d caract\xE8res, %d au plus) : il n'est pas \xE9"
                           "crit et le programme est incomplet.\n%.60s...",
                           static_cast<int>(o.size()), outSize > 0 ? outSize - 1 : 0, o.c_str());
        return 1;
    }
    for (size_t i = 0; i < count; ++i) {
        if (texts[i].written && pieces[i].var) {
            std::string& last = pieces[i].var->Last_Text.str();
            if (!SameText(last, texts[i].view))
                last.assign(texts[i].view);
        }
    }
    std::memcpy(out, o.data(), o.size());
    out[o.size()] = 0;
    return 0;
}

BYTE CPp::Format_Bloc(const char* tmpl)
{
    CString detail;
    if (Format_Bloc_Gene(tmpl ? std::string_view(tmpl) : std::string_view(), Bloc, sizeof Bloc, &detail) == 0)
        return 0;
    // One message for the first failure of a run: later ones give their code only.
    if (!Bloc_Failure_Shown) {
        Bloc_Failure_Shown = true;
        AfxMessageBox(detail, MB_OK | MB_ICONEXCLAMATION);
    }
    return 1;
}

BYTE CPp::Format_Bloc(const CString& tmpl)
{
    CString detail;
    if (Format_Bloc_Gene(tmpl.str(), Bloc, sizeof Bloc, &detail) == 0)
        return 0;
    if (!Bloc_Failure_Shown) {
        Bloc_Failure_Shown = true;
        AfxMessageBox(detail, MB_OK | MB_ICONEXCLAMATION);
    }
    return 1;
}
