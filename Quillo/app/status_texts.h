// The status bar's three panes (prompt, solver state, cursor position) and the information
// text that describes the selection.
#pragma once

#include "Quillo/sketch.h"
#include "Quillo/solve.h"

#include <string>

constexpr int INFO_TEXT_SIZE = 1024;

// Pane 1: the solver's state.
void SetStatusText(const char* text);
// Panes 0 and 2 from the tool's prompt and the cursor; the view is repainted.
void UpdateStatusBar();
void ShowStatusTexts(const char* xText, const char* yText, const char* prompt);
// The information text of the selection, handed to SetInfoPaneText.
void DescribeSelection();
void DescribeConstraint(const SketchConstraint& c, char* buffer);
// Both append to the buffer's text (cut to 1023 characters).
void DescribeEntity(const SketchEntity& e, char* buffer);
void DescribePointPair(char* buffer, double x1, double y1, double x2, double y2, const char* label);

// The information pane's text (the frame shows it in its side pane).
void SetInfoPaneText(const char* text);
const std::string& InfoPaneText();
// The last texts written to the panes (the window shows them; tests read them).
const std::string& StatusPaneText(int pane);

// The window's side of the solver and the model: status text, inconsistent-constraints list,
// wait cursor; installed at start-up.
class CSketcherWindowHost : public SketchSolveHost {
public:
    void SetStatusText(const char* text) override;
    void InconsistentListClear() override;
    void InconsistentListAdd(const char* kindName, uint32_t constraintId) override;
    void SetWaitCursor(bool shown) override;
};
CSketcherWindowHost& SketcherWindowHost();
