// The updater's texts for its windows: the language's string by id, in the toolkit's
// 8-bit text, and the "%s" / "%d" fields of a format filled in order.
#pragma once

#include "base/CString.h"
#include "base/widetext.h"

#include <string>
#include <vector>

CString UpdText(int id);
CString ToUiText(const std::u16string& text);
std::u16string FromUiText(const CString& text);
// Each "%s" or "%d" in turn takes the next value; "%%" is one "%"; a field without a value
// stays as it is.
std::u16string FillFormat(const std::u16string& format, const std::vector<std::u16string>& values);

