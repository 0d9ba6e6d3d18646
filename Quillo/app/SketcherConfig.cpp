/*
 * Locates, reads, edits and rewrites the sketcher's settings: the data folder and the two
 * background colours. The dialog loads the file as it opens, shows one row per setting, and on OK
 * copies the rows to its members and to the file. Key names, rows and values share the same order,
 * 0 to 2, and reading, writing and OK all depend on it. The view's background colours come from
 * the current settings object when there is one.
 */
#include "Quillo/app/SketcherConfig.h"

#include "Quillo/app/QuilloView.h"

#include "base/CFile.h"
#include "base/filesys.h"
#include "base/strtable.h"
#include "controls/PropertyList.h"
#include "document/AppPaths.h"
#include "document/KaldoApp.h"
#include "expressions/ParamLine.h"
#include "expressions/RecordReaders.h"
#include "expressions/RecordText.h"
#include "ui/Controls.h"
#include "ui/WinApp.h"

#include <algorithm>
#include <cstdlib>
#include <string>

namespace {
constexpr int kButtonWidth = 80, kButtonHeight = 24;

// Outside a running CKaldoApp a temporary one is built just to read the program folder from it.
CString ProgramFolder()
{
    if (auto* app = dynamic_cast<CKaldoApp*>(AfxGetApp()))
        return app->m_strProgramFolder;
    CKaldoApp probe;
    return probe.m_strProgramFolder;
}
}  // namespace

// A configuration file beside the program wins, and the registry is then not consulted: the data
// folder comes from the fallback. Otherwise the registry's folder is used if it exists, else the
// fallback, and the configuration path lies under it. With data folder "/data" and name "Quillo"
// that path is "/data/conf/Quillo.cfg".
void FindConfigAndDataFolder(const char* product, const char* configName, CString& configPath, CString& dataFolder)
{
    CString folder = ProgramFolder();
    RemoveTrailingSeparator(folder);
    configPath.Format("%s/%s.cfg", folder.GetString(), configName);
    dataFolder.Empty();
    if (!AppFileExists(configPath)) {
        configPath.Empty();
        dataFolder = ReadDataFolderRegistry();
        if (!dataFolder.IsEmpty() && !AppFolderExists(dataFolder))
            dataFolder.Empty();
    }
    if (dataFolder.IsEmpty())
        dataFolder = FallbackDataFolder(product);
    // POSIX paths: the fallbacks' back-slashes become slashes.
    dataFolder.Replace('\\', '/');
    // Must follow the replacement, so that a trailing back-slash has already become a slash, and
    // precede the path built below, which adds its own separator.
    RemoveTrailingSeparator(dataFolder);
    if (configPath.IsEmpty())
        configPath.Format("%s/conf/%s.cfg", dataFolder.GetString(), configName);
}

struct CSketcherConfig::Window {
    CPropertyList list;
    CButton ok;
};

CSketcherConfig::CSketcherConfig() : CDialog(IDD, nullptr)
{
    m_strKeyName[0] = "data_folder";
    m_strKeyName[1] = "bkg_color_1";
    m_strKeyName[2] = "bkg_color_2";
}

// Defined here, where Window is a complete type, because the member that owns it has to be able to
// delete it.
CSketcherConfig::~CSketcherConfig() = default;

// Returns a reference to the slot itself, so callers can set the current settings as well as read
// them.
CSketcherConfig*& CSketcherConfig::Current()
{
    static CSketcherConfig* current = nullptr;
    return current;
}

// Colour 1 is the top and colour 2 the bottom; without current settings a dark blue runs to a
// lighter one.
void SketchBackgroundColours(COLORREF* top, COLORREF* bottom)
{
    if (CSketcherConfig* c = CSketcherConfig::Current()) {
        *top = c->bkg_color_1;
        *bottom = c->bkg_color_2;
        return;
    }
    *top = RGB(0, 0, 64);
    *bottom = RGB(0, 64, 128);
}

void CSketcherConfig::ReadConfigFile()
{
    CString dataRoot;
    FindConfigAndDataFolder("Mivo", "Quillo", m_strConfigPath, dataRoot);
    // Set before the file is opened, so the default stays when the file or its entry is missing.
    // The colours likewise keep the values they had.
    data_folder.Format("%s/data", dataRoot.GetString());
    CStdioFile file;
    if (!file.Open(m_strConfigPath, CFile::modeRead | CFile::typeText))
        return;
    CString line;
    // The first line is the header and is read only to be skipped; an empty file ends here.
    if (file.ReadString(line)) {
        while (file.ReadString(line)) {
            for (int i = 0; i < 9; ++i) {
                const CString prefix = "<" + m_strKeyName[i];
                // A line belongs to a key when it starts with the opening bracket and the key
                // name, the form ConfigText writes.
                if (line.Left(prefix.GetLength()) != prefix)
                    continue;
                CString value;
                Read_Quoted(line, value);
                value = Record_DecodeText(value);
                if (i == 0)
                    data_folder = value;
                else if (i == 1)
                    bkg_color_1 = RgbString2Color(value);
                else if (i == 2)
                    bkg_color_2 = RgbString2Color(value);
                break;
            }
        }
    }
    file.Close();
}

