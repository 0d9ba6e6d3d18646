// The readers of a record line's values, its quoted texts and the marked texts inside them.
#include <string>

#include "FuzzTarget.h"
#include "base/CString.h"
#include "expressions/RecordReaders.h"
#include "expressions/RecordText.h"
#include "tools/RecordValues.h"

MIVO_FUZZ_TARGET(record_values)
{
    if (size > 8192)
        return 0;
    // The first line is a wildcard pattern, the rest a record line.
    const std::string text(reinterpret_cast<const char*>(data), size);
    const size_t nl = text.find('\n');
    const std::string pattern = nl == std::string::npos ? std::string() : text.substr(0, nl);
    const std::string line = nl == std::string::npos ? text : text.substr(nl + 1);
    double d[10];
    int n[10];
    CString q[10];
    Read_Doubles(line.c_str(), d);
    Read_Ints(line.c_str(), n);
    double first = 0;
    int firstInt = 0;
    Read_Double(line.c_str(), first);
    Read_Int(line.c_str(), firstInt);
    const int texts = Read_Quoted_List(line.c_str(), q);
    CString one;
    Read_Quoted(line.c_str(), one);
    for (int i = 0; i < texts; ++i)
        Record_EncodeText(Record_DecodeText(q[i]));
    Match_Wildcard(pattern.c_str(), line.c_str());
    CString prepared[10];
    Read_Record_Texts(line.c_str(), line.c_str(), prepared, 10);
    Read_Record_Value_Text(line.c_str(), one);
    return 0;
}
