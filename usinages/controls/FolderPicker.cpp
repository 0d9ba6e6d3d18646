/*
 * Makes a folder chooser out of the common file-open dialog by covering its name field and OK
 * button with an edit and a button of its own. The hidden originals still do the moving:
 * NavigateTo writes a path into the name field and sends an OK press, and the resulting folder
 * change comes back through OnFolderChange, which updates the public folder and the edit. Typing
 * and Enter in the edit browse, while the button validates the text, may create the folder, and
 * closes the dialog.
 */
#include "controls/FolderPicker.h"

#include "base/filesys.h"
#include "base/pathsplit.h"

#include <cctype>

namespace {

constexpr UINT kLabelId = 1090, kNameEditId = 1152, kNameComboId = 1148, kFolderEditId = 181, kSelectId = 182;
constexpr DWORD kFlags = 0x800806;   // sizing, path must exist, no read-only box, overwrite prompt
const char kCannotCreate[] = "YImpossible de creer ce dossier\nVerfier que vous avez les droits n\xE9"
                             "c\xE9ssaires ou que le media n'est pas en lecture seule.";

bool EndsWithSep(const CString& s) { return !s.IsEmpty() && s[s.GetLength() - 1] == '\\'; }

// GetDriveType gives 0 for an unknown type and 1 for a missing root, both below DRIVE_REMOVABLE.
// The letter C is tested as "C:\".
bool DriveValid(char letter)
{
    const char root[4] = {letter, ':', '\\', 0};
    return GetDriveType(root) >= DRIVE_REMOVABLE;
}

bool IsDriveRoot(const CString& t)
{
    return t.GetLength() == 3 && std::isalpha(static_cast<unsigned char>(t[0])) && t[1] == ':' && t[2] == '\\';
}

bool IsFolder(const CString& path)
{
    const DWORD a = GetFileAttributes(path);
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

// The caller's text is appended as it is, so it must consist of label|pattern pairs and bring its
// own closing "||".
CString BuildFilter(LPCTSTR extra)
{
    CString f = "Affiche Seulement les Dossiers|.|";
    f += extra ? extra : "All Files (*.*)|*.*||";
    return f;
}

} // namespace

// ---- CFolderPickerDialog

CFolderPickerDialog::CFolderPickerDialog(LPCTSTR initial, LPCTSTR extraFilter, CWnd* parent)
    : CFileDialog(TRUE, nullptr, nullptr, kFlags | OFN_EXPLORER | OFN_ENABLEHOOK, BuildFilter(extraFilter), parent),
      folder(initial ? initial : ""), filter(BuildFilter(extraFilter)), m_initial(initial ? initial : "")
{
    m_ofn.strInitialDir = m_initial;
    m_ofn.strTitle = "Selectionner un dossier";
}

// The original controls are hidden, not destroyed, because NavigateTo and PlaceControls still need
// them. If either is missing, the replacements are not created, which is why other methods test
// m_hWnd first.
void CFolderPickerDialog::OnInitDone()
{
    SetDlgItemText(kLabelId, "Dossier:");
    CWnd* name = GetDlgItem(kNameEditId);
    if (!name)
        name = GetDlgItem(kNameComboId);
    CWnd* ok = GetDlgItem(IDOK);
    if (!name || !ok)
        return;
    CRect r;
    name->GetWindowRect(&r);
    ScreenToClient(&r);
    name->ShowWindow(SW_HIDE);
    folderEdit.dialog = this;
    folderEdit.CreateEx(WS_EX_CLIENTEDGE, "EDIT", m_initial, WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, r,
                        this, kFolderEditId);
    folderEdit.SetFont(name->GetFont());
    CRect o;
    ok->GetWindowRect(&o);
    ScreenToClient(&o);
    selectButton.Create("Selectionner", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, o, this, kSelectId);
    selectButton.SetFont(ok->GetFont());
    if (auto* okButton = dynamic_cast<CButton*>(ok))
        okButton->SetButtonStyle(BS_PUSHBUTTON);
    // Both the button style and the dialog's default ID move to the new button, so that the look
    // and the behaviour of the default agree.
    SetDefID(kSelectId);
    ok->ShowWindow(SW_HIDE);
}

void CFolderPickerDialog::PlaceControls(int cx, int cy)
{
    // The base class places the hidden originals first; the replacements then copy their
    // rectangles. A replacement that does not exist yet is skipped.
    CFileDialog::PlaceControls(cx, cy);
    auto over = [this](CWnd& w, UINT id) {
        CWnd* under = GetDlgItem(static_cast<int>(id));
        if (!w.m_hWnd || !under)
            return;
        CRect r;
        under->GetWindowRect(&r);
        ScreenToClient(&r);
        w.MoveWindow(&r);
    };
    over(folderEdit, GetDlgItem(kNameEditId) ? kNameEditId : kNameComboId);
    over(selectButton, IDOK);
}

void CFolderPickerDialog::OnFolderChange()
{
    folder = GetFolderPath();
    // The stored folder ends in a separator: "C:\Temp" becomes "C:\Temp\", while "C:\" is left
    // alone. It is recorded even before the edit exists, and the caret goes to the end so that
    // typing continues with a subfolder name.
    if (!EndsWithSep(folder))
        folder += "\\";
    if (!folderEdit.m_hWnd)
        return;
    folderEdit.SetWindowText(folder);
    folderEdit.SetSel(folder.GetLength(), folder.GetLength());
    folderEdit.SetFocus();
}

void CFolderPickerDialog::NavigateTo(const CString& text)
{
    CWnd* name = GetDlgItem(kNameEditId);
    if (!name)
        name = GetDlgItem(kNameComboId);
    CWnd* ok = GetDlgItem(IDOK);
    if (!name || !ok || !folderEdit.m_hWnd)
        return;
    name->SetWindowText(text);
    // The text and selection are saved because the OK press below is handled before SendMessage
    // returns, and OnFolderChange may replace them meanwhile.
    CString noted;
    folderEdit.GetWindowText(noted);
    int start = 0, end = 0;
    folderEdit.GetSel(start, end);
    // A press and release of Open moves the dialog into the folder.
    SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(ok->m_hWnd));
    // Handling the press may have closed the dialog, so the edit is checked again.
    if (!folderEdit.m_hWnd)
        return;
    CString now;
    folderEdit.GetWindowText(now);
    // The new path is kept if it is just the old text plus a separator, or if the old text was
    // empty or began with a dot. After "C:\Temp" became "C:\Temp\" the caret goes to the end;
    // otherwise the user's text and selection come back.
    if (now.CompareNoCase(noted + "\\") != 0 && !noted.IsEmpty() && noted[0] != '.') {
        folderEdit.SetWindowText(noted);
        folderEdit.SetSel(start, end);
    } else {
        folderEdit.SetSel(now.GetLength(), now.GetLength());
    }
}

