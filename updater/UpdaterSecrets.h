// Passwords of settings.ini in protected form: the file holds only a marker naming a secret
// kept in a file only the user can read, in the updater's private folder.
#pragma once

#include <string>

// The marker that stands for the password in settings.ini; empty when it cannot be stored.
std::u16string ProtectPassword(const std::u16string& password);
// A value in protected form gives its password; any other value is the plain password.
std::u16string RevealPassword(const std::u16string& value);
