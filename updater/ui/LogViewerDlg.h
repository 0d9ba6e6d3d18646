// The log viewer ("-log"): the updater's log of the current application, read-only, in a
// fixed-pitch font, in a resizable window.
#pragma once

#include "ui/Controls.h"
#include "ui/Dialog.h"
#include "ui/GdiObjects.h"
#include "updater/ui/SmallControls.h"

#include <string>

class CLogViewerDlg : public CDialog
{
public:
    enum { IDD = 166 };
    enum : UINT { IDC_LOG = 1087, IDC_OK = 1020, IDI_LOGVIEWER = 167 };
    static constexpr int kMinWidth = 400, kMinHeight = 250;
    explicit CLogViewerDlg(CWnd* parent = nullptr);
    ~CLogViewerDlg() override;
    CLogViewerDlg(const CLogViewerDlg&) = delete;
    CLogViewerDlg& operator=(const CLogViewerDlg&) = delete;

    // Registers the built-in icon 167 (a written page) once.
    static void RegisterResources();

    // The log file of the application: "<log folder>Updater log for <app>.txt".
    static std::string LogFilePath();
    // The log's text: UTF-16LE (after its mark), up to the first NUL, read while the updater
    // may still write it; the no-log text with the application name when it cannot be read.
    static std::u16string ReadLogText(const std::string& path);

    void BuildTemplate(CDialogTemplate& t) override;
    BOOL OnInitDialog() override;
    // Lays the controls out for a client area of cx x cy pixels.
    void OnSize(UINT type, int cx, int cy);
    // The smallest tracking size of the window.
    static SIZE OnGetMinMaxInfo() { return SIZE{kMinWidth, kMinHeight}; }

protected:
    void RegisterHandlers(CHandlerTable& table) override;

private:
    CFont m_font;
    CEditLicense m_log;
    HICON m_icon = nullptr;
};
