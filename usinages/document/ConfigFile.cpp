/*
 * Loads the start-up configuration into the record, turns it into row texts for editing and writes
 * those rows back. ReadConfigFile starts from paths derived from the data folder, lets the file's
 * lines override them and resolves relative paths last. The path texts as read stay in
 * m_strStored, apart from the resolved paths, so that editing starts from what the file said.
 * FillRows has to run before StoreRows or WriteConfigFile, which both refuse to work without rows,
 * and a successful StoreRows deletes the rows again.
 */
#include "document/ConfigFile.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "base/CFile.h"
#include "base/filesys.h"
#include "base/msgbox.h"
#include "base/profile.h"
#include "base/strtable.h"
#include "document/AppPaths.h"
#include "expressions/NumberText.h"
#include "expressions/ParamLine.h"
#include "expressions/RecordReaders.h"
#include "expressions/RecordText.h"

namespace {

// Strings of the program's table that the record shows.
enum { IDS_WARN_NEXT_START = 76, IDS_NO = 122, IDS_YES = 123 };

CString ProgramString(UINT id, const char* fallback)
{
    CString text = LoadString(id);
    return text.IsEmpty() ? CString(fallback) : text;
}

bool StartsWith(const CString& line, const char* prefix)
{
    return std::strncmp(line.GetString(), prefix, std::strlen(prefix)) == 0;
}

bool EndsWithSeparator(const CString& path)
{
    const int n = path.GetLength();
    return n > 0 && (path[n - 1] == '\\' || path[n - 1] == '/');
}

// The program's drive in front of a path written from the root of a drive.
void AddExecutableDrive(CString& path, const CString& drive)
{
    // "\data" gets the drive put in front, while "data" and a path that already has a drive are
    // left alone.
    if (!path.IsEmpty() && path[0] == '\\' && !PathHasDrive(path))
        path = drive + path;
}

// Looks for the name anywhere in the text, in any case, so "OpenGL" gives 1; an empty or unknown
// text falls back to GDI.
int GraphicLibraryCode(CString value)
{
    value.MakeUpper();
    if (value.Find("OPENGL") >= 0)
        return CConfig::GRAPHIC_OPENGL;
    if (value.Find("DIRECTX") >= 0)
        return CConfig::GRAPHIC_DIRECTX;
    return CConfig::GRAPHIC_GDI;
}

// "inch" and "Inches" both give inches; everything else, an empty text included, gives
// millimetres.
int DrawingUnitsCode(CString value)
{
    value.MakeUpper();
    return value.Find("INCH") >= 0 ? CConfig::UNITS_INCH : CConfig::UNITS_MM;
}

// Only the first letter counts: "Non" and "no" give 0, while "Oui", "0" and an empty text give 1.
// The program string for "no" must therefore begin with N, or the text FillRows writes would read
// back as 1.
int CheckForUpdatesFlag(const CString& value)
{
    const char c = value.IsEmpty() ? '\0' : value[0];
    return (c == 'N' || c == 'n') ? 0 : 1;
}

} // namespace

CConfig::CConfig(CWnd* parent) : CDialog(IDD, parent), m_BkgColor1(RGB(0, 0, 64)), m_BkgColor2(RGB(0, 64, 128))
{
    // In the order of the CFGKEY_ values. These names are both matched when reading and written as
    // tags, so renaming one makes existing files lose that setting.
    static const char* const names[CFGKEY_COUNT] = {
        "system_files_folder", "usi_folder",      "cycles_folder", "positions_folder",
        "machine_database_name", "active_machine_number", "bkg_color_1", "bkg_color_2",
        "graphic_library",     "drawing_units",   "check_for_updates",
    };
    for (int i = 0; i < CFGKEY_COUNT; ++i)
        m_strKeyName[i] = names[i];
}

CConfig::~CConfig() = default;

CString CConfig::AppName() const
{
    if (!m_strAppName.IsEmpty())
        return m_strAppName;
    const CString name(AfxGetAppName());
    return name.IsEmpty() ? CString("Mivo") : name;
}

