// The key-and-value parameter lines and the colour texts.
#include <string>

#include "FuzzTarget.h"
#include "base/CString.h"
#include "expressions/FormulaValue.h"
#include "expressions/ParamLine.h"

MIVO_FUZZ_TARGET(param_line)
{
    if (size > 8192)
        return 0;
    const std::string text(reinterpret_cast<const char*>(data), size);
    size_t start = 0;
    // One line at a time, as the block readers offer them.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string raw = text.substr(start, end - start);
        CString line, value;
        // c_str() makes the splitter see the line only up to its first zero byte.
        if (Split_Param_Line(raw.c_str(), line, value)) {
            CFormulaValue f;
            CString s;
            double d = 0;
            int i = 0;
            BYTE b = 0;
            // Each reader gets the same pair whatever its key, so one line tries them all.
            Read_Param_Formula("FORMULA", line, value, f);
            Read_Param_String(line, "STRING", value, s);
            Read_Param_Double("DOUBLE", line, value, d);
            Read_Param_Int(line, "INT", value, i);
            Read_Param_Byte("BYTE", line, value, b);
            const COLORREF c = RgbString2Color(value);
            Color2RgbString(c, s);
        }
        // Steps over the newline. On the last line end is text.size(), so start becomes size + 1
        // and the loop stops; "a\n" therefore offers "a" and then an empty line.
        start = end + 1;
    }
    return 0;
}
