/*
 * Forwards to the shared text helpers; FillFormat keeps fields that have no value, so a missing
 * one stays visible as "%s".
 */
#include "updater/ui/UpdaterUiText.h"

#include "updater/ui/UiTexts.h"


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
