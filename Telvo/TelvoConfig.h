// Telvo's options: the record of Telvo.cfg and the texts its options dialog shows.
#pragma once

#include <functional>
#include <string>

#include "base/CString.h"
#include "base/wintypes.h"

class CTelvoConfig
{
public:
    enum Key {
        KEY_DELETE_BEFORE_RECEIVE,
        KEY_MACH_SETUP_ACCESS,
        KEY_MACH_DB_NAME,
        KEY_ACTIVE_MACHINE,
        KEY_ASK_FOR_SAVE_AFTER_RECEPTION,
        KEY_SAVE_OVER_NO_PROMPT,
        KEY_LANGUAGE,
        KEY_BKG_COLOR,
        KEY_TEXT_COLOR,
        KEY_COUNT,
        ROW_COUNT = KEY_BKG_COLOR   // the keys that have a row (and are written)
    };
    // Row kinds of the property list.
    enum { ROW_CHOICE = 0, ROW_TEXT = 1, ROW_FILE = 4 };

    static const char* KeyName(int key);

    BOOL m_bDeleteBeforeReceive = FALSE;
    BOOL m_bMachSetupAccess = TRUE;
    CString m_strMachDbName;
    int m_nActiveMachine = 1;
    BOOL m_bAskForSaveAfterReception = FALSE;
    BOOL m_bSaveOverNoPrompt = FALSE;
    int m_nLanguage = 0;
    COLORREF m_BkgColor = 0;
    COLORREF m_TextColor = 0;

    // Called at the end of every read (the file read or not): makes the file's machine active.
    std::function<void(CTelvoConfig&)> onMachineSelection;

    void SetConfigPath(const char* path) { m_strConfigPath = path; }
    const CString& GetConfigPath() const { return m_strConfigPath; }

    // Reads the file whole line by line; values the file does not give stay. False when the
    // file cannot be opened. The machine selection runs either way.
    bool ReadConfigFile();

    // A row of the options dialog: its label, its value text as shown, its kind, its choices.
    struct Row {
        CString label;
        CString value;
        int kind = ROW_TEXT;
        CString choices;
    };
    Row MakeRow(int key) const;
    static CString YesNoText(BOOL yes);
    static CString LanguageText(int language);

    // Header, one line per row value, closing line, CR LF, through a temporary file renamed
    // over the old one. A folder that cannot take the file (the program's folder) sends it
    // to the user's configuration folder, which then is the configuration file. On failure
    // a message names the file and the old file stays whole; false.
    bool WriteConfigFile(const CString (&values)[ROW_COUNT]);
    // What OK applies at once from the row texts.
    void ApplyRows(const CString (&values)[ROW_COUNT]);

    // The file's text for the row values.
    static std::string ConfigText(const CString (&values)[ROW_COUNT]);

private:
    CString m_strConfigPath;
};

// The user's own configuration file: "<XDG_CONFIG_HOME or ~/.config>/Telvo/Telvo.cfg".
CString TelvoUserConfigPath();
