#include "TelvoConfigDlg.h"

#include "TelvoStrings.h"

#include "base/strtable.h"
#include "controls/PropertyList.h"
#include "ui/Controls.h"

#include <algorithm>

namespace {
constexpr int kButtonWidth = 80, kButtonHeight = 24;
}  // namespace

struct CTelvoConfigDlg::Window {
    CPropertyList list;
    CButton ok;
    CButton cancel;
};

CTelvoConfigDlg::CTelvoConfigDlg(CTelvoConfig& config, CWnd* parent) : CDialog(IDD, parent), m_config(config) {}
CTelvoConfigDlg::~CTelvoConfigDlg() = default;

CPropertyList* CTelvoConfigDlg::GetPropertyList() const { return m_window ? &m_window->list : nullptr; }

void CTelvoConfigDlg::BuildTemplate(CDialogTemplate& t)
{
    t.Caption(LoadString(IDS_TELVO_OPTIONS_CAPTION)).Font("MS Sans Serif", 8);
    // The list of 320 by 152 dialog units at a margin of 7, the buttons under it.
    t.UnitSize(334, 185);
    t.PlacedByCode();
}

BOOL CTelvoConfigDlg::OnInitDialog()
{
    // The file again: its machine becomes the active one, its colours the record's.
    m_config.ReadConfigFile();
    m_window = std::make_unique<Window>();
    CRect list(7, 7, 327, 159);
    MapDialogRect(&list);
    m_window->list.Create(LBS_OWNERDRAWFIXED | LBS_NOTIFY | WS_VSCROLL | WS_TABSTOP | WS_BORDER | WS_CHILD | WS_VISIBLE,
                          list, this, IDC_LIST);
    const CRect none(0, 0, 10, 10);
    const bool fr = TelvoLanguage() == TELVO_LANGUAGE_FRENCH;
    m_window->ok.Create("OK", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, none, this, IDOK);
    m_window->cancel.Create(fr ? "Annuler" : "Cancel", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, none, this,
                            IDCANCEL);
    SetDefID(IDOK);
    CDialog::OnInitDialog();
    CRect client;
    GetClientRect(&client);
    PlaceControls(client.Width(), client.Height());
    // Cancel stays where it is first put: beside OK.
    m_window->cancel.MoveWindow(client.Width() - 10 - 2 * kButtonWidth - 6, client.Height() - 8 - kButtonHeight,
                                kButtonWidth, kButtonHeight);
    for (int key = 0; key < CTelvoConfig::ROW_COUNT; ++key) {
        const CTelvoConfig::Row row = m_config.MakeRow(key);
        m_window->list.AddRow(new CPropListItem(row.label, row.value, row.kind, row.choices));
    }
    return TRUE;
}

void CTelvoConfigDlg::DeleteRows()
{
    if (!m_window)
        return;
    CPropertyList& list = m_window->list;
    while (list.GetCount() > 0)
        list.DeleteRow(list.GetCount() - 1);
}

void CTelvoConfigDlg::OnOK()
{
    UpdateData(TRUE);
    CString values[CTelvoConfig::ROW_COUNT];
    CPropertyList& list = m_window->list;
    for (int i = 0; i < CTelvoConfig::ROW_COUNT && i < list.GetCount(); ++i)
        if (const CPropListItem* row = list.Row(i))
            values[i] = row->value;
    // A file that cannot be written is reported by the writer; what OK applies at once is
    // applied all the same.
    m_config.WriteConfigFile(values);
    m_config.ApplyRows(values);
    DeleteRows();
    CDialog::OnOK();
}

void CTelvoConfigDlg::OnCancel()
{
    DeleteRows();
    CDialog::OnCancel();
}

void CTelvoConfigDlg::PlaceControls(int cx, int cy)
{
    if (!m_window || !m_window->list.m_hWnd)
        return;
    // OK 10 pixels from the right and 8 above the bottom; the list keeps its top-left corner
    // and takes the width less twice its left margin and the height less 45.
    CRect list;
    m_window->list.GetWindowRect(&list);
    ScreenToClient(&list);
    m_window->list.MoveWindow(list.left, list.top, std::max(0, cx - 2 * static_cast<int>(list.left)), std::max(0, cy - 45));
    m_window->ok.MoveWindow(cx - 10 - kButtonWidth, cy - 8 - kButtonHeight, kButtonWidth, kButtonHeight);
}

void CTelvoConfigDlg::RegisterHandlers(CHandlerTable& table)
{
    CDialog::RegisterHandlers(table);
    table.OnSize([this](UINT, int cx, int cy) { PlaceControls(cx, cy); });
}