void CConfig::ReadConfigFile(BYTE* graphicLibrary)
{
    // Reset at each read, unlike the colours, library, units and update flag, which keep their
    // present values when the file has no line for them.
    m_nActiveMachine = 1;
    const CString drive = GetExecutableDrive();
    const CString app = AppName();
    // A key that is absent from the file then shows an empty row instead of a text from an earlier
    // read.
    for (CString& s : m_strStored)
        s.Empty();

    FindConfigPaths(app, app, m_strConfigFile, m_strDataFolder);
    AddExecutableDrive(m_strDataFolder, drive);

    CString* const subPath[4] = {&m_strUsiFolder, &m_strCyclesFolder, &m_strPositionsFolder, &m_strMachineDatabase};
    static const char* const subFormat[4] = {"%s\\data", "%s\\cycles", "%s\\positions", "%s\\conf\\machines.mch"};
    static const char* const subRelative[4] = {"./data", "./cycles", "./positions", "./conf/machines.mch"};
    // Marks the sub-paths that have their own line, so that a data folder line read later does not
    // overwrite them, whatever the order of the lines.
    bool setByFile[4] = {false, false, false, false};
    auto deriveSubPaths = [&] {
        for (int i = 0; i < 4; ++i)
            if (!setByFile[i])
                subPath[i]->Format(subFormat[i], m_strDataFolder.GetString());
    };
    // Gives usable paths even when the file cannot be opened.
    deriveSubPaths();

    CStdioFile file;
    if (file.Open(m_strConfigFile, CFile::modeRead | CFile::typeText)) {
        CString line;
        // The first line is the header, whatever it holds.
        file.ReadString(line);
        while (file.ReadString(line)) {
            CString value;
            // This tag and "<main_folder" are not in the key table: they are accepted when
            // reading, but WriteConfigFile does not write them.
            if (StartsWith(line, "<data_folder")) {
                Read_Quoted(line, value);
                m_strUsiFolder = m_strStored[CFGKEY_USI_FOLDER] = Record_DecodeText(value);
                continue;
            }
            if (StartsWith(line, "<main_folder")) {
                Read_Quoted(line, value);
                value = Record_DecodeText(value);
                m_strStored[CFGKEY_SYSTEM_FILES_FOLDER] = value;
                m_strDataFolder = EndsWithSeparator(value) ? value : value + "\\";
                continue;
            }
            int key = -1;
            // Only the start of the line is compared, so no key name may be the beginning of
            // another that comes after it.
            for (int k = 0; k < CFGKEY_COUNT && key < 0; ++k)
                if (StartsWith(line, ("<" + m_strKeyName[k]).GetString()))
                    key = k;
            // Unknown lines, among them the closing tag, are passed over.
            if (key < 0)
                continue;
            Read_Quoted(line, value);
            value = Record_DecodeText(value);
            switch (key) {
            case CFGKEY_SYSTEM_FILES_FOLDER:
                // The text is stored as written; only m_strDataFolder gets the drive and is
                // resolved, here against the program's folder.
                m_strStored[key] = value;
                if (!value.IsEmpty()) {
                    m_strDataFolder = value;
                    AddExecutableDrive(m_strDataFolder, drive);
                    ResolveRelativePath(GetProgramFolder(), m_strDataFolder);
                } else {
                    // An empty value means that the folder is searched for, not that there is
                    // none.
                    FindDataFolder(app, app, m_strDataFolder);
                }
                // Has to precede the derivation, whose formats add their own backslash: "D:\mivo\"
                // would otherwise give "D:\mivo\\cycles".
                RemoveTrailingSeparator(m_strDataFolder);
                deriveSubPaths();
                break;
            // These four keys are consecutive, so the key less CFGKEY_USI_FOLDER indexes both
            // arrays: CFGKEY_POSITIONS_FOLDER, 3, gives 2.
            case CFGKEY_USI_FOLDER:
            case CFGKEY_CYCLES_FOLDER:
            case CFGKEY_POSITIONS_FOLDER:
            case CFGKEY_MACHINE_DATABASE_NAME:
                *subPath[key - CFGKEY_USI_FOLDER] = value;
                m_strStored[key] = value;
                // Set for an empty value too; the loop after the file then supplies the relative
                // default.
                setByFile[key - CFGKEY_USI_FOLDER] = true;
                break;
            case CFGKEY_ACTIVE_MACHINE_NUMBER:
                m_nActiveMachine = CAtoi(value);
                break;
            case CFGKEY_BKG_COLOR_1:
                m_BkgColor1 = RgbString2Color(value);
                break;
            case CFGKEY_BKG_COLOR_2:
                m_BkgColor2 = RgbString2Color(value);
                break;
            case CFGKEY_GRAPHIC_LIBRARY:
                m_nGraphicLibrary = GraphicLibraryCode(value);
                if (graphicLibrary)
                    *graphicLibrary = static_cast<BYTE>(m_nGraphicLibrary);
                break;
            case CFGKEY_DRAWING_UNITS:
                // One line of the file sets both units, so GetCoordFormat and GetCoordFormat2
                // agree after it.
                m_nDrawingUnits = m_nToolUnits = DrawingUnitsCode(value);
                break;
            case CFGKEY_CHECK_FOR_UPDATES:
                m_nCheckForUpdates = CheckForUpdatesFlag(value);
                break;
            }
        }
        file.Close();
    }

    // Done after the last line because any line may still change the data folder that serves as
    // base.
    for (int i = 0; i < 4; ++i) {
        if (subPath[i]->IsEmpty())
            *subPath[i] = subRelative[i];
        ResolveRelativePath(m_strDataFolder, *subPath[i]);
    }

    m_strTempFolder = m_strDataFolder;
    if (!m_strTempFolder.IsEmpty() && !EndsWithSeparator(m_strTempFolder))
        m_strTempFolder += "\\";
    m_strTempFolder += "temp";
    CollapseDotSteps(m_strTempFolder);
    // A failure is only reported: the rest of the configuration stays usable and reading goes on.
    if (!AppFolderExists(m_strTempFolder) && !CreateDirectory(m_strTempFolder)) {
        CString text;
        text.Format("Erreur, Impossible de creer le dossier temporaire %s", m_strTempFolder.GetString());
        AfxMessageBox(text, MB_OK);
    }

    // A folder that does not exist is not recorded, which leaves the earlier registry value in
    // place.
    if (!m_strDataFolder.IsEmpty() && AppFolderExists(m_strDataFolder))
        WriteRegistryString(HKEY_CURRENT_USER, "SOFTWARE\\KALDO", "DirData", m_strDataFolder);
}

