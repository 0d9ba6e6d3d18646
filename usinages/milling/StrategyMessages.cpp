#include "milling/StrategyMessages.h"

#include "base/CString.h"
#include "base/msgbox.h"
#include "base/strtable.h"

void Strategy_Show_Message(UINT id, const char* utf8)
{
    CString text;
    if (!AfxLoadString(id, text)) {
        const StringTableRow row = {id, utf8};
        RegisterStringTableUtf8(nullptr, &row, 1);
        AfxLoadString(id, text);
    }
    AfxMessageBox(text.GetString(), MB_OK);
}

void Strategy_Show_Text(const CString& text)
{
    AfxMessageBox(text.GetString(), MB_OK);
}
