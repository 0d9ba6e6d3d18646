/*
 * Checks message boxes, beeps and the string tables that feed them. The fixture installs handlers
 * that store each request and return the answer a test has set, so a test calls AfxMessageBox or
 * MessageBox and then compares what arrived. Handlers, string tables and the resource module are
 * shared by the whole process, so they are reset after each test. One test takes the recording
 * handler away and reads stderr instead, to see what the default handler prints and answers.
 */
#include <gtest/gtest.h>

#include <vector>

#include "base/msgbox.h"
#include "base/profile.h"
#include "base/strtable.h"

namespace {

// Records every box and answers from a script.
class MessageBoxTest : public ::testing::Test {
protected:
    // Both lambdas capture this, so they must not outlive the fixture; TearDown replaces them
    // before the object goes away.
    void SetUp() override
    {
        AfxSetAppName("Mivo");
        SetMessageBoxHandler([this](const MessageBoxRequest& r) {
            boxes.push_back(r);
            return answer;
        });
        SetBeepHandler([this](UINT type) { beeps.push_back(type); });
    }
    void TearDown() override
    {
        SetMessageBoxHandler(nullptr);
        SetBeepHandler(nullptr);
        ClearStringTable(nullptr);
        AfxSetResourceHandle(nullptr);
    }
    std::vector<MessageBoxRequest> boxes;
    std::vector<UINT> beeps;
    // Read when a box arrives, so a test can change it between two calls.
    int answer = IDOK;
};

TEST_F(MessageBoxTest, HandlerRecordsTheBoxesAndAnswers)
{
    answer = IDNO;
    EXPECT_EQ(AfxMessageBox("Impossible de trouver un contour ferm\xE9...", MB_YESNO | MB_ICONQUESTION), IDNO);
    // The literal is split after \xE9 because a hex escape takes in all hex digits that follow,
    // and the d of "dition" is one.
    const StringTableRow rows[] = {{548, "Valider la fonction en cours d'\xE9" "dition ?"}};
    RegisterStringTable(rows, 1);
    answer = IDCANCEL;
    EXPECT_EQ(AfxMessageBox(548, MB_YESNOCANCEL), IDCANCEL);
    EXPECT_EQ(AfxMessageBox(548, MB_OK, 77), IDCANCEL);
    // With no caption given, MessageBox uses "Erreur", while AfxMessageBox uses the application
    // name.
    EXPECT_EQ(MessageBox(nullptr, "Bad DLL, Routine not found", nullptr, MB_OK), IDCANCEL);
    EXPECT_EQ(MessageBox(nullptr, "texte", "Telvo", MB_OK | MB_ICONERROR), IDCANCEL);

    ASSERT_EQ(boxes.size(), 5u);
    EXPECT_EQ(boxes[0].text, CString("Impossible de trouver un contour ferm\xE9..."));
    EXPECT_EQ(boxes[0].caption, CString("Mivo"));
    EXPECT_EQ(boxes[0].type, MB_YESNO | MB_ICONQUESTION);
    EXPECT_EQ(boxes[0].helpId, 0u);
    EXPECT_EQ(boxes[1].text, CString("Valider la fonction en cours d'\xE9" "dition ?"));
    EXPECT_EQ(boxes[1].helpId, 548u);  // the string id is the help id by default
    EXPECT_EQ(boxes[2].helpId, 77u);
    EXPECT_EQ(boxes[3].caption, CString("Erreur"));
    EXPECT_EQ(boxes[4].caption, CString("Telvo"));
    // MB_ICONERROR and MB_ICONSTOP are two names of one value; the mask strips the button bits
    // before the comparison.
    EXPECT_EQ(boxes[4].type & MB_ICONMASK, MB_ICONSTOP);

    MessageBeep(0);
    MessageBeep(MB_ICONASTERISK);
    EXPECT_EQ(beeps, (std::vector<UINT>{0, MB_ICONINFORMATION}));
}

TEST_F(MessageBoxTest, DefaultHandlerPrintsAndAnswersTheDefaultButton)
{
    SetMessageBoxHandler(nullptr);
    ::testing::internal::CaptureStderr();
    const int r = AfxMessageBox("Fichier ferm\xE9", MB_YESNO | MB_DEFBUTTON2);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(r, IDNO);
    EXPECT_NE(err.find("Fichier ferm\xC3\xA9"), std::string::npos) << err;  // shown in UTF-8
    EXPECT_NE(err.find("Mivo"), std::string::npos) << err;
    EXPECT_TRUE(boxes.empty());

    struct Case {
        UINT type;
        int answer;
    };
    // The default-button flag picks by position among the buttons of the type. MB_YESNOCANCEL with
    // MB_DEFBUTTON3 gives Cancel; MB_YESNO has two buttons, so the same flag falls back to Yes.
    // Icon bits do not change the answer.
    const Case cases[] = {
        {MB_OK, IDOK},
        {MB_OK | MB_DEFBUTTON2, IDOK},  // fewer buttons than asked: the first one
        {MB_OKCANCEL, IDOK},
        {MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL},
        {MB_ABORTRETRYIGNORE | MB_DEFBUTTON3, IDIGNORE},
        {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
        {MB_YESNOCANCEL | MB_ICONWARNING | MB_DEFBUTTON2, IDNO},
        {MB_YESNO | MB_ICONQUESTION, IDYES},
        {MB_YESNO | MB_DEFBUTTON3, IDYES},
        {MB_RETRYCANCEL, IDRETRY},
        {MB_CANCELTRYCONTINUE | MB_DEFBUTTON3, IDCONTINUE},
        {MB_YESNO | MB_DEFBUTTON4, IDYES},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MessageBoxDefaultAnswer(c.type), c.answer) << std::hex << c.type;
}

TEST_F(MessageBoxTest, ReplacingHandlersGivesThePreviousOneBack)
{
    // The value returned is the fixture's recording handler, so boxes stays empty until it is put
    // back.
    MessageBoxHandler previous = SetMessageBoxHandler([](const MessageBoxRequest&) { return IDRETRY; });
    EXPECT_EQ(AfxMessageBox("x", MB_RETRYCANCEL), IDRETRY);
    EXPECT_TRUE(boxes.empty());
    SetMessageBoxHandler(previous);
    EXPECT_EQ(AfxMessageBox("y"), IDOK);
    EXPECT_EQ(boxes.size(), 1u);
}

TEST_F(MessageBoxTest, StringTablesPerModule)
{
    char program[] = "Quillo";
    // A row with a null text is accepted and reads as an empty string.
    const StringTableRow rows[] = {{57344, program}, {111, "Impossible d'ouvrir:"}, {3, nullptr}};
    RegisterStringTable(rows, 3);
    program[0] = 'X';  // the table keeps its own copy
    EXPECT_EQ(LoadString(57344), CString("Quillo"));
    EXPECT_EQ(LoadString(111), CString("Impossible d'ouvrir:"));
    EXPECT_EQ(LoadString(3), CString(""));
    EXPECT_EQ(LoadString(9999), CString(""));
    CString text("old");
    // A failed load also empties the target, so the old text does not survive.
    EXPECT_FALSE(AfxLoadString(9999, text));
    EXPECT_TRUE(text.IsEmpty());
    EXPECT_TRUE(AfxLoadString(111, text));
    EXPECT_EQ(text, CString("Impossible d'ouvrir:"));

    // A later row replaces the earlier one; texts written in UTF-8 are
    // converted to Windows-1252 once.
    const StringTableRow utf8[] = {{111, "Impossible d'ouvrir le fichier \xC3\xA9\xE2\x82\xAC"}};
    RegisterStringTableUtf8(nullptr, utf8, 1);
    // The two bytes C3 A9 become E9, and the three bytes of the euro sign become 80.
    EXPECT_EQ(LoadString(111), CString("Impossible d'ouvrir le fichier \xE9\x80"));

    // A library's own table: read first while it is the resource module,
    // the program's table answering the ids it does not have.
    HMODULE lib = reinterpret_cast<HMODULE>(&text);
    const StringTableRow libRows[] = {{8, "Erreur de lecture"}, {57344, "fleetbank"}};
    // The address of a local variable serves as a handle that differs from null; no library is
    // loaded. Id 57344 stands in both tables, so the answer shows which one was read first.
    RegisterStringTable(lib, libRows, 2);
    EXPECT_EQ(LoadString(8), CString(""));
    AfxSetResourceHandle(lib);
    EXPECT_EQ(LoadString(8), CString("Erreur de lecture"));
    EXPECT_EQ(LoadString(57344), CString("fleetbank"));
    EXPECT_EQ(LoadString(3), CString(""));
    EXPECT_TRUE(AfxLoadString(111, text));
    AfxSetResourceHandle(nullptr);
    EXPECT_EQ(LoadString(57344), CString("Quillo"));

    // Win32 form: cut to the buffer, 0 for an unknown id.
    char buf[5] = {'x', 'x', 'x', 'x', 'x'};
    // Five bytes hold four characters and the terminating 0, and the 0 is not counted in the
    // result.
    EXPECT_EQ(LoadString(lib, 8, buf, sizeof buf), 4);
    EXPECT_STREQ(buf, "Erre");
    // Naming a module searches that table alone: the program has a text for 111, yet the call
    // gives 0 and an empty buffer.
    EXPECT_EQ(LoadString(lib, 111, buf, sizeof buf), 0);
    EXPECT_STREQ(buf, "");
    EXPECT_EQ(LoadString(nullptr, 57344, buf, sizeof buf), 4);
    ClearStringTable(lib);
    EXPECT_EQ(LoadString(lib, 8, buf, sizeof buf), 0);
}

}  // namespace
