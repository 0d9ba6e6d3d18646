// Output variables: declaration from a word and format text or from a descriptor,
// look-up by name and the last written value and text.
#include "pp_host/BlocCache.h"

#include <algorithm>
#include <charconv>
#include <string>
#include <vector>

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Clamps rather than wraps: a total of 1000 is stored as 127, not as a wrapped or negative count.
char ToChar(int n) { return static_cast<char>(std::clamp(n, -128, 127)); }

// The value of the leading decimal digits of s (at most maxDigits of them), and their count.
int LeadingNumber(const std::string& s, size_t maxDigits, size_t* count)
{
    size_t n = 0;
    long long value = 0;
    while (n < s.size() && n < maxDigits && IsDigit(s[n])) {
        // Growth stops once the value reaches 1000000, so the largest result is 9999999 and fits
        // an int. Further digits are still counted, which lets the caller erase the whole run.
        if (value < 1000000)
            value = value * 10 + (s[n] - '0');
        ++n;
    }
    *count = n;
    return static_cast<int>(value);
}

// A decimal number as atof reads it in the C locale: leading blanks, an optional
// sign, as much of a number as there is; 0 when there is none.
double ReadDecimal(const std::string& s)
{
    size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t'))
        ++i;
    // std::from_chars accepts a leading minus but not a plus, so the plus is skipped by hand.
    if (i < s.size() && s[i] == '+')
        ++i;
    double value = 0.0;
    const auto r = std::from_chars(s.data() + i, s.data() + s.size(), value);
    return r.ec == std::errc() ? value : 0.0;
}

// Fields separated by "|"; a missing field reads as empty.
std::vector<std::string> SplitFields(const char* text, size_t count)
{
    // Sized up front, so callers can index every field even when the text is null or short.
    std::vector<std::string> fields(count);
    const std::string s = text ? text : "";
    size_t start = 0;
    // start may equal the size: a text that ends in a bar has one more, empty field there.
    for (size_t i = 0; i < count && start <= s.size(); ++i) {
        const size_t bar = s.find('|', start);
        if (bar == std::string::npos) {
            fields[i] = s.substr(start);
            break;
        }
        fields[i] = s.substr(start, bar - start);
        start = bar + 1;
    }
    return fields;
}

} // namespace

int CPp::FindVar(std::string_view name) const
{
    if (!Bloc_Cache) {
        for (int i = 0; i < Var_Count && i < PP_VAR_TABLE_SIZE; ++i)
            if (Var_Table[i] && Var_Table[i]->Name.str() == name)
                return i;
        return -1;
    }
    BlocCache& cache = *Bloc_Cache;
    // The first look-up fills the map and later ones read only the map. A name changed directly in
    // a table entry is not seen; Declare changes names and then drops the cache.
    if (!cache.namesBuilt) {
        // The first of equal names answers, as a search from the start would.
        for (int i = 0; i < Var_Count && i < PP_VAR_TABLE_SIZE; ++i)
            if (Var_Table[i])
                cache.names.emplace(Var_Table[i]->Name.str(), i);
        cache.namesBuilt = true;
    }
    const auto found = cache.names.find(name);
    return found == cache.names.end() ? -1 : found->second;
}

// Shared first step of the three declarations. A variable is identified by the address of its
// value, not by its name: declaring the same address again keeps its table entry and overwrites
// the name. On refusal it returns null and leaves 1 in result, which the callers hand back.
VARPP* CPp::Declare(const char* name, void* value, char isText, BYTE* result)
{
    *result = 1;
    // A full table refuses even a variable that exists already.
    if (Var_Count >= PP_VAR_MAX || !value)
        return nullptr;
    VARPP* v = nullptr;
    for (int i = 0; i < Var_Count; ++i)
        if (Var_Table[i]->Value_Ptr == value) {
            v = Var_Table[i];
            break;
        }
    if (!v) {
        v = new VARPP;
        Var_Table[Var_Count++] = v;
    }
    v->Is_Text = isText;
    v->Name = name ? name : "";
    v->Value_Ptr = value;
    v->Last_Text = "";
    if (Bloc_Cache)
        Bloc_Cache->Drop();
    *result = 0;
    return v;
}

