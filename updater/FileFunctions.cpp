#include "FileFunctions.h"

namespace {

std::u16string ReplaceOnce(const std::u16string& text, const std::u16string& var, const std::u16string& value)
{
    std::u16string out;
    size_t from = 0;
    for (;;) {
        const size_t at = text.find(var, from);
        if (at == std::u16string::npos)
            break;
        out += text.substr(from, at - from);
        out += value;
        from = at + var.size();
    }
    out += text.substr(from);
    return out;
}

}  // namespace

std::u16string ExpandCredentials(const std::u16string& text, const std::u16string& ftpUser,
                                 const std::u16string& ftpPassword, const std::u16string& httpUser,
                                 const std::u16string& httpPassword)
{
    std::u16string t = ReplaceOnce(text, u"%ftpusername%", ftpUser);
    t = ReplaceOnce(t, u"%ftppassword%", ftpPassword);
    t = ReplaceOnce(t, u"%httpusername%", httpUser);
    return ReplaceOnce(t, u"%httppassword%", httpPassword);
}
