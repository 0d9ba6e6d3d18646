// The updater's message dialogs: the confirmation (Yes, No), the error (OK, More with its
// details folding out), the information and the warning (OK). One look for all: a picture
// band across the top with the bold heading on it, a black line under the band, the text
// fitted to its lines, 13 pixels between the text and the buttons and below them.
#pragma once

#include "ui/Dialog.h"
#include "ui/GdiObjects.h"
#include "updater/ui/SmallControls.h"

#include <string>

// The height of a text wrapped at words to a width, measured in the window's font: the one
// measure of the updater's fitted dialogs.
int FitTextHeight(CWnd* wnd, const CString& text, int width);
// Gives the window that client size (its frame added). A window not shown yet has no frame
// to measure: its caller fits it again once it is shown.
void FitClientSize(CWnd* wnd, int width, int height);

// A static filled with one colour: the line under the band, the line over the details.
class CSolidLine : public CStatic
{
public:
    explicit CSolidLine(COLORREF colour) : m_colour(colour) {}
    void RegisterHandlers(CHandlerTable& table) override;

private:
    COLORREF m_colour;
};

// The band pictures, bitmap resources of the program drawn in code. The close-application
// dialog's band (171) carries no sign: the application's icon lies on it.
enum : UINT { IDB_BAND_CONFIRMATION = 155, IDB_BAND_ERROR = 156, IDB_BAND_INFORMATION = 157, IDB_BAND_WARNING = 158,
              IDB_BAND_AUTHENTICATION = 168, IDB_BAND_CLOSEAPPLICATION = 171 };
// Registers the band picture of that id at the size of the band that shows it, unless a
// picture of that number is registered already.
void RegisterBandPicture(UINT id, int width, int height);
// The dialog's band control shows that picture through `band`, registered at the control's size.
void ShowBandPicture(CWnd& dialog, UINT controlId, UINT bitmapId, CTransparentBitmap& band);
// The heading over the band: the control drawn through `heading` in the bold 20-pixel font
// (made in `font` once).
void ShowBandHeading(CWnd& dialog, UINT controlId, CTransparentStatic& heading, CFont& font);

class CUpdaterMessageDlg : public CDialog
{
public:
    std::u16string m_caption, m_heading, m_text, m_details;
    std::u16string m_button1, m_button2;   // empty second button: none

    void BuildTemplate(CDialogTemplate& t) override;
    BOOL OnInitDialog() override;
    void RegisterHandlers(CHandlerTable& table) override;

protected:
    // The text fitted to its lines, the buttons under it and, when unfolded, the details
    // under them; the dialog's bottom 13 pixels under the last of them.
    void ArrangeControls();
    virtual void OnButton2() {}
    // The picture of the band and the template's height in dialog units.
    virtual UINT BandBitmap() const { return IDB_BAND_INFORMATION; }
    virtual int TemplateHeight() const { return 121; }
    bool m_detailsShown = false;
    CFont m_headingFont;
    CTransparentBitmap m_band;
    CTransparentStatic m_headingStatic;
    CSolidLine m_bandLine{RGB(0, 0, 0)}, m_detailsLine{RGB(160, 160, 160)};

private:
    // The window sized so that its client area is the arranged height.
    void FitClientHeight();
    static constexpr UINT kRefitMessage = WM_APP + 0x5A1;
    int m_clientWidth = 0, m_clientHeight = 0, m_refits = 0;
};

// Yes and No: DoModal gives IDYES only for Yes; Escape and the close button give IDNO.
class CConfirmationDlg : public CUpdaterMessageDlg
{
public:
    INT_PTR DoModal() override;
    void RegisterHandlers(CHandlerTable& table) override;

protected:
    UINT BandBitmap() const override { return IDB_BAND_CONFIRMATION; }
};

// The caption, heading, text and buttons of a controller's yes/no question (delete or register a
// file, close the application); false for another kind. closeByUser: the update has the user
// close the application, which has its own explanation.
bool SetQuestionTexts(CConfirmationDlg& dlg, long kind, const std::u16string& value, bool closeByUser);

// OK and "More >>": the details fold out below the text and back.
class CErrorDlg : public CUpdaterMessageDlg
{
public:
    BOOL OnInitDialog() override;
    void OnMore();
    bool AreDetailsShown() const { return m_detailsShown; }

protected:
    void OnButton2() override { OnMore(); }
    UINT BandBitmap() const override { return IDB_BAND_ERROR; }
    int TemplateHeight() const override { return 169; }
};

// OK only; Escape closes it as OK does.
class CWarningDlg : public CUpdaterMessageDlg
{
public:
    INT_PTR DoModal() override;

protected:
    UINT BandBitmap() const override { return IDB_BAND_WARNING; }
};

// OK only: the information (the restart notice). OK gives IDOK; Escape and the close button
// give IDCANCEL.
class CInformationDlg : public CUpdaterMessageDlg
{
public:
    CInformationDlg() = default;
    CInformationDlg(std::u16string caption, std::u16string heading, std::u16string explanation, std::u16string ok);
    void RegisterHandlers(CHandlerTable& table) override;
};

enum : UINT { IDC_MSG_BAND = 1057, IDC_MSG_HEADING = 1009, IDC_MSG_BANDLINE = 1056, IDC_MSG_TEXT = 1001,
              IDC_MSG_DETAILSLINE = 1060, IDC_MSG_DETAILS = 1059, IDC_MSG_BUTTON1 = 1, IDC_MSG_BUTTON2 = 1058 };
