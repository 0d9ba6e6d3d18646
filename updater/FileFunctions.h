// The updater's file helpers.
#pragma once

#include <string>

// Replaces "%ftpusername%", "%ftppassword%", "%httpusername%", "%httppassword%" in one pass
// each: an inserted value is not searched again for its own variable.
std::u16string ExpandCredentials(const std::u16string& text, const std::u16string& ftpUser,
                                 const std::u16string& ftpPassword, const std::u16string& httpUser,
                                 const std::u16string& httpPassword);
