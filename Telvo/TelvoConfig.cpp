/*
 * Reads and writes the quoted-value lines of the configuration file and turns the settings into
 * dialog rows and back. The key numbers tie it together: they index the key names and the row
 * texts and select the cases of the switches. Reading fills the members and then runs the machine
 * selection; edited row texts go to WriteConfigFile and ApplyRows separately. Writing may move the
 * configuration path to the user's folder, and later reads then use that path.
 */
#include "Telvo/TelvoConfig.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include <unistd.h>

#include "Telvo/TelvoStrings.h"
#include "base/CFile.h"
#include "base/filesys.h"
#include "base/msgbox.h"
#include "base/strtable.h"
#include "expressions/NumberText.h"
#include "expressions/ParamLine.h"
#include "expressions/RecordReaders.h"
#include "expressions/RecordText.h"

namespace {

// Indexed by Key, so the order must follow the enum; ConfigText writes the first ROW_COUNT of
// these names.
const char* const kKeys[CTelvoConfig::KEY_COUNT] = {
    "delete_before_receive", "mach_setup_access", "mach_db_name", "active_machine",
    "ask_for_save_after_reception", "save_over_no_prompt", "language", "bkg_color", "text_color",
};

const char kHeader[] = "<Telvo_Configuration_file V=\"1.0\">";
const char kClosing[] = "</Telvo_Configuration_file>";

bool StartsWith(const char* text, const char* prefix)
{
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

// Decides on a capital N alone: "NO" and "Non" give FALSE, while "YES", "Oui", "no" and an empty
// value give TRUE. One test thus reads the texts of both languages.
BOOL YesUnlessN(const CString& value)
{
    return value.IsEmpty() || value[0] != 'N';
}

// The later of the two separators ends the folder: "/a/b.cfg" gives "/a", "/b.cfg" keeps the root
// "/", and a bare name gives ".".
CString FolderOf(const CString& path)
{
    const int slash = std::max(path.ReverseFind('/'), path.ReverseFind('\\'));
    return slash < 0 ? CString(".") : path.Left(slash == 0 ? 1 : slash);
}

// A folder where a new file can be made (and the old one replaced).
bool FolderWritable(const CString& folder)
{
    const std::string posix = ResolvePath(folder.GetString());
    // Creating and renaming entries needs write and search permission on the folder; the mode of
    // the old file does not count.
    return !posix.empty() && access(posix.c_str(), W_OK | X_OK) == 0;
}

} // namespace

const char* CTelvoConfig::KeyName(int key)
{
    return key >= 0 && key < KEY_COUNT ? kKeys[key] : "";
}

bool CTelvoConfig::ReadConfigFile()
{
    CStdioFile file;
    bool read = false;
    if (file.Open(m_strConfigPath, CFile::modeRead | CFile::typeText)) {
        read = true;
        CString line;
        // The first line is the header, whatever it holds.
        if (file.ReadString(line)) {
            while (file.ReadString(line)) {
                int key = -1;
                // A key is recognised as a prefix right after "<", so no key name may begin with
                // another one, or the earlier would take its lines. Unknown lines and the closing
                // line match nothing and are passed over.
                for (int k = 0; k < KEY_COUNT && key < 0; ++k)
                    if (line.GetLength() > 0 && line[0] == '<' && StartsWith(line.GetString() + 1, kKeys[k]))
                        key = k;
                if (key < 0)
                    continue;
                CString value;
                Read_Quoted(line, value);
                value = Record_DecodeText(value);
                switch (key) {
                case KEY_DELETE_BEFORE_RECEIVE: m_bDeleteBeforeReceive = YesUnlessN(value); break;
                case KEY_MACH_SETUP_ACCESS: m_bMachSetupAccess = YesUnlessN(value); break;
                case KEY_MACH_DB_NAME: m_strMachDbName = value; break;
                case KEY_ACTIVE_MACHINE: m_nActiveMachine = CAtoi(value); break;
                case KEY_ASK_FOR_SAVE_AFTER_RECEPTION: m_bAskForSaveAfterReception = YesUnlessN(value); break;
                case KEY_SAVE_OVER_NO_PROMPT: m_bSaveOverNoPrompt = YesUnlessN(value); break;
                case KEY_LANGUAGE: {
                    // Four characters are enough because "Automatique" and "Automatic" share
                    // "Auto": a file saved in one language is read in the other. "Français" and
                    // "French" likewise share the F; whatever is left, an empty value included,
                    // becomes English.
                    const CString automatic = LoadString(IDS_TELVO_AUTOMATIC);
                    if (value.GetLength() >= 4 && automatic.GetLength() >= 4 &&
                        std::strncmp(value, automatic, 4) == 0)
                        m_nLanguage = TELVO_LANGUAGE_AUTOMATIC;
                    else if (!value.IsEmpty() && value[0] == 'F')
                        m_nLanguage = TELVO_LANGUAGE_FRENCH;
                    else
                        m_nLanguage = TELVO_LANGUAGE_ENGLISH;
                    break;
                }
                case KEY_BKG_COLOR: m_BkgColor = RgbString2Color(value); break;
                case KEY_TEXT_COLOR: m_TextColor = RgbString2Color(value); break;
                }
            }
        }
        file.Close();
    }
    // Comes after the last line, so the handler sees the final machine number; when the file did
    // not open, it sees the values the members already had.
    if (onMachineSelection)
        onMachineSelection(*this);
    return read;
}

CString CTelvoConfig::YesNoText(BOOL yes)
{
    return LoadString(yes ? IDS_TELVO_YES : IDS_TELVO_NO);
}

CString CTelvoConfig::LanguageText(int language)
{
    if (language == TELVO_LANGUAGE_AUTOMATIC)
        return LoadString(IDS_TELVO_AUTOMATIC);
    return LoadString(language == TELVO_LANGUAGE_FRENCH ? IDS_TELVO_FRENCH : IDS_TELVO_ENGLISH);
}

CTelvoConfig::Row CTelvoConfig::MakeRow(int key) const
{
    Row row;
    const CString yesNo = LoadString(IDS_TELVO_YESNO_CHOICES);
    switch (key) {
    case KEY_DELETE_BEFORE_RECEIVE:
        row = {LoadString(IDS_TELVO_ROW_DELETE_BEFORE_RECEIVE), YesNoText(m_bDeleteBeforeReceive), ROW_CHOICE, yesNo};
        break;
    case KEY_MACH_SETUP_ACCESS:
        row = {LoadString(IDS_TELVO_ROW_MACH_SETUP_ACCESS), YesNoText(m_bMachSetupAccess), ROW_CHOICE, yesNo};
        break;
    case KEY_MACH_DB_NAME:
        row = {LoadString(IDS_TELVO_ROW_MACH_DB_NAME), m_strMachDbName, ROW_FILE,
               "Bd Machines (*.MCH)|*.mch|Tous les fichiers (*.*)|*.*||"};
        break;
    case KEY_ACTIVE_MACHINE: {
        CString number;
        number.Format("%d", m_nActiveMachine);
        row = {LoadString(IDS_TELVO_ROW_ACTIVE_MACHINE), number, ROW_TEXT, ""};
        break;
    }
    case KEY_ASK_FOR_SAVE_AFTER_RECEPTION:
        row = {LoadString(IDS_TELVO_ROW_ASK_FOR_SAVE), YesNoText(m_bAskForSaveAfterReception), ROW_CHOICE, yesNo};
        break;
    case KEY_SAVE_OVER_NO_PROMPT:
        row = {LoadString(IDS_TELVO_ROW_SAVE_OVER), YesNoText(m_bSaveOverNoPrompt), ROW_CHOICE, yesNo};
        break;
    case KEY_LANGUAGE:
        row = {LoadString(IDS_TELVO_ROW_LANGUAGE), LanguageText(m_nLanguage), ROW_CHOICE,
               LoadString(IDS_TELVO_LANGUAGE_CHOICES)};
        break;
    // The colour keys have no row and get the empty ROW_TEXT one.
    default:
        break;
    }
    return row;
}

// The array's size is part of the parameter type, so a caller must pass exactly ROW_COUNT texts,
// ordered by Key. Each is encoded here and decoded by ReadConfigFile, and the key directly follows
// "<" as that reader expects.
std::string CTelvoConfig::ConfigText(const CString (&values)[ROW_COUNT])
{
    CString text = kHeader;
    text += "\r\n";
    for (int i = 0; i < ROW_COUNT; ++i)
        text.AppendFormat("<%s=\"%s\"/>\r\n", kKeys[i], Record_EncodeText(values[i]).GetString());
    text += kClosing;
    text += "\r\n";
    return std::string(text.GetString(), static_cast<size_t>(text.GetLength()));
}

bool CTelvoConfig::WriteConfigFile(const CString (&values)[ROW_COUNT])
{
    // Works on a copy of the path: the member changes after a successful write, so a failure
    // leaves it as it was. When the user's folder is not writable either, the first path is tried
    // all the same.
    CString path = m_strConfigPath;
    if (!FolderWritable(FolderOf(path))) {
        const CString user = TelvoUserConfigPath();
        CreateDirectoryTree(FolderOf(user));
        if (FolderWritable(FolderOf(user)))
            path = user;
    }
    if (!WriteFileReplacing(path, ConfigText(values))) {
        CString text;
        text.Format(LoadString(IDS_TELVO_CONFIG_NOT_WRITTEN), path.GetString());
        AfxMessageBox(text, MB_OK | MB_ICONSTOP);
        return false;
    }
    m_strConfigPath = path;
    return true;
}

void CTelvoConfig::ApplyRows(const CString (&values)[ROW_COUNT])
{
    // The database name, the active machine and the setup access are not touched here.
    m_bDeleteBeforeReceive = YesUnlessN(values[KEY_DELETE_BEFORE_RECEIVE]);
    m_bAskForSaveAfterReception = YesUnlessN(values[KEY_ASK_FOR_SAVE_AFTER_RECEPTION]);
    m_bSaveOverNoPrompt = YesUnlessN(values[KEY_SAVE_OVER_NO_PROMPT]);
    const CString& language = values[KEY_LANGUAGE];
    if (!language.IsEmpty() && language[0] == 'F')
        m_nLanguage = TELVO_LANGUAGE_FRENCH;
    else if (language == LoadString(IDS_TELVO_AUTOMATIC))
        m_nLanguage = TELVO_LANGUAGE_AUTOMATIC;
    else
        m_nLanguage = TELVO_LANGUAGE_ENGLISH;
    AfxMessageBox(LoadString(IDS_TELVO_RESTART), MB_OK | MB_ICONINFORMATION);
}

CString TelvoUserConfigPath()
{
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    std::string base = xdg && *xdg ? std::string(xdg) : std::string(GetHomeFolder().GetString()) + "/.config";
    return CString((base + "/Telvo/Telvo.cfg").c_str());
}
