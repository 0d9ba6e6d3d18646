// Test support: answers for the next modal dialogs and message boxes, user actions on
// controls, screenshots. Once a test has called UiTestReset, a modal dialog that is left
// without a queued step ends with -1 and a message box without a queued answer takes its
// default button, so a test never waits for a person.
#pragma once

#include "ui/Dialog.h"
#include "ui/GdiObjects.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

// Test mode on, queues and records emptied.
void UiTestReset();

// The next modal dialog runs these steps in turn, inside its modal loop, each after the
// messages waiting before it. A step that opens another modal dialog answers it with the
// next steps of the same queue.
void UiTestPushDialogStep(std::function<void(CDialog&)> step);
// The next message box is answered with this button (IDOK, IDYES...).
void UiTestPushMessageBoxAnswer(int answer);
// Texts (Windows-1252) of the message boxes shown since the last reset.
const std::vector<CString>& UiTestMessageBoxTexts();
// Their captions, in the same order.
const std::vector<CString>& UiTestMessageBoxCaptions();
// Captions of the modal dialogs that had no step left.
const std::vector<CString>& UiTestUnansweredDialogs();
int UiTestBeepCount();
// The common file dialogs shown since the last reset, as they were set up; the folder browser
// (SHBrowseForFolder) among them as not open, with its title, starting folder and flags, and
// answered from the same queue.
struct UiTestFileDialogRecord {
    BOOL open;
    CString filter;
    CString fileName;
    CString initialDir;
    DWORD flags;
    CString title;
    CString defExt;
};
const std::vector<UiTestFileDialogRecord>& UiTestFileDialogs();
// The colours the colour dialogs shown since the last reset started on.
const std::vector<COLORREF>& UiTestColorDialogStarts();
// Choices for the next pop-up menus (command id, 0 for none) and common dialogs.
void UiTestPushMenuAnswer(UINT commandId);
void UiTestPushFileDialogAnswer(const CString& path, BOOL ok = TRUE);
void UiTestPushColorDialogAnswer(COLORREF color, BOOL ok = TRUE);
void UiTestPushFontDialogAnswer(const CString& face, int pointSizeTenths, BOOL bold, BOOL italic, BOOL ok = TRUE);

// User actions, through the toolkit's own events.
// Clicks a button of the window as the mouse would.
BOOL UiTestClickButton(CWnd* parent, int id);
// Gives the control the focus, selects its text and types 'text' key by key.
BOOL UiTestTypeText(CWnd* parent, int id, LPCTSTR text);
// Gives the focus to the control (the one that had it gets WM_KILLFOCUS).
BOOL UiTestFocus(CWnd* parent, int id);
// Drags a trackbar's thumb to 'pos' and releases it.
BOOL UiTestDragSlider(CWnd* parent, int id, int pos);
// Clicks an arrow of an up-down control.
BOOL UiTestClickSpin(CWnd* parent, int id, BOOL up);
BOOL UiTestClickSpinArrow(CWnd* spin, BOOL up);
// Presses and releases a mouse button (WM_LBUTTONDOWN, WM_MBUTTONDOWN or WM_RBUTTONDOWN)
// at a client point of the window, delivered to the widget under the point.
BOOL UiTestMouseClick(CWnd* wnd, UINT downMessage, CPoint client);
// A border of a top-level window dragged until the window would have this rectangle (screen
// coordinates; edge WMSZ_*): the window hears WM_SIZING and takes the rectangle it answers.
BOOL UiTestDragBorder(CWnd* wnd, UINT edge, const RECT& rect);
// Presses a key (virtual key code) in the focused widget of the window.
BOOL UiTestPressKey(CWnd* wnd, UINT virtualKey);

