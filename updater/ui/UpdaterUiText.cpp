#include "updater/ui/UpdaterUiText.h"

#include "updater/ui/UiTexts.h"

#include "ui/PaintDC.h"
#include "ui/Wnd.h"

CString ToUiText(const std::u16string& text)
{
    return ToWin(text);
}

std::u16string FromUiText(const CString& text)
{
    return FromWin(text);
}

CString UpdText(int id)
{
    return ToWin(UiString(id));
}

std::u16string FillFormat(const std::u16string& format, const std::vector<std::u16string>& values)
{
    return FillFields(format, values.data(), values.size(), true);
}

void SetWrappedText(CWnd* parent, int id, const CString& text)
{
    CWnd* control = parent ? parent->GetDlgItem(id) : nullptr;
    if (!control)
        return;
    CRect r;
    control->GetClientRect(&r);
    const int width = r.Width();
    CClientDC dc(control);
    CFont* old = dc.SelectObject(control->GetFont());
    const std::string in(text.GetString(), static_cast<size_t>(text.GetLength()));
    std::string out, line;
    auto fits = [&](const std::string& s) { return width <= 0 || dc.GetTextExtent(s.c_str(), static_cast<int>(s.size())).cx <= width; };
    size_t i = 0;
    while (i <= in.size()) {
        const size_t end = in.find('\n', i);
        const std::string paragraph = in.substr(i, end == std::string::npos ? std::string::npos : end - i);
        line.clear();
        size_t w = 0;
        while (w < paragraph.size()) {
            size_t next = paragraph.find(' ', w);
            const std::string word = paragraph.substr(w, next == std::string::npos ? std::string::npos : next - w);
            const std::string tried = line.empty() ? word : line + " " + word;
            if (!line.empty() && !fits(tried)) {
                out += line + "\n";
                line = word;
            } else {
                line = tried;
            }
            w = next == std::string::npos ? paragraph.size() : next + 1;
        }
        out += line;
        if (end == std::string::npos)
            break;
        out += "\n";
        i = end + 1;
    }
    dc.SelectObject(old);
    control->SetWindowText(CString(out.c_str()));
}
