// Mivo's start-up configuration: where the data folder and its sub-folders
// are, which machine database and machine to use, the graphic view's
// background colours, the graphic library, the drawing units and whether
// updates are checked at start. Kept in "<data folder>\conf\<application>.cfg":
//   <Mivo_Configuration_file V="1.0">
//   <system_files_folder="..."/>   one line per key, in key order
//   </Mivo_Configuration_file>
#pragma once

#include <memory>

#include "base/CString.h"
#include "base/wintypes.h"
#include "ui/Dialog.h"

class CWnd;

// The record and, in the same class, its dialog (resource 422, "Configuration des parametres
// de démarrage"): the property list 1460 with one row per key, the file's path in the static
// text 1773, OK and "Annuler".
class CConfig : public CDialog {
public:
    enum { IDD = 422, IDC_PROPERTIES = 1460, IDC_FILE_PATH = 1773 };
    // Keys, in the order of the file's lines and of the dialog's rows.
    enum {
        CFGKEY_SYSTEM_FILES_FOLDER,
        CFGKEY_USI_FOLDER,
        CFGKEY_CYCLES_FOLDER,
        CFGKEY_POSITIONS_FOLDER,
        CFGKEY_MACHINE_DATABASE_NAME,
        CFGKEY_ACTIVE_MACHINE_NUMBER,
        CFGKEY_BKG_COLOR_1,
        CFGKEY_BKG_COLOR_2,
        CFGKEY_GRAPHIC_LIBRARY,
        CFGKEY_DRAWING_UNITS,
        CFGKEY_CHECK_FOR_UPDATES,
        CFGKEY_COUNT
    };
    enum { GRAPHIC_GDI = 0, GRAPHIC_OPENGL = 1, GRAPHIC_DIRECTX = 2 };
    enum { UNITS_MM = 0, UNITS_INCH = 1 };

    explicit CConfig(CWnd* parent = nullptr);
    virtual ~CConfig();

    // Locates and reads the file, fills the record, creates the temporary
    // folder and records the data folder in the registry (DirData). When
    // graphicLibrary is given and the file has a graphic_library line, it
    // receives the library code.
    void ReadConfigFile(BYTE* graphicLibrary = nullptr);
    // Writes the file from the dialog's rows (only while they exist): into a temporary file
    // beside it, renamed over the old file once every write and the close succeeded, so a
    // failed write leaves the old file whole. FALSE when nothing was replaced.
    BOOL WriteConfigFile();

    // "%9.4f" for inches, else "%9.3f": on the drawing units, then on the tool units.
    CString GetCoordFormat() const;
    CString GetCoordFormat2() const;

    // The value texts of the dialog's rows, in key order, as the dialog shows
    // them when it opens (the stored texts of the folders, not the resolved paths).
    void FillRows();
    // The dialog's OK applied to the rows: the record takes the rows' texts
    // (folders without a trailing separator, colours, codes), the warning
    // string 76 is shown when the graphic library changed, the file is
    // written, the running library code is put back and the rows are deleted.
    // A file that could not be written is reported and the rows stay: false.
    bool StoreRows();
    // The dialog's rows are deleted (also on cancel).
    void DeleteRows();
    bool HasRows() const { return m_bRows; }
    CString m_strRowValue[CFGKEY_COUNT];

    // The application whose configuration this is (its title, "Mivo"); empty:
    // the framework's application name.
    CString m_strAppName;

    CString m_strConfigFile;
    CString m_strDataFolder;       // system_files_folder
    CString m_strUsiFolder;        // documents
    CString m_strCyclesFolder;     // cycle libraries (.cyc)
    CString m_strPositionsFolder;  // hole positions (.pts)
    CString m_strMachineDatabase;  // the .mch file
    CString m_strTempFolder;       // data folder + "\temp"; not in the file
    int m_nActiveMachine = 1;
    int m_nGraphicLibrary = GRAPHIC_GDI;
    int m_nDrawingUnits = UNITS_MM;
    int m_nToolUnits = UNITS_MM;
    int m_nCheckForUpdates = 1;
    COLORREF m_BkgColor1;
    COLORREF m_BkgColor2;
    // The texts of the five path keys as last read from the file.
    CString m_strStored[5];
    CString m_strKeyName[CFGKEY_COUNT];

    // The dialog.
    void BuildTemplate(CDialogTemplate& t) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void RegisterHandlers(CHandlerTable& table) override;
    // The property list while the dialog is open (null otherwise).
    class CPropertyList* GetPropertyList() const;

private:
    struct Window;
    CString AppName() const;
    // The rows of the open dialog, in key order, from the record's row texts.
    void AddListRows();
    void DeleteListRows();
    // The controls at their places for a client area of cx by cy.
    void PlaceControls(int cx, int cy);
    bool m_bRows = false;
    std::shared_ptr<Window> m_Window;
};
