// The tree pages of the side panel, their picture list and the accelerator table 128.
#include "frame/TreeCtrlKALDO.h"
#include "frame/UsinagesView.h"

#include "base/strtable.h"
#include "ui/Accel.h"
#include "ui/ImageList.h"
#include "ui/Resources.h"

namespace {

enum { IDB_SIDE_PANEL = 427, SIDE_PICTURE = 16 };

// Pictures of the item kinds: 0 none, 1 a tool, 2 an operation, 3 a work plane.
void PaintSidePanelPictures(CDC& dc, int, int height)
{
    // Coordinates are relative to one 16-pixel cell, and the index shifts them along the strip:
    // index 2 with l = 1 and r = 15 fills x = 33 to 47.
    const auto box = [&](int index, int l, int t, int r, int b, COLORREF c) {
        CRect rc(index * SIDE_PICTURE + l, t, index * SIDE_PICTURE + r, b);
        dc.FillSolidRect(&rc, c);
    };
    (void)height;
    // A tool: shank and cutter.
    box(1, 6, 1, 10, 8, RGB(110, 110, 120));
    box(1, 5, 8, 11, 15, RGB(40, 90, 180));
    // An operation: a profile on a plate.
    box(2, 1, 10, 15, 14, RGB(190, 150, 90));
    box(2, 3, 3, 13, 10, RGB(40, 140, 60));
    // This is the mask colour given to Create in SidePanelImages, so the rectangle becomes a
    // transparent notch in the green profile. No visible part of a picture may use it.
    box(2, 5, 5, 11, 10, RGB(255, 0, 255));
    // A work plane: two axes.
    box(3, 2, 13, 15, 15, RGB(200, 30, 30));
    box(3, 2, 1, 4, 15, RGB(30, 160, 30));
    box(3, 4, 11, 7, 13, RGB(30, 30, 200));
}

CImageList& SidePanelImages()
{
    // One list serves both tree pages and is built at the first call. The painter must be
    // registered before Create, which asks for the bitmap by its id; the strip is 4 * 16 = 64
    // pixels wide, one cell for each item kind.
    static CImageList images;
    if (!images.GetSafeHandle()) {
        RegisterBitmapResource(nullptr, IDB_SIDE_PANEL, 4 * SIDE_PICTURE, SIDE_PICTURE, &PaintSidePanelPictures,
                               RGB(255, 0, 255));
        images.Create(IDB_SIDE_PANEL, SIDE_PICTURE, 4, RGB(255, 0, 255));
    }
    return images;
}

} // namespace

void RegisterSideViewStrings()
{
    // The row count is passed by hand below, so a new row needs the 2 raised with it.
    static const StringTableRow strings[] = {
        {28, "\"Impossible de copier des usinages de types différents\""},
        {53, "Etes vous sur de vouloir detruire les éléments sélectionnés ?"},
    };
    RegisterStringTableUtf8(nullptr, strings, 2);
}

void RegisterSideViewAccelerators()
{
    // With FVIRTKEY the letters are virtual-key codes and must stay upper case. Several commands
    // have two keys, such as Ctrl+C and Ctrl+Insert for 57634; VK_F1 + 5 is F6.
    const BYTE V = FVIRTKEY, C = FVIRTKEY | FCONTROL, S = FVIRTKEY | FSHIFT, A = FVIRTKEY | FALT;
    const std::vector<ACCEL> keys = {
        {V, static_cast<WORD>(VK_DELETE), 30033},   {C, static_cast<WORD>(VK_DELETE), 30034},
        {S, static_cast<WORD>(VK_DELETE), 30035},   {C, 'C', 57634},
        {C, static_cast<WORD>(VK_INSERT), 57634},   {C, 'V', 57637},
        {S, static_cast<WORD>(VK_INSERT), 57637},   {C, 'Z', 57643},
        {A, static_cast<WORD>(VK_BACK), 57643},     {V, static_cast<WORD>(VK_RIGHT), 29101},
        {V, static_cast<WORD>(VK_LEFT), 29102},     {V, static_cast<WORD>(VK_UP), 29103},
        {V, static_cast<WORD>(VK_DOWN), 29104},     {V, static_cast<WORD>(VK_HOME), 29112},
        {V, static_cast<WORD>(VK_INSERT), 29100},   {V, static_cast<WORD>(VK_SPACE), 29105},
        {V, static_cast<WORD>(VK_TAB), 29106},      {V, static_cast<WORD>(VK_ESCAPE), 29107},
        {C, static_cast<WORD>(VK_RETURN), 30846},   {V, static_cast<WORD>(VK_F1), 57670},
        {S, static_cast<WORD>(VK_F1), 57669},       {V, static_cast<WORD>(VK_F1 + 5), 57680},
        {S, static_cast<WORD>(VK_F1 + 5), 57681},   {C, 'N', 57600},
        {C, 'O', 57601},                            {C, 'S', 57603},
        {C, 'P', 57607},
    };
    RegisterAcceleratorResource(nullptr, CUviewPPage1::IDR_ACCELERATORS, keys);
}

