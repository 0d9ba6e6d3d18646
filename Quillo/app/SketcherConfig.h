// The sketcher's three settings (the folder of sketches and the view's two background
// colours), their file Quillo.cfg and the settings dialog "Configuration des parametres de
// démarrage" (template 422) that edits them in a property list.
#pragma once

#include "base/CString.h"
#include "ui/Dialog.h"

#include <memory>

class CPropertyList;

// The configuration file and the data folder: Quillo.cfg beside the program when it exists
// (the profile's DirData then unread), else the data folder of DirData, else the fallbacks;
// the file then "<data folder>/conf/<configName>.cfg".
void FindConfigAndDataFolder(const char* product, const char* configName, CString& configPath, CString& dataFolder);

class CSketcherConfig : public CDialog {
public:
    enum { IDD = 422, IDC_LIST = 1460 };
    CSketcherConfig();
    ~CSketcherConfig() override;

    CString m_strConfigPath;
    CString m_strKeyName[9];
    CString data_folder;
    COLORREF bkg_color_1 = RGB(0, 0, 64);
    COLORREF bkg_color_2 = RGB(0, 64, 128);

    // The path found and the settings read from it (defaults for what the file lacks).
    void ReadConfigFile();
    // The rows of the open dialog into the file (written whole or not at all).
    BOOL WriteConfigFile();
    // The file's text for the values (key lines with the values encoded).
    CString ConfigText(const CString values[3]) const;

    void BuildTemplate(CDialogTemplate& t) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void RegisterHandlers(CHandlerTable& table) override;
    void OnSize(int cx, int cy);
    CPropertyList* GetPropertyList() const;

    // The program's settings (the application's object; none in tests that install none).
    static CSketcherConfig*& Current();

private:
    struct Window;
    std::unique_ptr<Window> m_window;
    void DeleteRows();
};
