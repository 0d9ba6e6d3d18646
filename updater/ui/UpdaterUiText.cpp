#include "updater/ui/UpdaterUiText.h"

#include "updater/UpdaterLanguage.h"

CString ToUiText(const std::u16string& text)
{
    return CString(Utf16ToCp1252(text).c_str());
}

std::u16string FromUiText(const CString& text)
{
    return Cp1252ToUtf16(std::string_view(text.GetString(), static_cast<size_t>(text.GetLength())));
}

CString UpdText(int id)
{
    return ToUiText(CUpdaterLanguage::Instance().GetString(id));
}

std::u16string FillFormat(const std::u16string& format, const std::vector<std::u16string>& values)
{
    std::u16string out;
    size_t next = 0;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] == u'%' && i + 1 < format.size()) {
            const char16_t c = format[i + 1];
            if (c == u'%') {
                out += u'%';
                ++i;
                continue;
            }
            if ((c == u's' || c == u'd') && next < values.size()) {
                out += values[next++];
                ++i;
                continue;
            }
        }
        out += format[i];
    }
    return out;
}
