// Text routines of the mesh readers: trimmed lengths, case-blind comparison and the number
// readers.
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "cad_io/MeshReader.h"

namespace {
// Line ends count as blanks here, so a text still carrying its CR or LF is trimmed down to its
// last visible character.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
} // namespace

// A null text has length 0, as has one made of blanks only.
int Text_LenTrim(const char* s)
{
    if (!s)
        return 0;
    int n = static_cast<int>(std::strlen(s));
    while (n > 0 && IsBlank(s[n - 1]))
        --n;
    return n;
}

// A null on either side is never equal, not even to another null.
bool Text_EqualNoCase(const char* a, const char* b)
{
    if (!a || !b)
        return false;
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    size_t i = 0;
    for (; a[i] && b[i]; ++i)
        if (lower(a[i]) != lower(b[i]))
            return false;
    // At most one text has characters left; if both ended together, rest points at the terminator
    // and the loop below does nothing. "Box" equals "BOX  ", but a trailing tab makes them differ.
    const char* rest = a[i] ? a + i : b + i;
    for (; *rest; ++rest)
        if (*rest != ' ')
            return false;
    return true;
}

int Text_DigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c == ' ')
        return 0;
    return -1;
}

// Works in two passes over s: find the first digit, then gather digits. "x12 7" gives 12 with
// *last = 3, and "- 5" gives -5. The error pointer must not be null; last may be.
int Text_ToInt(const char* s, int* last, bool* error)
{
    *error = false;
    if (last)
        *last = 0;
    if (!s) {
        *error = true;
        return 0;
    }
    const int n = static_cast<int>(std::strlen(s));
    int i = 0;
    int sign = 1;
    bool signSeen = false;
    // Before the number: anything but a sign or a digit is skipped; after a sign, blanks only.
    for (; i < n; ++i) {
        const char c = s[i];
        if (c >= '0' && c <= '9')
            break;
        // Once a sign is seen, a second sign or a letter is an error, with *last left on that
        // character.
        if (signSeen) {
            if (c == ' ' || c == '\t')
                continue;
            *error = true;
            if (last)
                *last = i;
            return 0;
        }
        if (c == '+' || c == '-') {
            sign = c == '-' ? -1 : 1;
            signSeen = true;
        }
    }
    // The text ended without a digit, which also covers the empty text and a lone sign.
    if (i >= n) {
        *error = true;
        if (last)
            *last = n;
        return 0;
    }
    long long value = 0;
    // Digits past the int range are still consumed, so *last lands after the whole number, but
    // value stops growing once above INT_MAX and cannot overflow 64 bits.
    for (; i < n && s[i] >= '0' && s[i] <= '9'; ++i)
        if (value <= INT_MAX)
            value = value * 10 + (s[i] - '0');
    if (last)
        *last = i;
    value *= sign;
    // Too large a number is clamped without an error: 99999999999 gives INT_MAX. -2147483648
    // passes exactly, because the sign is applied before the tests.
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

// Each number starts where the one before it ended: for "3 4 5" the offset goes 0, 1, 3. On error
// the items before the failing one are already in out.
bool Text_ToIntVec(const char* s, int n, int* out)
{
    int at = 0;
    for (int i = 0; i < n; ++i) {
        int used = 0;
        bool error = false;
        out[i] = Text_ToInt(s + at, &used, &error);
        if (error) {
            std::printf("\nS_TO_I4VEC - Fatal error!\n  S_TO_I4 returned error while reading item %d\n", i + 1);
            return true;
        }
        at += used;
    }
    return false;
}

// A state machine reads the text once: 1 start, 2 sign, 3 integer digits, 4 point, 5 decimals, 6
// exponent letter, 7 its sign, 8 its digits, 9 its point, 10 its decimals, 11 blanks after the
// number. "-1.25e2" gathers value 125, divisor 100 and exponent 2, which gives -125.
double Text_ToReal(const char* s, int* last, bool* error)
{
    *error = false;
    if (last)
        *last = 0;
    if (!s) {
        *error = true;
        return 0.0;
    }
    const int n = Text_LenTrim(s);
    int state = 1;
    double sign = 1.0, value = 0.0, divisor = 1.0;
    double expSign = 1.0, exponent = 0.0, expDivisor = 1.0;
    int i = 0;
    bool comma = false;
    for (; i < n; ++i) {
        const char c = s[i];
        // Blanks may precede the digits but not split an exponent. After a number they are
        // consumed in state 11, where only a separator or further blanks are accepted.
        if (c == ' ' || c == '\t') {
            if (state == 1 || state == 2)
                continue;
            if (state == 6 || state == 7)
                break;
            state = 11;
            continue;
        }
        // Separators before the number are skipped; the one after it is consumed, so the next call
        // starts beyond it. "1.5, 2" leaves *last = 4.
        if (c == ',' || c == ';') {
            if (state == 1)
                continue;
            comma = true;
            ++i;
            break;
        }
        if (c == '-' || c == '+') {
            if (state == 1) {
                sign = c == '-' ? -1.0 : 1.0;
                state = 2;
                continue;
            }
            if (state == 6) {
                expSign = c == '-' ? -1.0 : 1.0;
                state = 7;
                continue;
            }
            break;
        }
        if (c == '.') {
            if (state >= 1 && state <= 3) {
                state = 4;
                continue;
            }
            if (state >= 6 && state <= 8) {
                state = 9;
                continue;
            }
            break;
        }
        // D is taken as an exponent letter like E, the way Fortran writes doubles.
        if (c == 'E' || c == 'e' || c == 'D' || c == 'd') {
            if (state >= 1 && state <= 5) {
                state = 6;
                continue;
            }
            break;
        }
        if (c >= '0' && c <= '9' && state <= 10) {
            const int d = c - '0';
            if (state == 1 || state == 2)
                state = 3;
            else if (state == 4)
                state = 5;
            else if (state == 6 || state == 7)
                state = 8;
            else if (state == 9)
                state = 10;
            if (state == 3) {
                value = value * 10.0 + d;
            } else if (state == 5) {
                value = value * 10.0 + d;
                divisor *= 10.0;
            } else if (state == 8) {
                exponent = exponent * 10.0 + d;
            } else if (state == 10) {
                exponent = exponent * 10.0 + d;
                expDivisor *= 10.0;
            }
            continue;
        }
        break;
    }
    if (last)
        *last = i;
    // Nothing usable was read: no digits, or an exponent letter without digits. A closing
    // separator lifts this test.
    if (!comma && (state == 1 || state == 2 || state == 6 || state == 7)) {
        *error = true;
        return 0.0;
    }
    double result = sign * value / divisor;
    if (exponent != 0.0)
        result *= std::pow(10.0, expSign * exponent / expDivisor);
    // A number beyond the doubles (1e999) is no coordinate.
    if (!std::isfinite(result)) {
        *error = true;
        return 0.0;
    }
    return result;
}

// Relies on Text_ToReal consuming the separator, so "1,2,3" and "1 2 3" read alike. On error the
// coordinates before the failing one are already written, and no message is printed.
bool Text_ToRealVec(const char* s, double* out)
{
    int at = 0;
    for (int i = 0; i < 3; ++i) {
        int used = 0;
        bool error = false;
        out[i] = Text_ToReal(s + at, &used, &error);
        if (error)
            return true;
        at += used;
    }
    return false;
}
