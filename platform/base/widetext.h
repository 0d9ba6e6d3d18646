// Wide (UTF-16) text as the updater keeps it, and its conversions from and to bytes.
// "ANSI" is Windows-1252 (Cp1252ToUtf16 / Utf16ToCp1252 of base/CString.h).
#pragma once

#include <string>
#include <string_view>

typedef std::u16string CStringW;

// UTF-8 to UTF-16. When `valid` is given it tells whether the bytes were well-formed UTF-8
// (no overlong forms, surrogates or code points above U+10FFFF); bad sequences become U+FFFD.
std::u16string Utf8ToUtf16(std::string_view bytes, bool* valid = nullptr);
// UTF-16 to UTF-8; an unpaired surrogate becomes U+FFFD.
std::string Utf16ToUtf8(std::u16string_view text);
// The bytes of a UTF-16LE file (without its mark) as text; an odd last byte is dropped.
std::u16string Utf16LeBytesToText(std::string_view bytes);
// The text as UTF-16LE bytes, without a mark.
std::string TextToUtf16LeBytes(std::u16string_view text);
// ASCII-only case folding, for names compared without regard to case.
std::u16string WideLower(std::u16string_view text);
bool WideEqualsNoCase(std::u16string_view a, std::u16string_view b);
// Plain ASCII literal to wide text (for the program's fixed names and messages).
std::u16string WideFromAscii(std::string_view ascii);
