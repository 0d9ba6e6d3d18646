#include "expressions/ParamLine.h"

#include <cstring>
#include <string>

#include "expressions/FormulaValue.h"
#include "expressions/NumberText.h"

namespace {

bool BeginsWith(const CString& line, const char* key)
{
    if (!key)
        return false;
    const size_t n = std::strlen(key);
    return line.str().size() >= n && line.str().compare(0, n, key) == 0;
}

} // namespace

int Split_Param_Line(const char* rawLine, CString& prepared, CString& value)
{
    prepared = rawLine ? rawLine : "";
    if (prepared.GetLength() > 0 && prepared[0] == '!')
        return 0;
    const int hash = prepared.Find('#');
    if (hash >= 0)
        prepared = prepared.Left(hash);
    prepared.Replace(',', '.');
    prepared.Trim();
    const int eq = prepared.Find('=');
    if (eq >= 0) {
        value = prepared.Mid(eq + 1);
        value.Trim();
    } else {
        value.Empty();
    }
    return 1;
}

bool Read_Param_Formula(const char* key, const CString& line, const CString& value, CFormulaValue& out)
{
    if (!BeginsWith(line, key))
        return false;
    out.SetText(value);
    return true;
}

bool Read_Param_Formula(const CString& line, const char* key, const CString& value, CFormulaValue& out)
{
    return Read_Param_Formula(key, line, value, out);
}

bool Read_Param_String(const char* key, const CString& line, const CString& value, CString& out)
{
    if (!BeginsWith(line, key))
        return false;
    out = value;
    return true;
}

bool Read_Param_String(const CString& line, const char* key, const CString& value, CString& out)
{
    return Read_Param_String(key, line, value, out);
}

bool Read_Param_Double(const char* key, const CString& line, const CString& value, double& out)
{
    if (!BeginsWith(line, key))
        return false;
    out = CAtof(value);
    return true;
}

bool Read_Param_Double(const CString& line, const char* key, const CString& value, double& out)
{
    return Read_Param_Double(key, line, value, out);
}

bool Read_Param_Int(const char* key, const CString& line, const CString& value, int& out)
{
    if (!BeginsWith(line, key))
        return false;
    out = CAtoi(value);
    return true;
}

bool Read_Param_Int(const CString& line, const char* key, const CString& value, int& out)
{
    return Read_Param_Int(key, line, value, out);
}

bool Read_Param_Byte(const char* key, const CString& line, const CString& value, BYTE& out)
{
    if (!BeginsWith(line, key))
        return false;
    out = static_cast<BYTE>(static_cast<unsigned>(CAtoi(value)) & 0xFFu);
    return true;
}

bool Read_Param_Byte(const CString& line, const char* key, const CString& value, BYTE& out)
{
    return Read_Param_Byte(key, line, value, out);
}

void Color2RgbString(COLORREF color, CString& text)
{
    text.Format("RGB(%d,%d,%d)", GetRValue(color), GetGValue(color), GetBValue(color));
}

COLORREF RgbString2Color(const char* text)
{
    const std::string t = text ? text : "";
    if (t.size() <= 4)
        return RGB(0, 0, 0);
    // Red from the fifth character up to the first comma found from the
    // fourth one on, green up to the next comma, blue up to the next ")".
    const size_t c1 = t.find(',', 3);
    const size_t redEnd = c1 == std::string::npos ? t.size() : c1;
    const std::string red = t.substr(4, redEnd > 4 ? redEnd - 4 : 0);
    std::string green, blue;
    if (c1 != std::string::npos) {
        const size_t c2 = t.find(',', c1 + 1);
        green = t.substr(c1 + 1, c2 == std::string::npos ? std::string::npos : c2 - c1 - 1);
        if (c2 != std::string::npos) {
            const size_t close = t.find(')', c2 + 1);
            blue = t.substr(c2 + 1, close == std::string::npos ? std::string::npos : close - c2 - 1);
        }
    }
    auto byte = [](const std::string& s) { return static_cast<BYTE>(static_cast<unsigned>(CAtoi(s.c_str())) & 0xFFu); };
    return RGB(byte(red), byte(green), byte(blue));
}
