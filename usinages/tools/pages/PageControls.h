// What the machining definition pages and their phase dialogs share: their controls reached
// by id, and the picks they start in the view with the dialog out of the way.
#pragma once

#include <initializer_list>

#include "base/wintypes.h"
#include "frame/FrameCommands.h"
#include "geometry/Point_type.h"
#include "geometry/Vector.h"

class CComboBox;
class CMenuButton;
class CMainFrame;
class COneUsinage;
class CPick;
class CString;
class CTool;
class CUsinagesDoc;
class CWnd;

// ---------------------------------------------------------------------------------------------
// Controls by id; a missing control is passed over.

CComboBox* PageCombo(CWnd* page, int id);
// The entries given, in order, in place of the former ones.
void FillCombo(CComboBox* combo, std::initializer_list<CString> entries);
void EnableControl(CWnd* page, int id, bool on);
void ShowControl(CWnd* page, int id, bool on);
void EnableControls(CWnd* page, std::initializer_list<int> ids, bool on);
void ShowControls(CWnd* page, std::initializer_list<int> ids, bool on);
// The icon resource on a push button, its text cleared (the platform draws both).
void SetButtonIcon(CWnd* page, int id, UINT icon);
// The template's button id made a menu button (owner-drawn, with a drop-down part) in its place,
// with the text, hidden. False without the template's button.
bool ReplaceByMenuButton(CWnd* page, int id, CMenuButton& button, const CString& text);

// ---------------------------------------------------------------------------------------------
// Picks started by a page. One definition dialog is open at a time, so each page keeps one
// pick state for the program.

// The start: the main window's document and frame found (false without them), its current
// tool ended, the top-level window holding the page (the page itself when none) hidden and
// returned in hidden.
bool PagePick_Begin(CWnd* page, CWnd*& hidden, CUsinagesDoc*& doc, CMainFrame*& frame);
// The pick tool made current (none: the current one stays), the main window enabled and brought in front, done called when
// the pick ends.
void PagePick_Run(CUsinagesDoc* doc, CMainFrame* frame, CPick* tool, CommandCallback done);
// The point pick of a page: filter and prompt (10000 start point, 10001 end point, 10002 any
// point), with the tool's shape shown at the cursor when a tool is given.
CPick* PagePick_PointTool(CUsinagesDoc* doc, DWORD filter, WORD prompt, CTool* tool);
// At the end of the pick: the hidden window shown again; the document, frame and the ended
// pick tool (null when the current tool is no pick).
CPick* PagePick_Resume(CWnd* hidden, CUsinagesDoc*& doc, CMainFrame*& frame);
// The first picked point with the operation's referential (the document's current one when
// the operation has none); false when nothing was picked.
bool PagePick_Point(CPick* pick, COneUsinage* operation, CUsinagesDoc* doc, CVector& point);
// The pick tool ended, the main window disabled and its routine taken back, the hidden window
// enabled again.
void PagePick_End(CWnd* hidden, CMainFrame* frame, CUsinagesDoc* doc);

// The start and end point markers (kinds 8 and 9) a page shows in the document while it is
// open.
struct CPagePointMarkers {
    CPoint_type start{0, 0, 0, 8};
    CPoint_type end{0, 0, 0, 9};
    bool startPlaced = false, endPlaced = false;

    CPoint_type& Marker(bool first) { return first ? start : end; }
    bool& Placed(bool first) { return first ? startPlaced : endPlaced; }
    // On the contour: the marker at the point, put in the document and drawn; elsewhere: the
    // marker not placed and out of the document.
    void Place(CUsinagesDoc* doc, bool first, bool onContour, const CVector& at);
    void Unplace(CUsinagesDoc* doc, bool first);
    // The placed markers put in the document and drawn; the views repainted when redraw is 1,
    // or -1 and a marker was added.
    void Show(CUsinagesDoc* doc, int redraw);
    // Both markers out of the document; the views repainted when redraw is 1, or -1 and a
    // marker was in it.
    void Hide(CUsinagesDoc* doc, int redraw);
};
