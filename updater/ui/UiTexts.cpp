#include "ui/UiTexts.h"

#include "UpdaterLanguage.h"

std::u16string UiString(int id) { return CUpdaterLanguage::Instance().GetString(id); }

std::u16string FillText(const std::u16string& format, std::initializer_list<std::u16string> values)
{
    std::u16string out;
    auto next = values.begin();
    for (size_t i = 0; i < format.size(); ++i) {
        const char16_t c = format[i];
        if (c != u'%' || i + 1 >= format.size()) {
            out += c;
            continue;
        }
        // Flags, width and length of a conversion are taken as they come.
        size_t j = i + 1;
        if (format[j] == u'%') {
            out += u'%';
            i = j;
            continue;
        }
        while (j < format.size() && (format[j] == u'-' || format[j] == u'0' || format[j] == u'l' ||
                                     (format[j] >= u'1' && format[j] <= u'9')))
            ++j;
        if (j < format.size() && (format[j] == u's' || format[j] == u'd' || format[j] == u'u' || format[j] == u'S')) {
            if (next != values.end())
                out += *next++;
            i = j;
            continue;
        }
        out += c;
    }
    return out;
}

CString ToWin(const std::u16string& text) { return CString(Utf16ToCp1252(text).c_str()); }
std::u16string FromWin(const CString& text) { return Cp1252ToUtf16(std::string_view(static_cast<LPCTSTR>(text))); }
