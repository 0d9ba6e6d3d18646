// Message boxes and beeps through replaceable handlers: the UI layer installs
// the handler that shows a real box, tests install one that records and
// answers. Until then a box is printed on stderr and answered with its
// default button, and a beep rings the terminal bell when stderr is one.
#pragma once

#include <functional>

#include "base/CString.h"
#include "base/wintypes.h"

struct HWND__;
typedef HWND__* HWND;

// Buttons (type & MB_TYPEMASK).
#define MB_OK 0x00000000u
#define MB_OKCANCEL 0x00000001u
#define MB_ABORTRETRYIGNORE 0x00000002u
#define MB_YESNOCANCEL 0x00000003u
#define MB_YESNO 0x00000004u
#define MB_RETRYCANCEL 0x00000005u
#define MB_CANCELTRYCONTINUE 0x00000006u
#define MB_TYPEMASK 0x0000000Fu
// Icons (type & MB_ICONMASK); also the sounds of MessageBeep.
#define MB_ICONHAND 0x00000010u
#define MB_ICONQUESTION 0x00000020u
#define MB_ICONEXCLAMATION 0x00000030u
#define MB_ICONASTERISK 0x00000040u
#define MB_ICONERROR MB_ICONHAND
#define MB_ICONSTOP MB_ICONHAND
#define MB_ICONWARNING MB_ICONEXCLAMATION
#define MB_ICONINFORMATION MB_ICONASTERISK
#define MB_ICONMASK 0x000000F0u
// Default button (type & MB_DEFMASK).
#define MB_DEFBUTTON1 0x00000000u
#define MB_DEFBUTTON2 0x00000100u
#define MB_DEFBUTTON3 0x00000200u
#define MB_DEFBUTTON4 0x00000300u
#define MB_DEFMASK 0x00000F00u
// Modality and placement: passed to the handler, no effect here.
#define MB_APPLMODAL 0x00000000u
#define MB_SYSTEMMODAL 0x00001000u
#define MB_TASKMODAL 0x00002000u
#define MB_SETFOREGROUND 0x00010000u
#define MB_TOPMOST 0x00040000u

// Answers.
#define IDOK 1
#define IDCANCEL 2
#define IDABORT 3
#define IDRETRY 4
#define IDIGNORE 5
#define IDYES 6
#define IDNO 7
#define IDTRYAGAIN 10
#define IDCONTINUE 11

struct MessageBoxRequest {
    HWND owner = nullptr;
    CString text;     // Windows-1252
    CString caption;  // Windows-1252
    UINT type = MB_OK;
    UINT helpId = 0;
};

// Returns the answer (IDOK..IDCONTINUE).
using MessageBoxHandler = std::function<int(const MessageBoxRequest&)>;
// Receives the MessageBeep type (0, MB_ICON..., 0xFFFFFFFF).
using BeepHandler = std::function<void(UINT)>;

// An empty handler puts the default one back; the previous handler is returned.
MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler);
BeepHandler SetBeepHandler(BeepHandler handler);

// The answer of the default button of a box of this type: the button chosen by
// MB_DEFBUTTONn, the first one when the box has fewer buttons than n.
int MessageBoxDefaultAnswer(UINT type);

// Caption: the application name (AfxGetAppName).
int AfxMessageBox(LPCTSTR text, UINT type = MB_OK, UINT helpId = 0);
// The text is string idPrompt of the string table; the help id defaults to it.
int AfxMessageBox(UINT idPrompt, UINT type = MB_OK, UINT helpId = static_cast<UINT>(-1));
// A null caption gives "Erreur".
int MessageBox(HWND owner, LPCTSTR text, LPCTSTR caption, UINT type);
BOOL MessageBeep(UINT type);
