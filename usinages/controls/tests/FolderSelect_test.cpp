// The folder chooser: how it is set up, and the check of a chosen path.
#include "controls/FolderSelectDialog.h"

#include "base/msgbox.h"
#include "ui/UiTest.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

class FolderSelectTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the final name over the six X characters, so the pattern must be a
        // writable array and not a pointer to a literal.
        char pattern[] = "/tmp/folderselect_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        UiTestReset();
        // Each text shown is kept for the checks. Replies come from the queue in order; once it is
        // empty the box gets the default answer for its type, so a case without a question queues
        // nothing.
        SetMessageBoxHandler([this](const MessageBoxRequest& r) {
            texts.push_back(r.text.GetString());
            if (answers.empty())
                return MessageBoxDefaultAnswer(r.type);
            const int a = answers.front();
            answers.pop_front();
            return a;
        });
    }
    void TearDown() override
    {
        // The handler captures this fixture, so it is taken away before the fixture is destroyed.
        SetMessageBoxHandler(nullptr);
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
    std::string root;
    std::vector<std::string> texts;
    std::deque<int> answers;
};

TEST_F(FolderSelectTest, ChecksTheChosenPath)
{
    std::ofstream(root + "/file.txt") << "x";
    std::filesystem::create_directories(root + "/dir");
    // The rows run in order on one directory tree: the refusal of new/deeper must leave it
    // missing, or the next row would not be asked again. The last literal is split after \xE9
    // because the c that follows is a hex digit and would join the escape.
    const struct {
        std::string path;
        int answer;  // 0: no question expected
        bool accepted;
        const char* message;
    } cases[] = {
        {"", 0, true, nullptr},
        {"\\", 0, true, nullptr},
        {"\\\\", 0, false, "\nThis is not a valid folder."},
        {"1:\\x", 0, false, "\nThe drive is invalid."},
        {root + "/file.txt", 0, false, "\nCe fichier n'est pas un dossier."},
        {root + "/dir", 0, true, nullptr},
        {root + "/new/deeper", IDNO, false, "\nThis folder does not exist.\n\nDo you want to create it?"},
        {root + "/new/deeper", IDYES, true, "\nThis folder does not exist.\n\nDo you want to create it?"},
        {root + "/file.txt/below", IDYES, false,
         "Impossible de creer ce dossier\nVerfier que vous avez les droits n\xE9" "c\xE9ssaires ou que le media n'est pas en "
         "lecture seule."},
    };
    for (const auto& c : cases) {
        texts.clear();
        if (c.answer)
            answers.push_back(c.answer);
        EXPECT_EQ(CFolderSelectDialog::ValidateFolder(c.path.c_str()), c.accepted) << c.path;
        if (c.message) {
            ASSERT_FALSE(texts.empty()) << c.path;
            // Only the last text is compared, since a row may show a question first and then an
            // error.
            EXPECT_EQ(texts.back(), c.message) << c.path;
        } else {
            EXPECT_TRUE(texts.empty()) << c.path;
        }
    }
    EXPECT_TRUE(std::filesystem::is_directory(root + "/new/deeper"));
}

TEST_F(FolderSelectTest, DialogSetUpAndResult)
{
    CFolderSelectDialog dlg((root + "/").c_str(), nullptr, nullptr);
    // A file first: refused, the choice comes back; then a folder.
    std::ofstream(root + "/plain") << "x";
    // Both answers are queued before DoModal, which returns only after the second one. The refused
    // file accounts for the first of the two dialogs counted below.
    UiTestPushFileDialogAnswer((root + "/plain").c_str());
    UiTestPushFileDialogAnswer(root.c_str());
    ASSERT_EQ(dlg.DoModal(), IDOK);
    // The folder was answered without a final slash and comes back with one.
    EXPECT_EQ(std::string(dlg.GetSelectedFolder()), root + "/");
    ASSERT_EQ(UiTestFileDialogs().size(), 2u);
    EXPECT_STREQ(UiTestFileDialogs()[0].filter, "Affiche Seulement les Dossiers|.|All Files (*.*)|*.*||");
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0], "\nCe fichier n'est pas un dossier.");

    // A filter of the caller's own replaces the All Files part, while the folder entry stays in
    // front.
    CFolderSelectDialog filtered(nullptr, "Fichiers (*.nc)|*.nc||", nullptr);
    UiTestPushFileDialogAnswer("", FALSE);
    EXPECT_EQ(filtered.DoModal(), IDCANCEL);
    EXPECT_STREQ(UiTestFileDialogs().back().filter, "Affiche Seulement les Dossiers|.|Fichiers (*.nc)|*.nc||");
}

} // namespace