void CFolderPickerDialog::Refuse(const CString& message)
{
    MessageBox(message, m_ofn.strTitle, MB_OK);
    folderEdit.SetFocus();
}

// The tests run from special forms to general ones: a bare "\\", drives, empty text or "\",
// existing paths, and last a missing path that might be created. Refusing or declining leaves the
// dialog open.
void CFolderPickerDialog::Select()
{
    CString t;
    folderEdit.GetWindowText(t);
    const int n = t.GetLength();
    auto accept = [this](const CString& to) {
        NavigateTo(to);
        EndDialog(IDOK);
    };
    auto driveCheck = [&]() {
        if (DriveValid(t[0]))
            accept(t);
        else
            Refuse(t + "\nThe drive is invalid.");
    };
    if (n == 2 && t == "\\\\") {
        Refuse(t + "\nThis is not a valid folder.");
        return;
    }
    if (n == 2 && t[1] == ':') {
        driveCheck();
        return;
    }
    if (n == 0 || t == "\\") {
        accept(t);
        return;
    }
    if (n == 3 && t[1] == ':' && t[2] == '\\') {
        driveCheck();
        return;
    }
    // Drive roots were dealt with above, so cutting the separator cannot turn "C:\" into "C:".
    if (EndsWithSep(t))
        t = t.Left(t.GetLength() - 1);
    const DWORD a = GetFileAttributes(t);
    if (a != INVALID_FILE_ATTRIBUTES) {
        if (a & FILE_ATTRIBUTE_DIRECTORY)
            accept(t);
        else
            Refuse(t + "\nCe fichier n'est pas un dossier.");
        return;
    }
    // The path is known not to exist here, so a bad drive is reported before any offer to create
    // the folder.
    if (t.GetLength() > 1 && t[1] == ':' && !DriveValid(t[0])) {
        Refuse(t + "\nThe drive is invalid.");
        return;
    }
    const bool network = t.GetLength() >= 2 && t[0] == '\\' && t[1] == '\\';
    int further = 0;
    // Counts the separators after the leading two. "\\server\share" has one and is refused, since
    // a share cannot be made as a folder; "\\server\share\dir" has two, so creation is offered.
    for (int i = 2; network && i < t.GetLength(); ++i)
        further += t[i] == '\\' ? 1 : 0;
    if (!network || further >= 2) {
        if (MessageBox(t + "\nThis folder does not exist.\n\nDo you want to create it?", m_ofn.strTitle, MB_YESNO) != IDYES)
            return;
        CreateDirectoryTree(t);
        // Success is judged by looking for the folder on disk, not by what the creating call
        // reports.
        if (IsFolder(t + "\\"))
            accept(t);
        else
            MessageBox(kCannotCreate, m_ofn.strTitle, MB_OK);
        return;
    }
    Refuse(t + "\nThis is not a valid folder.");
}