// Splits a format text into sign, integer digits, decimal character and decimals. "04.3" gives
// leading zeros 'Y', 4 integer digits, '.', 3 decimals and a total of 4 + 1 + 3 = 8; its zero text
// is 8 - 3 - 1 = 4 zeros and the point, "0000.".
BYTE CPp::Init_Var(const char* name, double* value, const CString& word, const CString& format, char decimForced,
                   double initialValue)
{
    BYTE result;
    VARPP* v = Declare(name, value, 0, &result);
    if (!v)
        return result;
    v->Last_Value = initialValue;
    v->Word = word;
    v->Scale = 1.0;
    v->Decim_Forced = decimForced;

    // The number format ends at the suffix bar.
    const std::string& full = format.str();
    const size_t bar = full.find('|');
    std::string f = full.substr(0, bar);
    v->Suffix = bar == std::string::npos ? CString() : CString(full.substr(bar + 1));

    // "--" has to be tested before "-", which would match it too and leave a dash in front of the
    // digits.
    if (f.compare(0, 1, "+") == 0) {
        v->Sign_Mode = '+';
        f.erase(0, 1);
    } else if (f.compare(0, 2, "--") == 0) {
        v->Sign_Mode = '-';
        f.erase(0, 2);
    } else if (f.compare(0, 1, "-") == 0) {
        v->Sign_Mode = '0';
        f.erase(0, 1);
    } else {
        v->Sign_Mode = ' ';
    }

    size_t n;
    int total = LeadingNumber(f, 2, &n);
    // The first zero is only a flag and adds nothing to the value: "04" is 4 digits with leading
    // zeros, "00" is none.
    v->Lead_Zeros = (n > 0 && f[0] == '0') ? 'Y' : 'N';
    f.erase(0, n);

    size_t k = 0;
    while (k < f.size() && !IsDigit(f[k]))
        ++k;
    char decimalChar = 0;
    if (k > 0) {
        // 'N' separates the two digit counts without being written, so it takes no place in the
        // total: "4N03" gives 7 where "4.03" gives 8.
        if (f[0] != 'N') {
            decimalChar = f[0];
            total += 1;
        }
        f.erase(0, 1);
    }
    v->Decimal_Char = decimalChar;

    int decimals = 0;
    if (!f.empty()) {
        decimals = LeadingNumber(f, f.size(), &n);
        total += decimals;
        v->Trail_Zeros = f[0] == '0' ? 'Y' : 'N';
    } else {
        v->Trail_Zeros = 'N';
    }
    v->Total_Digits = ToChar(total);
    v->Decimals = static_cast<signed char>(std::clamp(decimals, -128, 127));

    const std::string zeros(10, '0');
    // The count is clamped because the subtractions below can go negative, and substr would take a
    // negative count as a huge one.
    auto firstZeros = [&](int count) { return zeros.substr(0, static_cast<size_t>(std::clamp(count, 0, 10))); };
    std::string zero;
    if (v->Lead_Zeros == 'Y') {
        if (decimalChar)
            zero = firstZeros(v->Total_Digits - v->Decimals - 1) + decimalChar;
        else
            zero = firstZeros(v->Total_Digits - v->Decimals);
    } else {
        zero = "0";
        if (decimForced && decimalChar)
            zero += decimalChar;
    }
    if (v->Trail_Zeros == 'Y' && v->Decimals > 0)
        zero.append(static_cast<size_t>(v->Decimals), '0');
    v->Zero_Text = zero;
    return 0;
}

