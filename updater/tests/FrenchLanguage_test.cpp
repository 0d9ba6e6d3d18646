// The French language file that the updater ships: every key translated with the English
// text's conversions, so that none falls back to English, and it lies beside the program.
#include <gtest/gtest.h>

#include "LanguageTables.h"
#include "UpdaterLanguage.h"
#include "ui/ModeFullSheet.h"
#include "ui/UiTexts.h"

#include "TestUtil.h"

#include <string>

TEST(FrenchLanguageFile, EveryKeyIsTranslatedAndShippedBesideTheProgram)
{
    const std::string source = std::string(MIVO_SOURCE_DIR) + "/updater/lng/french.xml";
    const std::string program = MIVO_UPDATER_PROGRAM;
    const std::string shipped = program.substr(0, program.rfind('/')) + "/lng/french.xml";
    EXPECT_EQ(updater_test::ReadBytes(shipped), updater_test::ReadBytes(source));

    CUpdaterLanguage& language = CUpdaterLanguage::Instance();
    ASSERT_TRUE(language.Load(shipped, u"french", false));
    EXPECT_EQ(language.GetLanguageName(), u"Fran\u00e7ais");
    std::string untranslated;
    for (int i = 0; i < kLanguageKeyCount; ++i) {
        const int id = kLanguageKeys[i].id;
        const std::u16string text = language.GetText(id);
        // Taken: the same conversions as the English text (else the English one is shown).
        if (text.empty() || language.GetString(id) != text)
            untranslated += std::string(kLanguageKeys[i].key) + " ";
    }
    EXPECT_EQ(untranslated, "");
    EXPECT_EQ(language.GetString(IDS_GENERAL_NEXT), u"Suivant");
    EXPECT_NE(language.GetString(IDS_FULL_WELCOME_EXPLANATION).find(u"version.\n\nCliquez"), std::u16string::npos);
    // The check page's sentence from the French text.
    EXPECT_EQ(NewVersionSentence(language.GetString(IDS_STATUS_NEWVERSION), u"3.1.100915"),
              u"Nouvelle version disponible : 3.1 du 15/09/10");
    language.Reset();
}
