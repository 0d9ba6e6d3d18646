// Registry values named by a key text "ROOT\sub\key\value" (the root name in any case:
// HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER, HKEY_CURRENT_CONFIG, HKEY_CLASSES_ROOT, HKEY_USERS),
// read and written with their type. Text form of a value: REG_SZ and REG_EXPAND_SZ their text,
// "/" separates like "\" (the description's values come through the variables' path form).
// REG_DWORD its signed decimal number, any other type its bytes in hexadecimal digit pairs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/profile.h"

// The root of a root name, null for an unknown one.
HKEY RegistryRootOf(const std::u16string& rootName);
// False when the key, the value or the root is missing (value empty, type REG_NONE).
bool ReadRegistryValueText(const std::u16string& keyText, std::u16string& value, int32_t& type);
// Creates the key when missing and writes the value of that type from its text form.
bool WriteRegistryValueText(const std::u16string& keyText, int32_t type, const std::u16string& value);
bool WriteRegistryValueBytes(const std::u16string& keyText, int32_t type, const std::vector<unsigned char>& bytes);
// True when the value is gone afterwards (also when it never was).
bool DeleteRegistryValue(const std::u16string& keyText);
// "00ff10", "00,FF 10": the bytes of the hexadecimal digit pairs (other characters pass; a
// last lone digit counts as its own byte).
std::vector<unsigned char> HexPairsToBytes(const std::u16string& text);
std::u16string BytesToHexPairs(const unsigned char* bytes, size_t size);
// The leading signed decimal number of the text, 0 without digits (kept within 32 bits).
int32_t LeadingDecimal(const std::u16string& text);
