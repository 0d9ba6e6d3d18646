// The commands that the configuration windows of the plug-ins keeping their own .dpp file
// share: the file dialogs of a configuration file and of the editor program, and a sub-dialog
// run once the window's fields are read back.
#pragma once

#include "base/CString.h"
#include "base/wintypes.h"
#include "ui/Wnd.h"

#include "PpsOutput.h"

#include <functional>

class CDialog;
class CDialogTemplate;

// The .dpp file to read (open) or to write (with the overwrite question), chosen in the file
// dialog that proposes "My_machine_def"; empty when the dialog is cancelled.
CString Pps_ChooseConfigFile(CWnd* owner, bool open);

// The editor program chosen in the file dialog of "*.exe" files with the dialog flags given;
// empty when the dialog is cancelled.
CString Pps_ChooseEditor(CWnd* owner, unsigned long flags);

// Reads the window's fields back and, when they hold, shows the sub-dialog over it.
void Pps_RunSubDialog(CWnd& owner, CDialog& dialog);

// The control numbers of a configuration window's own commands.
struct PpsConfigCommandIds {
    UINT chooseEditor;
    UINT load;
    UINT save;
};

// The commands of a configuration window kept in a .dpp file: the file read (then afterLoad,
// when given) or written through the file dialog once the window's fields are read back, the
// editor program chosen (the dialog's flags: editorFlags), F1 the help page (helpPage's path).
// Window: a CDialog with the settings' LoadFile, SaveFile and editor.
template <class Window>
void Pps_RegisterConfigCommands(Window& w, CHandlerTable& table, PpsConfigCommandIds ids, unsigned long editorFlags,
                                std::function<CString()> helpPage, std::function<void()> afterLoad = nullptr)
{
    table.OnCommand(ids.chooseEditor, [&w, editorFlags]() {
        const CString path = Pps_ChooseEditor(&w, editorFlags);
        if (path.IsEmpty())
            return;
        w.UpdateData(TRUE);
        w.editor = path;
        w.UpdateData(FALSE);
    });
    table.OnCommand(ids.load, [&w, afterLoad]() {
        const CString path = Pps_ChooseConfigFile(&w, true);
        if (path.IsEmpty() || !w.UpdateData(TRUE))
            return;
        w.LoadFile(path);
        w.UpdateData(FALSE);
        if (afterLoad)
            afterLoad();
    });
    table.OnCommand(ids.save, [&w]() {
        const CString path = Pps_ChooseConfigFile(&w, false);
        if (path.IsEmpty() || !w.UpdateData(TRUE))
            return;
        w.SaveFile(path);
    });
    table.OnMessage(WM_HELP, [&w, helpPage](WPARAM, LPARAM) {
        Pps_OpenHelpPage(w.m_hWnd, helpPage(), true);
        return LRESULT(TRUE);
    });
}

// The rows of a window of word formats (the number formats): each row's controls of the word,
// the format, the forced decimal point and the preview, count rows.
struct PpsFormatRows {
    const int* words;
    const int* formats;
    const int* checks;
    const int* previews;
    int count;
};

// The window "Formats Nombres": a row each (its label, the word, the format, the forced decimal
// point's box, the preview previewWidth wide), OK and Cancel under them.
void Pps_BuildFormatRows(CDialogTemplate& t, const PpsFormatRows& rows, const std::function<CString(int)>& label,
                         int previewWidth);
// Whether every preview shows a sample; after "Mauvais format" not.
bool Pps_FormatPreviewsHold(CWnd& window, const PpsFormatRows& rows);
// recompute at each keystroke in a word or a format and at each click of a forced point's box.
void Pps_OnFormatEdits(CHandlerTable& table, const PpsFormatRows& rows, const std::function<void()>& recompute);