void CFolderPickerDialog::RegisterHandlers(CHandlerTable& t)
{
    CFileDialog::RegisterHandlers(t);
    t.OnCommand(kSelectId, [this]() { Select(); });
}

// ---- CFolderPickerEdit

void CFolderPickerEdit::RegisterHandlers(CHandlerTable& t)
{
    CEdit::RegisterHandlers(t);
    // Without this the dialog would take Tab and Enter for itself. Because the edit now receives
    // Tab, the key handler has to move the focus to the button.
    t.OnMessage(WM_GETDLGCODE, [this](WPARAM, LPARAM) { return Default() | DLGC_WANTALLKEYS; });
    t.OnMessage(WM_KEYDOWN, [this](WPARAM w, LPARAM) {
        if (w == VK_TAB) {
            if (dialog && dialog->selectButton.m_hWnd)
                dialog->selectButton.SetFocus();
            return LRESULT(0);
        }
        if (w == VK_RETURN) {
            OnEnter();
            return LRESULT(0);
        }
        if (w == VK_DELETE || w == VK_BACK) {
            int s = 0, e = 0;
            GetSel(s, e);
            // With nothing selected, the selection is widened by one character: from caret 3,
            // Delete takes 3 to 4 and Backspace 2 to 3. At the matching end of the text it stays
            // empty.
            if (s == e) {
                CString text;
                GetWindowText(text);
                if (w == VK_DELETE && e < text.GetLength())
                    ++e;
                else if (w == VK_BACK && s > 0)
                    --s;
                SetSel(s, e);
            }
            ReplaceSel("");
            // No type-ahead after a deletion, or the completion would put the removed text
            // straight back.
            AfterChange(false);
            return LRESULT(0);
        }
        return Default();
    });
    t.OnMessage(WM_CHAR, [this](WPARAM w, LPARAM) {
        if (w == '\r' || w == '\n') {
            OnEnter();
            return LRESULT(0);
        }
        if (w < 0x20)
            return Default();
        const char s[2] = {static_cast<char>(w), 0};
        ReplaceSel(s);
        AfterChange(true);
        return LRESULT(0);
    });
}

