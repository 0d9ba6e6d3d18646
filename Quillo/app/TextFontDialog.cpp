/*
 * Carries a text, a spacing and a font path through a modal window and back. ChooseTextAndFont
 * copies the caller's fields into the dialog, OnInitDialog creates the controls and fills them and
 * the font table, and OnOK puts the choices back into the members. The flag accepted, set only
 * when a font row is selected, decides whether the caller's buffers are touched.
 */
#include "Quillo/app/TextFontDialog.h"

#include "Quillo/app/SketchDC.h"
#include "Quillo/ttf.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

CTextFontDlg::CTextFontDlg() : CDialog(0, nullptr) {}

void CTextFontDlg::BuildTemplate(CDialogTemplate& t)
{
    t.Caption("Choose Text and Font").Font("Tahoma", 8);
    t.PlacedByCode();
}

BOOL CTextFontDlg::OnInitDialog()
{
    const DWORD child = WS_CHILD | WS_VISIBLE;
    m_textLabel.Create("Text:", child | SS_RIGHT, CRect(5, 8, 60, 29), this, 0xffff);
    m_text.CreateEx(WS_EX_CLIENTEDGE, "EDIT", "", child | WS_TABSTOP | ES_AUTOHSCROLL, CRect(65, 8, 250, 29), this,
                    IDC_TEXT);
    m_spacingLabel.Create("Spacing:", child | SS_RIGHT, CRect(5, 38, 60, 59), this, 0xffff);
    m_spacing.CreateEx(WS_EX_CLIENTEDGE, "EDIT", "", child | WS_TABSTOP | ES_AUTOHSCROLL, CRect(65, 38, 135, 59), this,
                       IDC_SPACING);
    m_fontLabel.Create("Font:", child | SS_RIGHT, CRect(5, 68, 60, 89), this, 0xffff);
    m_fonts.CreateEx(WS_EX_CLIENTEDGE, "LISTBOX", "",
                     child | WS_TABSTOP | LBS_SORT | LBS_NOTIFY | WS_VSCROLL, CRect(65, 68, 250, 168), this, IDC_FONTS);
    m_ok.Create("OK", child | WS_TABSTOP | BS_DEFPUSHBUTTON, CRect(266, 7, 336, 30), this, IDOK);
    m_cancel.Create("Cancel", child | WS_TABSTOP | BS_PUSHBUTTON, CRect(266, 37, 336, 60), this, IDCANCEL);
    CDialog::OnInitDialog();
    FitClientArea();
    for (CWnd* w : std::initializer_list<CWnd*>{&m_textLabel, &m_text, &m_spacingLabel, &m_spacing, &m_fontLabel,
                                                &m_fonts, &m_ok, &m_cancel})
        SetSketchFont(w);
    // The font table, filled again on every opening.
    fonts.clear();
    if (fontFolder.empty())
        fontFolder = SketchFontFolder(SketchSystemFolder());
    // name is zeroed for each file, so if nothing is written into it the entry gets an empty name,
    // not the previous file's.
    for (const std::string& path : SketchFontFiles(fontFolder, 1000)) {
        char name[1024] = {};
        TtfFontName(path.c_str(), name);
        m_fonts.AddString(name);
        // The list box sorts its rows while fonts keeps the search order, so a row number must not
        // index fonts; the name links the two.
        fonts.emplace_back(path, name);
    }
    m_text.SetWindowText(text.c_str());
    m_text.SetSel(0, -1);
    char number[32];
    // Shown as a whole number, cut towards zero: 2.9 gives 2 and -2.9 gives -2.
    std::snprintf(number, sizeof number, "%d", static_cast<int>(std::trunc(spacing)));
    m_spacing.SetWindowText(number);
    for (const auto& [path, name] : fonts)
        if (path == fontFile) {
            // A path missing from the table leaves no row selected here.
            const int row = m_fonts.FindStringExact(-1, name.c_str());
            if (row >= 0)
                m_fonts.SetCurSel(row);
            break;
        }
    m_text.SetFocus();
    // FALSE tells the dialog manager that the focus has already been set.
    return FALSE;
}

void CTextFontDlg::FitClientArea()
{
    // The client area 350 x 180 at (100, 100): the window is sized by what its frame takes.
    CRect client;
    GetClientRect(&client);
    for (int i = 0; i < 3 && (client.Width() != 350 || client.Height() != 180); ++i) {
        CRect window;
        GetWindowRect(&window);
        // Window minus client is what the frame takes: a window 366 wide with a client of 360
        // becomes 356 wide. The loop stops after three tries if the size is never reached.
        MoveWindow(100, 100, window.Width() + 350 - client.Width(), window.Height() + 180 - client.Height());
        GetClientRect(&client);
    }
}

void CTextFontDlg::RegisterHandlers(CHandlerTable& table)
{
    CDialog::RegisterHandlers(table);
    // Shown by the modal run after the initialisation: the size is fitted again then.
    table.OnMessage(WM_SHOWWINDOW, [this](WPARAM shown, LPARAM) -> LRESULT {
        if (shown)
            FitClientArea();
        return 0;
    });
}

void CTextFontDlg::OnOK()
{
    // Without a chosen font nothing is written back, not even the text.
    const int row = m_fonts.GetCurSel();
    if (row >= 0) {
        CString name;
        m_fonts.GetText(row, name);
        for (const auto& [path, n] : fonts)
            if (n == name.GetString()) {
                // When two files share a font name, the first in the table wins.
                fontFile = path;
                break;
            }
        CString t, sp;
        m_text.GetWindowText(t);
        m_spacing.GetWindowText(sp);
        text = std::string(t.GetString()).substr(0, 1023);
        // Empty or non-numeric input gives 0.
        spacing = std::atoi(sp.GetString());
        accepted = true;
    }
    CDialog::OnOK();
}

void CTextFontDlg::OnCancel()
{
    accepted = false;
    CDialog::OnCancel();
}

bool ChooseTextAndFont(char* text, char* fontFile, double* textSpacing)
{
    CTextFontDlg dlg;
    dlg.text = text;
    dlg.fontFile = fontFile;
    dlg.spacing = *textSpacing;
    dlg.DoModal();
    // OK without a font also closes the window, so accepted is tested instead of the result of
    // DoModal.
    if (!dlg.accepted)
        return false;
    std::snprintf(text, 1024, "%s", dlg.text.c_str());
    std::snprintf(fontFile, 1024, "%s", dlg.fontFile.c_str());
    *textSpacing = dlg.spacing;
    return true;
}