BOOL CConfig::WriteConfigFile()
{
    // The text is built from the rows alone, so writing without them would empty every setting.
    if (!m_bRows)
        return FALSE;
    // The reader skips the first line unseen, so a header must stay there or the first key would
    // be lost.
    CString text = "<Mivo_Configuration_file V=\"1.0\">\r\n";
    for (int i = 0; i < CFGKEY_COUNT; ++i)
        text.AppendFormat("<%s=\"%s\"/>\r\n", m_strKeyName[i].GetString(),
                          Record_EncodeText(m_strRowValue[i]).GetString());
    text += "</Mivo_Configuration_file>\r\n";
    // The old file stays whole until the new one is complete.
    return WriteFileReplacing(m_strConfigFile, std::string(text.GetString(), static_cast<size_t>(text.GetLength())));
}

// Both formats are nine characters wide, so columns keep their width: 12.5 shows as 12.500 in
// millimetres and 12.5000 in inches.
CString CConfig::GetCoordFormat() const
{
    return m_nDrawingUnits == UNITS_INCH ? "%9.4f" : "%9.3f";
}

CString CConfig::GetCoordFormat2() const
{
    return m_nToolUnits == UNITS_INCH ? "%9.4f" : "%9.3f";
}

void CConfig::FillRows()
{
    // The first five keys are the paths, shown as stored; the others are made from the record's
    // values.
    for (int i = 0; i < 5; ++i)
        m_strRowValue[i] = m_strStored[i];
    m_strRowValue[CFGKEY_ACTIVE_MACHINE_NUMBER].Format("%d", m_nActiveMachine);
    Color2RgbString(m_BkgColor1, m_strRowValue[CFGKEY_BKG_COLOR_1]);
    Color2RgbString(m_BkgColor2, m_strRowValue[CFGKEY_BKG_COLOR_2]);
    // These words must stay recognisable to GraphicLibraryCode, which StoreRows applies to the
    // same row.
    m_strRowValue[CFGKEY_GRAPHIC_LIBRARY] = m_nGraphicLibrary == GRAPHIC_OPENGL    ? "OPENGL"
                                         : m_nGraphicLibrary == GRAPHIC_DIRECTX ? "DIRECTX"
                                                                                : "GDI";
    m_strRowValue[CFGKEY_DRAWING_UNITS] = m_nDrawingUnits == UNITS_INCH ? "Inch" : "mm";
    m_strRowValue[CFGKEY_CHECK_FOR_UPDATES] =
        m_nCheckForUpdates == 0 ? ProgramString(IDS_NO, "Non") : ProgramString(IDS_YES, "Oui");
    m_bRows = true;
}