// ---- CUviewPPageTree

CUviewPPageTree::CUviewPPageTree(UINT idd, UINT treeId, const char* caption, bool sorted)
    : CPropertyPage(idd), m_Tree(new CTreeCtrlKALDO), m_TreeId(treeId)
{
    // The captions in this source are UTF-8 and the window texts code page 1252, so an accented
    // one such as "Triée" must be converted.
    m_strCaption = Utf8ToCp1252(caption).c_str();
    m_Tree->m_SortedPage = sorted ? 1 : 0;
}

CUviewPPageTree::~CUviewPPageTree() = default;

void CUviewPPageTree::BuildTemplate(CDialogTemplate& t)
{
    t.Caption(m_strCaption);
}

BOOL CUviewPPageTree::OnInitDialog()
{
    // The tree is created before the base initialisation, and a second call keeps the existing
    // window. The sorted page goes without TVS_SHOWSELALWAYS, so its selection is not drawn while
    // the focus is elsewhere.
    if (!m_Tree->m_hWnd) {
        CRect r;
        GetClientRect(&r);
        DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT;
        if (!m_Tree->m_SortedPage)
            style |= TVS_SHOWSELALWAYS;
        m_Tree->Create(style, r, this, m_TreeId);
        m_Tree->SetImageList(&SidePanelImages(), TVSIL_NORMAL);
    }
    CPropertyPage::OnInitDialog();
    return TRUE;
}

void CUviewPPageTree::DoDataExchange(CDataExchange* pDX)
{
    CPropertyPage::DoDataExchange(pDX);
}

void CUviewPPageTree::FitTree(int width, int height)
{
    // WM_SIZE can arrive before the tree window exists or with a zero size; both are ignored and
    // the tree keeps its last size.
    if (m_Tree->m_hWnd && width > 0 && height > 0)
        m_Tree->MoveWindow(0, 0, width, height);
}

void CUviewPPageTree::RegisterHandlers(CHandlerTable& table)
{
    CPropertyPage::RegisterHandlers(table);
    table.OnSize([this](UINT, int cx, int cy) { FitTree(cx, cy); });
}

// ---- CUviewPPage1

CUviewPPage1::CUviewPPage1() : CUviewPPageTree(IDD, IDC_TREE, "Type", false)
{
    // A successful load means the program already has the table, and then neither the keys nor the
    // strings are registered. Otherwise both are, and the load is repeated below.
    if (!LoadAccelerators(nullptr, MAKEINTRESOURCE(IDR_ACCELERATORS))) {
        RegisterSideViewAccelerators();
        RegisterSideViewStrings();
    }
    m_Accelerators = LoadAccelerators(nullptr, MAKEINTRESOURCE(IDR_ACCELERATORS));
}

BOOL CUviewPPage1::PreTranslateMessage(MSG* msg)
{
    // Commands go to the side view rather than to this page. The translation must come before the
    // base call, whose dialog keyboard handling would otherwise take Tab, Escape and the arrows.
    CUsinages_View* view = m_Tree->m_SideView;
    if (view && view->m_hWnd && m_Accelerators && TranslateAccelerator(view->m_hWnd, m_Accelerators, msg))
        return TRUE;
    return CPropertyPage::PreTranslateMessage(msg);
}

// ---- CUviewPPage2

CUviewPPage2::CUviewPPage2() : CUviewPPageTree(IDD, IDC_TREE, "Triée", true) {}

BOOL CUviewPPage2::OnInitDialog()
{
    CUviewPPageTree::OnInitDialog();
    // The base sizes the tree just when it creates it; fitting it again also covers a window that
    // already existed.
    CRect r;
    GetClientRect(&r);
    FitTree(r.Width(), r.Height());
    return TRUE;
}
