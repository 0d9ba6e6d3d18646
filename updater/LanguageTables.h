// The string ids 10001 to 10175 with their keys, and the built-in English string table.
#pragma once

struct LanguageKey
{
    int id;
    const char* key;
};

struct EnglishText
{
    int id;
    const char16_t* text;
};

extern const LanguageKey kLanguageKeys[];
extern const int kLanguageKeyCount;
extern const EnglishText kEnglishTexts[];
extern const int kEnglishTextCount;
