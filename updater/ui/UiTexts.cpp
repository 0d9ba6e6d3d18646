/*
 * Looks up the updater's strings, fills their printf-like fields with ready-made texts and
 * converts between UTF-16 and the toolkit's Windows-1252 text.
 */
#include "ui/UiTexts.h"

#include "UpdaterLanguage.h"

std::u16string UiString(int id) { return CUpdaterLanguage::Instance().GetString(id); }

std::u16string FillFields(const std::u16string& format, const std::u16string* values, size_t count, bool keepUnfilled)
{
    std::u16string out;
    size_t next = 0;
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
        // These are skipped and have no effect: "%03d" with the value "7" gives "7", not "007".
        while (j < format.size() && (format[j] == u'-' || format[j] == u'0' || format[j] == u'l' ||
                                     (format[j] >= u'1' && format[j] <= u'9')))
            ++j;
        if (j < format.size() && (format[j] == u's' || format[j] == u'd' || format[j] == u'u' || format[j] == u'S')) {
            // With the single value "a", "%s-%s" becomes "a-%s" when keepUnfilled is set and "a-"
            // when it is not. Inserted values are not scanned again, so a "%s" inside one stays as
            // text.
            if (next < count)
                out += values[next++];
            else if (keepUnfilled)
                out += format.substr(i, j - i + 1);
            i = j;
            continue;
        }
        // An unknown conversion such as "%x" loses nothing: the percent sign is copied and the
        // scan goes on with the next character.
        out += c;
    }
    return out;
}

std::u16string FillText(const std::u16string& format, std::initializer_list<std::u16string> values)
{
    return FillFields(format, values.begin(), values.size(), false);
}

CString ToWin(const std::u16string& text) { return CString(Utf16ToCp1252(text).c_str()); }
std::u16string FromWin(const CString& text) { return Cp1252ToUtf16(std::string_view(static_cast<LPCTSTR>(text))); }
