// The plug-in's run tests: a machining document post-processed by the host's run through the
// real Druvane.so, the part-name dialog answered by the test hooks and the CL file chosen in
// the save dialog's hook, in a data folder of their own.
#pragma once

#include "PpsPluginRunTest.h"

#include "DruvaneDialog.h"

#include <string>
#include <vector>

class DruvaneRunTest : public PpsPluginRunTest {
protected:
    void SetUp() override { SetUpPlugin("druvane_run", "Druvane.dll"); }

    std::string ClPath() const { return data + "/NC_Programs/part1.apt"; }

    // The answer of the next part-name dialog: the name typed, the box ticked or not, OK or
    // Cancel.
    void AnswerDialog(const std::string& partno, bool comments, bool ok = true)
    {
        UiTestPushDialogStep([partno, comments, ok](CDialog& d) {
            if (!partno.empty()) {
                ASSERT_TRUE(UiTestTypeText(&d, CInfosPP_dialog::IDC_PARTNO, partno.c_str()));
            }
            if (comments) {
                ASSERT_TRUE(UiTestClickButton(&d, CInfosPP_dialog::IDC_COMMENTS));
            }
            ASSERT_TRUE(UiTestClickButton(&d, ok ? IDOK : IDCANCEL));
        });
    }

    // Runs with the dialog answered into the CL file; its lines (CR LF cut), empty when the run
    // wrote none.
    std::vector<std::string> RunLines(const std::string& partno = "P1", bool comments = false)
    {
        RunIntoCl(partno, comments);
        return CrLfLines(Read(ClPath()));
    }
    // The same run, the program's hand-off to Telvo waited for; the CL file's text.
    std::string RunCl(const std::string& partno = "P1", bool comments = true)
    {
        RunIntoCl(partno, comments);
        WaitForLog(telvoLog);
        return Read(ClPath());
    }
    void RunIntoCl(const std::string& partno, bool comments)
    {
        AnswerDialog(partno, comments);
        std::error_code ec;
        std::filesystem::remove(ClPath(), ec);
        std::filesystem::remove(telvoLog, ec);
        RunTo(ClPath());
    }
    // The lines after the head ("$$*", "PPRINT / " path, "PARTNO /", "UNITS / MM") and before
    // "FINI ".
    static std::vector<std::string> Body(const std::vector<std::string>& lines)
    {
        int units = IndexOf(lines, "UNITS / MM");
        if (units < 0)
            units = IndexOf(lines, "UNITS / INCHES");
        std::vector<std::string> out(lines.begin() + (units < 0 ? 0 : units + 1), lines.end());
        if (!out.empty() && out.back() == "FINI ")
            out.pop_back();
        return out;
    }
};