// Browses as soon as the text names a complete place: "\", a valid drive root, or an existing
// folder ending in a separator. Other text is left alone or, after a typed character, may be
// completed.
void CFolderPickerEdit::AfterChange(bool typeAhead)
{
    if (!dialog)
        return;
    CString t;
    GetWindowText(t);
    const int n = t.GetLength();
    // This may be the start of a network name, so it has to be caught before the general test for
    // a trailing separator.
    if (t == "\\\\")
        return;
    if (t == "\\") {
        dialog->NavigateTo(t);
        return;
    }
    if (IsDriveRoot(t)) {
        if (DriveValid(t[0]))
            dialog->NavigateTo(t);
        return;
    }
    if (EndsWithSep(t)) {
        if (IsFolder(t))
            dialog->NavigateTo(t);
        return;
    }
    int s = 0, e = 0;
    GetSel(s, e);
    // Completion is limited to a caret at the very end, so editing in the middle of a path adds
    // nothing.
    if (!typeAhead || e != n)
        return;
    // Type-ahead: one folder matching the text so far completes it.
    CFileFind find;
    BOOL more = find.FindFile(t + "*");
    int count = 0;
    CString name;
    while (more) {
        // FindNextFile loads the current match and tells whether another follows, so the last
        // match is still examined after it returns FALSE.
        more = find.FindNextFile();
        if (find.IsDirectory() && !find.IsDots()) {
            ++count;
            name = find.GetFileName();
        }
    }
    // With several matching folders there is no telling which is meant, so nothing is added.
    // Matching files do not count.
    if (count != 1)
        return;
    int cut = t.ReverseFind('\\');
    if (cut < 0)
        cut = t.ReverseFind('/');
    if (cut < 0)
        cut = t.ReverseFind(':');
    // The number of characters typed of the last path part. For "C:\Pro", n is 6 and cut is 2,
    // giving 3; without any separator cut is -1 and the whole text counts.
    const int typed = n - (cut + 1);
    bool hasBlank = false, hasLower = false;
    for (int i = 0; i < name.GetLength(); ++i) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        hasBlank = hasBlank || c == ' ';
        hasLower = hasLower || std::islower(c);
    }
    // A name without blanks or lower-case letters is shown capitalised, so "PROGS" becomes
    // "Progs".
    if (!name.IsEmpty() && !hasBlank && !hasLower) {
        CString rest = name.Mid(1);
        rest.MakeLower();
        name = name.Left(1) + rest;
    }
    // If the last typed character differs from the name at that place, the name takes the typed
    // one's case: "C:\PRO" is completed to "C:\PROGS".
    if (typed > 0 && typed <= name.GetLength() && t[n - 1] != name[typed - 1]) {
        if (std::isupper(static_cast<unsigned char>(t[n - 1])))
            name.MakeUpper();
        else
            name.MakeLower();
    }
    const CString completed = t + name.Mid(typed);
    SetWindowText(completed);
    // The added part is left selected, so the next character typed replaces it. "C:\Pro" becomes
    // "C:\Progs" with 6 to 8 selected.
    SetSel(n, completed.GetLength());
}

void CFolderPickerEdit::OnEnter()
{
    if (!dialog)
        return;
    CString t;
    GetWindowText(t);
    // The separator is kept where it is part of the meaning: "\", "\\" and a drive root.
    if (!(t == "\\" || t == "\\\\" || IsDriveRoot(t)) && EndsWithSep(t))
        t = t.Left(t.GetLength() - 1);
    const bool server = t.GetLength() > 2 && t[0] == '\\' && t[1] == '\\' && t.Find('\\', 2) < 0;
    const bool drive = t.GetLength() == 2 && std::isalpha(static_cast<unsigned char>(t[0])) && t[1] == ':';
    // A bare server name, a drive or empty text goes straight to the dialog, without the existence
    // test and the offer to create a folder.
    if (t.IsEmpty() || t == "\\" || server || drive || IsDriveRoot(t)) {
        dialog->NavigateTo(t);
        return;
    }
    // Creation is offered unless the path names an invalid drive; that case falls through to
    // NavigateTo. Empty text has returned above, so t[0] exists.
    if (GetFileAttributes(t) == INVALID_FILE_ATTRIBUTES &&
        (t.GetLength() == 1 || !PathHasDrive(t) || DriveValid(t[0]))) {
        if (MessageBox(t + "\nCe dossier n'existe pas.\n\nSouhaitez vous le creer ?", dialog->m_ofn.strTitle, MB_YESNO) != IDYES)
            return;
        CreateDirectoryTree(t);
        if (!IsFolder(t + "\\")) {
            MessageBox(kCannotCreate, dialog->m_ofn.strTitle, MB_OK);
            return;
        }
    }
    dialog->NavigateTo(t);
    if (!m_hWnd)
        return;
    CString now;
    GetWindowText(now);
    // The text is left ending in a separator, so the next characters typed name a subfolder.
    if (!EndsWithSep(now)) {
        now += "\\";
        SetWindowText(now);
    }
    SetSel(now.GetLength(), now.GetLength());
    SetFocus();
}