bool CConfig::StoreRows()
{
    if (!m_bRows)
        return false;
    // The running program keeps its library until the next start, so the code in use is saved here
    // and put back after the write.
    const int libraryInUse = m_nGraphicLibrary;
    CString* const folders[4] = {&m_strDataFolder, &m_strUsiFolder, &m_strCyclesFolder, &m_strPositionsFolder};
    for (int i = 0; i < 4; ++i) {
        // The row itself is trimmed, so the file and the record get the same text.
        RemoveTrailingSeparator(m_strRowValue[i]);
        *folders[i] = m_strRowValue[i];
    }
    m_strMachineDatabase = m_strRowValue[CFGKEY_MACHINE_DATABASE_NAME];
    m_nActiveMachine = CAtoi(m_strRowValue[CFGKEY_ACTIVE_MACHINE_NUMBER]);
    m_BkgColor1 = RgbString2Color(m_strRowValue[CFGKEY_BKG_COLOR_1]);
    m_BkgColor2 = RgbString2Color(m_strRowValue[CFGKEY_BKG_COLOR_2]);
    m_nGraphicLibrary = GraphicLibraryCode(m_strRowValue[CFGKEY_GRAPHIC_LIBRARY]);
    if (m_nGraphicLibrary != libraryInUse)
        AfxMessageBox(ProgramString(IDS_WARN_NEXT_START,
                                    "La modification sera effective au prochain d\xE9marrage de l'application."),
                      MB_OK | MB_ICONEXCLAMATION);
    m_nDrawingUnits = m_nToolUnits = DrawingUnitsCode(m_strRowValue[CFGKEY_DRAWING_UNITS]);
    m_nCheckForUpdates = CheckForUpdatesFlag(m_strRowValue[CFGKEY_CHECK_FOR_UPDATES]);
    const BOOL written = WriteConfigFile();
    // Put back before the result is tested, so that a failed write does not leave the new code in
    // the record. The file is unaffected, as it takes the row's text.
    m_nGraphicLibrary = libraryInUse;
    if (!written) {
        CString text;
        text.Format("Erreur, impossible d'enregistrer le fichier de configuration %s\n"
                    "Les param\xE8tres n'ont pas \xE9t\xE9 enregistr\xE9s.",
                    m_strConfigFile.GetString());
        AfxMessageBox(text, MB_OK | MB_ICONSTOP);
        return false;
    }
    // Only after a successful write; on failure the rows stay, so that OK can be tried again.
    DeleteRows();
    return true;
}

void CConfig::DeleteRows()
{
    for (CString& s : m_strRowValue)
        s.Empty();
    // From here StoreRows and WriteConfigFile refuse until FillRows runs again.
    m_bRows = false;
}
