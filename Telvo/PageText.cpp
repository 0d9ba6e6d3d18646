#include "PageText.h"

#include <langinfo.h>
#include <string>
#include <vector>

CString Telvo_FormatPageText(const CString& stored, time_t when, const CString& name, unsigned page)
{
    struct tm local {};
    if (!localtime_r(&when, &local))
        return CString();
    // The markers are kept out of strftime's way, then the fields are put in.
    std::string format(stored.GetString(), static_cast<size_t>(stored.GetLength()));
    const std::string pageMark = "\x01", nameMark = "\x02";
    const size_t p = format.find("&p");
    if (p != std::string::npos)
        format.replace(p, 2, pageMark);
    const size_t f = format.find("&f");
    if (f != std::string::npos)
        format.replace(f, 2, nameMark);
    std::string out;
    if (!format.empty()) {
        // A result without a length limit; an empty result of a text that is not empty is
        // told from a buffer too small by a trailing character.
        format += " ";
        std::vector<char> buf(format.size() * 4 + 256);
        for (;;) {
            const size_t n = std::strftime(buf.data(), buf.size(), format.c_str(), &local);
            if (n > 0) {
                out.assign(buf.data(), n - 1);
                break;
            }
            if (buf.size() > (1u << 22))
                return CString();
            buf.resize(buf.size() * 2);
        }
    }
    // The locale's month and day names in the windows' code page.
    const char* codeset = nl_langinfo(CODESET);
    if (codeset && std::string(codeset) == "UTF-8")
        out = Utf8ToCp1252(out);
    const size_t pm = out.find(pageMark);
    if (pm != std::string::npos)
        out.replace(pm, 1, std::to_string(page));
    const size_t nm = out.find(nameMark);
    if (nm != std::string::npos)
        out.replace(nm, 1, std::string(name.GetString(), static_cast<size_t>(name.GetLength())));
    return CString(out.c_str(), static_cast<int>(out.size()));
}
