// Passwords of settings.ini in protected form: the file holds only a marker naming a secret.
// The secret is kept in the user's Secret Service (libsecret); where no Secret Service answers,
// in a file only the user can read, in the updater's private folder.
#pragma once

#include <string>

// The marker that stands for the password in settings.ini; empty when it cannot be stored.
std::u16string ProtectPassword(const std::u16string& password);
// A value in protected form gives its password (empty when its secret is gone); any other value
// is the plain password.
std::u16string RevealPassword(const std::u16string& value);
// The id a marker names; empty for a value that is no marker.
std::u16string SecretIdOfMarker(const std::u16string& value);