// Mouse input as the pointer gives it: WM_MOUSEMOVE, WM_LBUTTONDOWN / UP / DBLCLK and the
// right and middle forms at a client point of the window, with the key flags (MK_CONTROL,
// MK_SHIFT and the buttons held). While a window has the mouse capture, it gets the input
// (at the same screen point), as the system's capture does.
BOOL UiTestMouse(CWnd* wnd, UINT message, CPoint client, UINT keyFlags = 0);
// The pointer leaves the window.
BOOL UiTestMouseLeave(CWnd* wnd);
// A key pressed (and released) in the focused widget of the window's top-level window (the
// window itself when the focus is elsewhere); modifiers MK_CONTROL, MK_SHIFT and UITEST_ALT.
inline constexpr UINT UITEST_ALT = 0x20;
BOOL UiTestKey(CWnd* wnd, UINT virtualKey, UINT modifiers = 0, BOOL release = TRUE);
// Types the characters in the focused widget, as UiTestKey does.
BOOL UiTestChars(CWnd* wnd, LPCTSTR text, UINT modifiers = 0);
// Chooses an entry of a combo box's open list as the user does (the list closes, then the
// choice is announced).
BOOL UiTestChooseComboItem(CWnd* combo, int index);
// The time GetMessageTime answers for the next input messages (0: the toolkit's stamps again).
void UiTestSetMessageTime(LONG time);
// The screen size that GetSystemMetrics answers (0, 0: the real screen's again).
void UiTestSetScreenSize(int width, int height);
// The application loses (FALSE) or regains the activation.
void UiTestActivateApp(BOOL active);
// The window as it draws itself, into a 32-bit bitmap of its size.
BOOL UiTestGrabWindow(CWnd* wnd, CBitmap& bitmap);
// The visible top-level windows (pop-ups and tooltips over the others), each at its screen
// place, into a PNG of the screen rectangle.
BOOL UiTestSaveScreenImage(const RECT& screenRect, const char* pngPath);
// The next TrackPopupMenu (in test mode) also draws its menu window, with the item at
// hotIndex selected, into a PNG (none: no file) and into the bitmap when one is given.
void UiTestSetMenuSnapshot(const char* pngPath, int hotIndex, CBitmap* into = nullptr);

// Files dropped on the window as the desktop drops them (the toolkit's drag-enter and drop
// events); TRUE when the window took the drop.
BOOL UiTestDropFiles(CWnd* wnd, const std::vector<CString>& paths);
// Data of another program (MIME type and bytes per format) dragged over the window and
// dropped: whether the drag's move showed the copy effect and whether the window took the
// drop (a drop is only made when the move showed an effect).
struct UiTestDragResult {
    BOOL copyShown = FALSE;
    BOOL dropped = FALSE;
};
UiTestDragResult UiTestDragData(CWnd* wnd, const std::vector<std::pair<CString, std::string>>& formats);

// A file dialog that holds the toolkit's browser (OFN_ENABLEHOOK with OFN_ENABLETEMPLATE),
// driven through the browser's own widgets: a click (or a double click) on an entry of the
// folder shown, once the folder is read; the parent-folder button; a name typed into the
// name field; a file type chosen. UiTestClickButton with IDOK or IDCANCEL presses the
// browser's Open or Cancel.
BOOL UiTestFileDialogClickEntry(CWnd* dialog, LPCTSTR name, BOOL doubleClick = FALSE);
BOOL UiTestFileDialogParentFolder(CWnd* dialog);
BOOL UiTestFileDialogTypeName(CWnd* dialog, LPCTSTR text);
BOOL UiTestFileDialogChooseType(CWnd* dialog, int index);
// The entries of the folder shown, as listed (folders and the files of the chosen type).
std::vector<CString> UiTestFileDialogEntries(CWnd* dialog);
// A text of the browser: "open" and "cancel" (its buttons), "folder" (the folder shown), or
// a widget by its toolkit name ("lookInLabel", "lookInCombo", "fileNameLabel",
// "fileTypeLabel", "fileTypeCombo", "fileNameEdit"; the tooltip of "toParentButton").
CString UiTestFileDialogText(CWnd* dialog, LPCTSTR part);

// The tooltip text the window shows now (empty: none).
CString UiTestToolTipText(CWnd* wnd);

// A toolbar's buttons as a user meets them: each button's command, the pixels of its picture in
// the bar's image strip, and the tooltip the bar shows while the mouse rests on it. Separators
// and controls in a button's place are left out.
struct UiTestToolBarButton {
    UINT id = 0;
    std::vector<COLORREF> picture;
    CString tip;
};
class CToolBar;
std::vector<UiTestToolBarButton> UiTestToolBarButtons(CToolBar& bar);
// "command:x,y " for each button of a shown bar: its centre on the screen (a program's state
// file, for window tests that point at buttons); nothing for a bar not shown.
std::string UiTestToolBarButtonCentres(CToolBar* bar);

// Processes the waiting messages.
void UiTestProcessEvents();
// Writes the window as shown into a PNG file; FALSE when it cannot.
BOOL UiTestSaveWindowImage(CWnd* wnd, const char* pngPath);
// Where a test writes a picture of the documentation: the repository's folder (docsImages)
// with MIVO_DOC_IMAGES=1, else a scratch folder of the user's, so that a test run leaves the
// tree as it found it. The folder is made.
std::string UiTestDocImagePath(const std::string& docsImages, const char* name);
// The caret position and selection of an edit control (in the control's own characters).
BOOL UiTestEditCaret(CWnd* parent, int id, int& caret);
BOOL UiTestHasFocus(CWnd* parent, int id);
// The text of a dialog's control (empty when the dialog has no such control) and whether the
// control is there and enabled.
CString UiTestControlText(CWnd* parent, int id);
BOOL UiTestControlEnabled(CWnd* parent, int id);