CString CSketcherConfig::ConfigText(const CString values[3]) const
{
    CString text = "<Quillo_Configuration_file V=\"1.0\">\r\n";
    for (int i = 0; i < 3; ++i)
        text.AppendFormat("<%s=\"%s\"/>\r\n", m_strKeyName[i].GetString(), Record_EncodeText(values[i]).GetString());
    text += "</Quillo_Configuration_file>\r\n";
    return text;
}

// Takes the values from the list rows, not from the members, so it has to run while the rows still
// exist.
BOOL CSketcherConfig::WriteConfigFile()
{
    CString values[3];
    if (CPropertyList* list = GetPropertyList())
        for (int i = 0; i < 3 && i < list->GetCount(); ++i)
            if (const CPropListItem* row = list->Row(i))
                values[i] = row->value;
    const CString text = ConfigText(values);
    return WriteFileReplacing(m_strConfigPath, std::string(text.GetString(), static_cast<size_t>(text.GetLength())));
}

CPropertyList* CSketcherConfig::GetPropertyList() const
{
    // Null until OnInitDialog has made the controls.
    return m_window ? &m_window->list : nullptr;
}

void CSketcherConfig::BuildTemplate(CDialogTemplate& t)
{
    t.Caption(Utf8ToCp1252("Configuration des parametres de démarrage").c_str()).Font("MS Sans Serif", 8);
    t.UnitSize(300, 120);
    t.PlacedByCode();
}

BOOL CSketcherConfig::OnInitDialog()
{
    // Must come first: the rows added below are filled from the members it loads.
    ReadConfigFile();
    m_window = std::make_unique<Window>();
    CRect list(7, 7, 293, 92);
    MapDialogRect(&list);
    m_window->list.Create(LBS_OWNERDRAWFIXED | LBS_NOTIFY | WS_VSCROLL | WS_TABSTOP | WS_BORDER | WS_CHILD | WS_VISIBLE,
                          list, this, IDC_LIST);
    // The size is a placeholder; the OnSize call below gives the button its real place.
    m_window->ok.Create("OK", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, CRect(0, 0, 10, 10), this, IDOK);
    SetDefID(IDOK);
    CDialog::OnInitDialog();
    CRect client;
    GetClientRect(&client);
    OnSize(client.Width(), client.Height());
    CString c1, c2;
    Color2RgbString(bkg_color_1, c1);
    Color2RgbString(bkg_color_2, c2);
    // The order of these three rows is what OnOK and WriteConfigFile rely on to tell the settings
    // apart.
    m_window->list.AddRow(new CPropListItem(Utf8ToCp1252("Repertoire donnée").c_str(), data_folder, kPropFolder));
    m_window->list.AddRow(new CPropListItem("Couleur du Fond (haut)", c1, kPropColour));
    m_window->list.AddRow(new CPropListItem("Couleur du Fond (bas)", c2, kPropColour));
    return TRUE;
}

void CSketcherConfig::DeleteRows()
{
    if (!m_window)
        return;
    CPropertyList& list = m_window->list;
    // Removes from the end, so the remaining rows keep their indexes.
    while (list.GetCount() > 0)
        list.DeleteRow(list.GetCount() - 1);
}

void CSketcherConfig::OnOK()
{
    UpdateData(TRUE);
    CPropertyList& list = m_window->list;
    for (int i = 0; i < list.GetCount(); ++i) {
        CPropListItem* row = list.Row(i);
        if (!row)
            continue;
        // Drops one trailing separator, so "/data/" is stored as "/data". The change is made in
        // the row itself because the file is written from the rows.
        if (i < 4 && (row->value.Right(1) == "\\" || row->value.Right(1) == "/"))
            row->value = row->value.Left(row->value.GetLength() - 1);
        if (i == 0)
            data_folder = row->value;
        else if (i == 1)
            bkg_color_1 = RgbString2Color(row->value);
        else if (i == 2)
            bkg_color_2 = RgbString2Color(row->value);
    }
    WriteConfigFile();
    // Only after the file has been written, which reads these rows.
    DeleteRows();
    CDialog::OnOK();
}

// Neither the members nor the file take over what was typed in the rows.
void CSketcherConfig::OnCancel()
{
    DeleteRows();
    CDialog::OnCancel();
}

void CSketcherConfig::OnSize(int cx, int cy)
{
    // A size message can arrive before the controls exist, so nothing is moved until both have
    // windows.
    if (!m_window || !m_window->list.m_hWnd || !m_window->ok.m_hWnd)
        return;
    CRect list;
    m_window->list.GetWindowRect(&list);
    ScreenToClient(&list);
    // The list keeps its top left corner and gets the same margin on the right as on the left; the
    // clamp stops a tiny window from giving negative sizes. For a 440 x 200 client area and a left
    // margin of 12 it becomes 416 x 155, and the button goes to (350, 168).
    m_window->list.MoveWindow(list.left, list.top, std::max(0, cx - 2 * static_cast<int>(list.left)), std::max(0, cy - 45));
    m_window->ok.MoveWindow(cx - 10 - kButtonWidth, cy - 8 - kButtonHeight, kButtonWidth, kButtonHeight);
}

void CSketcherConfig::RegisterHandlers(CHandlerTable& table)
{
    CDialog::RegisterHandlers(table);
    table.OnSize([this](UINT, int cx, int cy) { OnSize(cx, cy); });
}
