/*
 * Provides the file choosers and the building blocks of the number format window. The three format
 * functions work on the same PpsFormatRows: one lays out the controls, one ties the inputs to a
 * recompute callback, and one judges the formats by the preview texts alone. The previews must
 * therefore be up to date when Pps_FormatPreviewsHold is called.
 */
#include "PpsConfigDialog.h"

#include "base/msgbox.h"
#include "ui/CommonDialogs.h"
#include "ui/Dialog.h"

namespace {

const char kDppFilter[] = "Fichiers Dpp (*.DPP)|*.dpp|Tous les fichiers (*.*)|*.*||";

} // namespace

CString Pps_ChooseConfigFile(CWnd* owner, bool open)
{
    CFileDialog dlg(open ? TRUE : FALSE, "dpp", "My_machine_def",
                    OFN_HIDEREADONLY | (open ? OFN_FILEMUSTEXIST : OFN_OVERWRITEPROMPT), kDppFilter, owner);
    if (dlg.DoModal() != IDOK)
        return CString();
    return dlg.GetPathName();
}

CString Pps_ChooseEditor(CWnd* owner, unsigned long flags)
{
    CFileDialog dlg(TRUE, nullptr, "*.exe", flags, "Fichiers executable (*.EXE)|*.exe||", owner);
    if (dlg.DoModal() != IDOK)
        return CString();
    return dlg.GetPathName();
}

void Pps_RunSubDialog(CWnd& owner, CDialog& dialog)
{
    if (!owner.UpdateData(TRUE))
        return;
    // The owner is set just before the dialog runs, so callers may construct the dialog without a
    // parent.
    dialog.m_pParentWnd = &owner;
    dialog.DoModal();
}

void Pps_BuildFormatRows(CDialogTemplate& t, const PpsFormatRows& rows, const std::function<CString(int)>& label,
                         int previewWidth)
{
    t.Caption("Formats Nombres");
    for (int i = 0; i < rows.count; ++i) {
        // The label stays in a local because Static is handed only a pointer to its characters.
        const CString text = label(i);
        t.Row().Static(0xFFFF, text.GetString(), 20).Edit(rows.words[i], 60).Edit(rows.formats[i], 60)
            .Check(rows.checks[i], "").Static(rows.previews[i], "", previewWidth);
    }
    t.Row().Stretch().DefButton(IDOK, "OK", 80).Button(IDCANCEL, "Cancel", BS_PUSHBUTTON | WS_TABSTOP, 80);
}

bool Pps_FormatPreviewsHold(CWnd& window, const PpsFormatRows& rows)
{
    for (int i = 0; i < rows.count; ++i) {
        CString preview;
        window.GetDlgItemText(rows.previews[i], preview);
        // Pps_FormatSample returns its "#########" without the word in front, so the first
        // character is enough to tell. The check stops at the first bad row, and the message
        // appears once.
        if (preview.IsEmpty() || preview[0] == '#') {
            AfxMessageBox("Mauvais format", MB_OK | MB_ICONEXCLAMATION);
            return false;
        }
    }
    return true;
}

void Pps_OnFormatEdits(CHandlerTable& table, const PpsFormatRows& rows, const std::function<void()>& recompute)
{
    for (int i = 0; i < rows.count; ++i) {
        // The callback is not told which row changed, so one call has to serve any row. The
        // preview controls are not watched here.
        table.OnControl(EN_CHANGE, rows.words[i], recompute);
        table.OnControl(EN_CHANGE, rows.formats[i], recompute);
        table.OnCommand(rows.checks[i], recompute);
    }
}
