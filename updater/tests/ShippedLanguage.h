// The pictures of the documentation show the program as it runs, in its settings' language:
// the shipped language file is loaded while a test takes them, the built-in texts come back
// after.
#pragma once

#include "updater/UpdaterLanguage.h"

#include <string>

namespace updater_test {

class ShippedLanguage
{
public:
    explicit ShippedLanguage(const std::string& name = "french")
    {
        loaded = CUpdaterLanguage::Instance().Load(std::string(MIVO_UPDATER_TEST_DIR) + "/../lng/" + name + ".xml",
                                                   std::u16string(), false);
    }
    ~ShippedLanguage() { CUpdaterLanguage::Instance().Reset(); }
    ShippedLanguage(const ShippedLanguage&) = delete;
    ShippedLanguage& operator=(const ShippedLanguage&) = delete;
    bool loaded = false;
};

}  // namespace updater_test
