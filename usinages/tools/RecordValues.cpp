/*
 * Both readers parse the raw and the prepared line, then choose text by text: a raw text that
 * begins with the mark is decoded, and anything else comes from the prepared side.
 */
#include "tools/RecordValues.h"

#include <cstring>
#include <vector>

#include "expressions/RecordReaders.h"
#include "expressions/RecordText.h"

namespace {

constexpr char kMark = '\x1B';

bool IsMarked(const CString& text)
{
    // The emptiness test comes first, so the first character of an empty text is never looked at.
    return !text.IsEmpty() && text[0] == kMark;
}

} // namespace

int Read_Record_Texts(const char* rawLine, const char* preparedLine, CString* texts, int capacity)
{
    if (!texts || capacity <= 0)
        return 0;
    std::vector<CString> raw(static_cast<size_t>(capacity));
    std::vector<CString> prepared(static_cast<size_t>(capacity));
    const int rawCount = Read_Quoted_List(rawLine, raw.data(), capacity);
    const int preparedCount = Read_Quoted_List(preparedLine, prepared.data(), capacity);
    bool anyMarked = false;
    for (int i = 0; i < rawCount; ++i)
        anyMarked = anyMarked || IsMarked(raw[static_cast<size_t>(i)]);
    // A line with a marked text comes from the current writers, which put no "#" comment
    // inside their quoted values: the raw line gives every value.
    const int count = anyMarked ? rawCount : preparedCount;
    for (int i = 0; i < count; ++i) {
        const CString& r = raw[static_cast<size_t>(i)];
        // Unmarked texts are taken at the same index of the prepared list, so both lists must keep
        // the same order. Entries of texts from count on stay untouched.
        texts[i] = (i < rawCount && IsMarked(r)) ? Record_DecodeText(r) : prepared[static_cast<size_t>(i)];
    }
    return count;
}

CString Read_Record_Value_Text(const char* rawLine, const char* preparedValue)
{
    CString text;
    Read_Quoted(preparedValue, text);
    // Without a raw line there is no marked form to look for.
    if (!rawLine)
        return text;
    const char* eq = std::strchr(rawLine, '=');
    if (!eq)
        return text;
    CString raw;
    Read_Quoted(eq + 1, raw);
    return IsMarked(raw) ? Record_DecodeText(raw) : text;
}