// The fields are word, picture, scale, leading zeros, trailing zeros, zero text, sign and suffix.
// "X|9999.999|1|N|N|0.||" gives a total of 8, 3 decimals and the zero text "0.".
BYTE CPp::Init_Var(const char* name, double* value, const char* descriptor, double initialValue)
{
    BYTE result;
    VARPP* v = Declare(name, value, 0, &result);
    if (!v)
        return result;
    v->Last_Value = initialValue;
    const std::vector<std::string> f = SplitFields(descriptor, 8);
    v->Word = f[0];

    std::string picture = f[1];
    // The picture's length is the total, its decimal mark included.
    int total = static_cast<int>(std::min<size_t>(picture.size(), 1000));
    const size_t mark = picture.find_first_of(".,:;N");
    if (mark != std::string::npos) {
        v->Decimal_Char = picture[mark];  // 'N' reads as none when the number is formatted
        picture[mark] = '.';
    } else {
        v->Decimal_Char = 0;
    }
    const size_t point = picture.rfind('.');
    int decimals;
    if (point == std::string::npos) {
        // -1 means a picture without any mark, as distinct from 0 for one that ends in its mark:
        // "9999" gives a total of 5 and -1 decimals.
        decimals = -1;
        total += 1;
    } else {
        decimals = static_cast<int>(picture.size() - point - 1);
    }
    if (total < 1)
        total = 0;
    v->Total_Digits = ToChar(total);
    v->Decimals = static_cast<signed char>(std::clamp(decimals, -128, 127));

    v->Scale = ReadDecimal(f[2]);
    // Only the first character counts, so "No" reads as 'N', as does an empty field.
    v->Lead_Zeros = f[3].compare(0, 1, "Y") == 0 ? 'Y' : 'N';
    v->Trail_Zeros = (f[4].compare(0, 1, "Y") == 0 && v->Decimals != -1) ? 'Y' : 'N';
    v->Zero_Text = f[5];
    if (f[6] == "--")
        v->Sign_Mode = '-';
    else if (f[6] == "-")
        v->Sign_Mode = '0';
    else if (f[6] == "+")
        v->Sign_Mode = '+';
    else
        v->Sign_Mode = ' ';
    v->Suffix = f[7];
    v->Decim_Forced = 1;
    return 0;
}

// Takes the word and the suffix from the first two fields and ignores what follows a second bar:
// "A|B|C" gives word "A" and suffix "B". The number format fields are not set for a text variable.
BYTE CPp::Init_Var_Str(const char* name, CString* text, const char* descriptor)
{
    BYTE result;
    VARPP* v = Declare(name, text, 1, &result);
    if (!v)
        return result;
    const std::string d = descriptor ? descriptor : "";
    const size_t first = d.find('|');
    if (first == std::string::npos) {
        v->Word = d;
        v->Suffix = "";
    } else {
        v->Word = d.substr(0, first);
        const size_t second = d.find('|', first + 1);
        v->Suffix = second == std::string::npos ? CString() : CString(d.substr(first + 1, second - first - 1));
    }
    return 0;
}

// Returns the table's own entry, not a copy, so changes made through the pointer act on the
// declared variable.
VARPP* CPp::Get_Var_Top_Address(CString name)
{
    const int i = FindVar(name.str());
    return i < 0 ? nullptr : Var_Table[i];
}

// Makes value count as already written by formatting a block of this one variable: after setting
// 0, a block "[name]" with the value 0 comes out empty.
BYTE CPp::Set_Old_Value(CString name, double value)
{
    const int i = FindVar(name.str());
    if (i < 0)
        return 1;
    VARPP* v = Var_Table[i];
    // The value address of a text variable is a CString: no double may be stored there.
    if (v->Is_Text)
        return 1;
    double* cell = static_cast<double*>(v->Value_Ptr);
    // The formatter reads the number through the variable's address, so the caller's double is
    // lent to it and must be put back whether formatting succeeds or not.
    const double saved = *cell;
    *cell = value;
    // A local buffer keeps the current block text intact.
    char scratch[256];
    std::string group;
    group.reserve(static_cast<size_t>(name.GetLength()) + 2);
    group += '[';
    group += name.str();
    group += ']';
    const BYTE r = Format_Bloc_Gene(group, scratch, sizeof scratch);
    *cell = saved;
    return r == 0 ? 0 : 1;
}

// Stores the text as given, without formatting it, and leaves Last_Value alone.
BYTE CPp::Set_Old_Value_Str(CString name, CString text)
{
    const int i = FindVar(name.str());
    if (i < 0)
        return 1;
    Var_Table[i]->Last_Text = text;
    return 0;
}

// A null value pointer is allowed and only tests that the name exists; for an unknown name *value
// is left untouched.
BYTE CPp::Get_Old_Value(CString name, double* value)
{
    const int i = FindVar(name.str());
    if (i < 0)
        return 1;
    if (value)
        *value = Var_Table[i]->Last_Value;
    return 0;
}
