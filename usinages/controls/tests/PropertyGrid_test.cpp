// The property grid on a dialog's static control: its adds and values, its display, its
// editors driven by mouse and keys, the notifications it sends and its dialogs.
#include "ControlsTestKit.h"

#include "controls/DynDialog.h"
#include "controls/PropertyGrid.h"
#include "controls/PropertyGridEditors.h"
#include "ui/DateTimeCtrls.h"
#include "ui/SysUi.h"

#include <chrono>
#include <clocale>
#include <memory>
#include <thread>

namespace {

// The static built into the host's template and the call that subclasses it must use the same id.
constexpr UINT kGridId = 1813;

// Fixture that puts the grid under test in place of a static control on a real dialog. The dialog
// plays the grid's owner: it records the messages it is sent, and the tests read them back through
// Changes() and host->Of().
class PropertyGridTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        UiTestReset();
        host = std::make_unique<CHostDialog>();
        host->watched = {GM_ITEMCHANGED, GM_PICKPOINT, GM_NOSELECTION};
        host->build = [](CDialogTemplate& t) { t.Row().Static(kGridId, "", 320); };
        ASSERT_TRUE(host->Open(360, 320));
        CWnd* st = host->GetDlgItem(kGridId);
        ASSERT_NE(st, nullptr);
        // This size matters to the tests: 32 rows need a scroll bar here, 6 do not, and a splitter
        // at x = 150 lies between the two limits.
        st->MoveWindow(10, 10, 320, 240);
        // Subclassing attaches the grid to the window the dialog has already made, so the dialog
        // is its parent and receives its notifications.
        ASSERT_TRUE(grid.SubclassDlgItem(kGridId, host.get()));
        UiTestProcessEvents();
    }
    void TearDown() override
    {
        // The order matters: editors close while the grid still has its window, then the grid lets
        // go of the static before the dialog destroys it.
        grid.CloseEditors();
        grid.UnsubclassWindow();
        host->DestroyWindow();
        UiTestProcessEvents();
    }
    PropertyGridItem* Item(int h) { return grid.FindItem(h); }
    // Gives a client point 10 pixels into the value cell, at mid-height. Rows are laid out first
    // because adding items, folding or moving the splitter leaves the stored rectangles out of
    // date. The handle must exist, since the item is used without a check.
    CPoint ValuePoint(int h)
    {
        grid.LayoutRows();
        const CRect r = Item(h)->valueRect;
        return CPoint(r.left + 10, r.top + r.Height() / 2);
    }
    // Same as ValuePoint but 20 pixels into the name cell. A click there is used to select an
    // item.
    CPoint NamePoint(int h)
    {
        grid.LayoutRows();
        const CRect r = Item(h)->nameRect;
        return CPoint(r.left + 20, r.top + r.Height() / 2);
    }
    // Pending events are run after the release, so whatever the click opens is ready when the
    // caller looks for it.
    void Click(CPoint p)
    {
        UiTestMouse(&grid, WM_LBUTTONDOWN, p);
        UiTestMouse(&grid, WM_LBUTTONUP, p);
        UiTestProcessEvents();
    }
    // Lists the handles of the changed items in the order the host was told, since the start of
    // the test or the last host->log.clear().
    std::vector<WPARAM> Changes() const
    {
        std::vector<WPARAM> v;
        for (const Logged& l : host->Of(GM_ITEMCHANGED))
            v.push_back(l.wParam);
        return v;
    }
    // Returns an empty string when no editor is open, so the tests that need one first check
    // GetEditor() or the spin.
    CString EditText()
    {
        CString s;
        if (grid.GetEditor())
            grid.GetEditor()->GetWindowText(s);
        return s;
    }
    // Runs events in 20 ms turns until the time is up. One long sleep would hold up the grid's
    // timer, and its delayed notification would not arrive.
    static void Wait(int ms)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < end) {
            UiTestProcessEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    // Declared before the grid so that the grid object is destroyed first.
    std::unique_ptr<CHostDialog> host;
    CPropertyGrid grid;
};

// The grid of the pictures: one section per family, every kind of value.
struct Filled
{
    // The first row holds section ids, the second item handles. The two are used with different
    // lookups, FindSection and FindItem.
    int general, numbers, geometry;
    int text, multi, integer, real, choice, boolean, colour, date, point3, point2, file;
};

Filled Fill(CPropertyGrid& g)
{
    Filled f{};
    f.general = g.AddSection("G\xE9n\xE9ral");
    f.numbers = g.AddSection("Valeurs");
    f.geometry = g.AddSection("G\xE9om\xE9trie");
    f.text = g.AddItem(f.general, "Nom", PIK_TEXT, "C:\\Mivo\\data\\pieces\\support_moteur.usi");
    f.multi = g.AddTextItem(f.general, "Texte", "Ligne 1\r\nLigne 2");
    // AddItem takes the starting value through a pointer whose type must match the kind: text for
    // PIK_TEXT and PIK_FILE, a COleDateTime for the date kinds, a LOGFONT for PIK_FONT.
    const COleDateTime d(2024, 5, 17, 10, 30, 0);
    f.date = g.AddItem(f.general, "Date", PIK_DATETIME, &d);
    f.file = g.AddItem(f.general, "Fichier", PIK_FILE, "C:\\Mivo\\pp_config\\iso.dpp");
    // The last three numbers are the step, the minimum and the maximum. The flag just before them
    // adds the item with no defined value when true.
    f.integer = g.AddIntegerItem(f.numbers, "Nombre", 4, "", true, false, 1, 0, 10);
    f.real = g.AddDoubleItem(f.numbers, "Hauteur", 2.5, "%.2f mm", true, false, 0.5, 0, 20);
    f.choice = g.AddComboItem(f.numbers, "Police", {"Standard", "Gras", "Italique"}, 1);
    f.boolean = g.AddBoolItem(f.numbers, "Arrondi", true);
    f.colour = g.AddColourItem(f.numbers, "Couleur", RGB(255, 128, 0));
    f.point3 = g.AddPoint3DItem(f.geometry, "Origine", 1.5, 2, 0);
    f.point2 = g.AddPoint2DItem(f.geometry, "Centre", 10.25, -3, 0);
    return f;
}

} // namespace

TEST_F(PropertyGridTest, AddsRefuseDuplicatesAndUnknownSectionsAndGettersCheckKinds)
{
    const int a = grid.AddSection("A");
    const int b = grid.AddSection("B");
    const int first = grid.AddBoolItem(a, "Oui", true);
    // A name can be used once in a section. A repeat gives -1 even with another value, while
    // section B below accepts the same name.
    EXPECT_EQ(grid.AddBoolItem(a, "Oui", false), -1);
    const int other = grid.AddBoolItem(b, "Oui", false);
    EXPECT_GE(other, 0);
    EXPECT_NE(other, first);   // handles are unique in the whole grid
    EXPECT_EQ(grid.AddIntegerItem(99, "X", 1), -1);
    // A section inserted before another.
    const int c = grid.AddSection("C", false, b);
    ASSERT_EQ(grid.GetSections().size(), 3u);
    // The sections now run A, C, B, so the one added last has index 1.
    EXPECT_EQ(grid.GetSections()[1]->id, c);

    // The literal is cut in two because a hex escape takes every hex digit that follows: without
    // the cut, the f of "fini" would join \xE9. The "R\xE9" "el" below is cut for its e.
    const int undef = grid.AddIntegerItem(a, "Ind\xE9" "fini", 5, "", true, true);
    const int real = grid.AddDoubleItem(a, "R\xE9" "el", 1.25);
    int i = 0;
    double d = 0;
    bool flag = false;
    // The integer getter refuses for two separate reasons: here the item is undefined, and on the
    // next line it holds a real.
    EXPECT_FALSE(grid.GetIntValue(undef, i));
    EXPECT_FALSE(grid.GetIntValue(real, i));
    EXPECT_TRUE(grid.GetDoubleValue(real, d));
    EXPECT_DOUBLE_EQ(d, 1.25);
    EXPECT_FALSE(grid.GetBoolValue(real, flag));
    EXPECT_FALSE(grid.GetDoubleValue(12345, d));
    EXPECT_TRUE(grid.GetBoolValue(first, flag));
    EXPECT_TRUE(flag);
    // Setters by kind; they notify nobody.
    EXPECT_FALSE(grid.SetTextValue(real, "x"));
    EXPECT_TRUE(grid.SetDoubleValue(real, 3.5));
    EXPECT_FALSE(grid.SetPointValue(real, 1, 2, 3));
    const int pt = grid.AddPoint3DItem(a, "P", 0, 0, 0, true, true);
    double x, y, z;
    EXPECT_FALSE(grid.GetPointValue(pt, x, y, z));
    // Setting a value also makes an undefined item defined, which is why the getter refused before
    // this call and succeeds after it.
    EXPECT_TRUE(grid.SetPointValue(pt, 1, 2, 3));
    EXPECT_TRUE(grid.GetPointValue(pt, x, y, z));
    EXPECT_DOUBLE_EQ(z, 3);
    // The log has not been cleared since SetUp, so this covers the adds and the refused calls as
    // well as the setters.
    EXPECT_TRUE(Changes().empty());
    // An unknown handle is answered as disabled.
    EXPECT_FALSE(grid.IsItemEnabled(999));
    EXPECT_TRUE(grid.EnableItem(pt, false));
    EXPECT_FALSE(grid.IsItemEnabled(pt));

    // Steps: a real step up to 0.01 stores no range, an integer step does.
    const int fine = grid.AddDoubleItem(a, "Fin", 1, "", true, false, 0.005, 0, 2);
    EXPECT_EQ(Item(fine)->step, 0);
    // The maximum of 2 passed above is dropped together with the step of 0.005, leaving the item
    // without an upper limit.
    EXPECT_EQ(Item(fine)->maximum, DBL_MAX);
    const int count = grid.AddIntegerItem(a, "Compte", 3, "", true, false, 1, 0, 10);
    EXPECT_EQ(Item(count)->step, 1);
    EXPECT_EQ(Item(count)->maximum, 10);
    // Each header and each item takes one row: 3 sections and the 7 items accepted. The two
    // refused adds take no room.
    EXPECT_EQ(grid.GetContentHeight(), grid.rowHeight * (3 + 7));
}

TEST_F(PropertyGridTest, SpinsStepRealAndIntegerItemsWithinTheirRange)
{
    const int s = grid.AddSection("S");
    const int fine = grid.AddDoubleItem(s, "Fin", 1, "", true, false, 0.005, 0, 2);
    Click(ValuePoint(fine));
    ASSERT_NE(grid.GetEditor(), nullptr);
    EXPECT_EQ(grid.GetSecondary(), nullptr);   // no spin without a stored step

    const int real = grid.AddDoubleItem(s, "Pas", 0, "", true, false, 0.5, 0, 2);
    Click(ValuePoint(real));
    CPropertyGridSpin* spin = grid.GetSpin();
    ASSERT_NE(spin, nullptr);
    EXPECT_STREQ(EditText().GetString(), "0");
    // Four steps of 0.5 lead from 0 to the maximum of 2, and the fifth click stays there. The text
    // drops trailing zeros: "1", not "1.0".
    const char* shown[] = {"0.5", "1", "1.5", "2", "2"};
    const double values[] = {0.5, 1, 1.5, 2, 2};
    for (int k = 0; k < 5; ++k) {
        ASSERT_TRUE(UiTestClickSpinArrow(spin, TRUE));
        UiTestProcessEvents();
        double v = -1;
        ASSERT_TRUE(grid.GetDoubleValue(real, v));
        EXPECT_DOUBLE_EQ(v, values[k]) << k;
        EXPECT_STREQ(EditText().GetString(), shown[k]) << k;
    }
    // The value changed four times but five messages were sent: a click at the limit still
    // notifies the host.
    EXPECT_EQ(Changes().size(), 5u);
    EXPECT_FALSE(grid.HasPendingText());   // the spin types nothing

    // Steps count from the current value and are cut at the limit: 10 + 3 = 13, then 13 + 3 = 16
    // becomes 14.
    const int integer = grid.AddIntegerItem(s, "Entier", 10, "", true, false, 3, 0, 14);
    Click(ValuePoint(integer));
    spin = grid.GetSpin();
    ASSERT_NE(spin, nullptr);
    int n = 0;
    UiTestClickSpinArrow(spin, TRUE);
    ASSERT_TRUE(grid.GetIntValue(integer, n));
    EXPECT_EQ(n, 13);
    EXPECT_STREQ(EditText().GetString(), "13");
    UiTestClickSpinArrow(spin, TRUE);
    ASSERT_TRUE(grid.GetIntValue(integer, n));
    EXPECT_EQ(n, 14);
    EXPECT_STREQ(EditText().GetString(), "14");

    // The positions never exceed 32767.
    spin->SetRangeAndStep(0, 1e9, 0.5);
    // The range asks for 1e9 / 0.5 = 2,000,000,000 positions, which is cut to 32767. The smaller
    // range further down fits: 10 / 0.5 = 20.
    EXPECT_EQ(spin->m_positions, 32767);
    int lo = -1, hi = -1;
    spin->GetRange32(lo, hi);
    EXPECT_EQ(hi, 32767);
    spin->SetRangeAndStep(0, 10, 0.5);
    EXPECT_EQ(spin->m_positions, 20);
}

TEST_F(PropertyGridTest, DisplayTextsAndPointsReadInTheCLocale)
{
    const double p[3] = {1.5, 2, 0};
    EXPECT_STREQ(CPropertyGrid::FormatPoint(p, true).GetString(), "X1.5 Y2 Z0");
    // With false the third coordinate is left out even though the array still holds it.
    EXPECT_STREQ(CPropertyGrid::FormatPoint(p, false).GetString(), "X1.5 Y2");
    // Coordinates are rounded to four decimals and lose their trailing zeros. -0.00001 rounds to
    // zero but keeps its sign, hence "X-0", and 3.14159 becomes 3.1416.
    const double q[3] = {-0.00001, 120, 3.14159};
    EXPECT_STREQ(CPropertyGrid::FormatPoint(q, true).GetString(), "X-0 Y120 Z3.1416");

    const int s = grid.AddSection("S");
    const int pt = grid.AddPoint3DItem(s, "P", 7, 8, 9);
    // The name is copied because the text setlocale returns may be overwritten by the next call to
    // it.
    const std::string before = std::setlocale(LC_NUMERIC, nullptr);
    for (const char* locale : {"C", "fr_FR.UTF-8"}) {
        // French writes decimals with a comma, so it would show any parsing that follows the
        // locale. Where the system does not have that locale, setlocale returns null and the round
        // is skipped.
        if (!std::setlocale(LC_NUMERIC, locale))
            continue;
        grid.SetPointValue(pt, 7, 8, 9);
        // The comma is not a decimal sign in either locale: X reads 10 and stops. The 5 after it
        // is not taken as the next coordinate, since Y comes out as -2.
        grid.ApplyEditText(Item(pt), "X 10,5 / Y -2 / Z 3");
        double x, y, z;
        ASSERT_TRUE(grid.GetPointValue(pt, x, y, z));
        EXPECT_DOUBLE_EQ(x, 10) << locale;
        EXPECT_DOUBLE_EQ(y, -2) << locale;
        EXPECT_DOUBLE_EQ(z, 3) << locale;
        // The locale is part of the name because a second item with the same name in this section
        // would be refused, and Item(real) would then find nothing.
        const int real = grid.AddDoubleItem(s, CString("R\xE9" "el ") + locale, 0);
        grid.ApplyEditText(Item(real), "2.75");
        EXPECT_DOUBLE_EQ(Item(real)->realValue, 2.75) << locale;
    }
    // The locale belongs to the whole process, so it is put back before the other checks and tests
    // run.
    std::setlocale(LC_NUMERIC, before.c_str());
    // Fewer numbers: the rest keep their values; an empty text changes nothing.
    grid.SetPointValue(pt, 7, 8, 9);
    grid.ApplyEditText(Item(pt), "X4 Y+5");
    EXPECT_DOUBLE_EQ(Item(pt)->point[0], 4);
    EXPECT_DOUBLE_EQ(Item(pt)->point[1], 5);
    EXPECT_DOUBLE_EQ(Item(pt)->point[2], 9);
    grid.ApplyEditText(Item(pt), "");
    EXPECT_DOUBLE_EQ(Item(pt)->point[0], 4);

    const int multi = grid.AddTextItem(s, "M", "a\r\nb");
    // The two characters of a line break are shown as one paragraph sign, 0xB6, so the text fits
    // on one row. The stored value keeps its \r\n.
    EXPECT_STREQ(grid.GetItemValueText(multi).GetString(), "a\xB6" "b");
    // Index 3 is one past the last of the three entries. The add accepts it and the item shows an
    // empty text.
    const int choice = grid.AddComboItem(s, "Choix", {"un", "deux", "trois"}, 3);
    ASSERT_GE(choice, 0);
    EXPECT_TRUE(grid.GetItemValueText(choice).IsEmpty());
    const int colour = grid.AddColourItem(s, "Couleur", RGB(255, 128, 0));
    EXPECT_STREQ(grid.GetItemValueText(colour).GetString(), "255; 128; 0");
    const int formatted = grid.AddDoubleItem(s, "F", 2.5, "%.2f mm");
    // The format is applied to the display alone; the other checks read the plain number from the
    // item.
    EXPECT_STREQ(grid.GetItemValueText(formatted).GetString(), "2.50 mm");
    const int integer = grid.AddIntegerItem(s, "I", 42);
    EXPECT_STREQ(grid.GetItemValueText(integer).GetString(), "42");
    COleDateTime nullDate;
    nullDate.SetStatus(COleDateTime::null);
    const int date = grid.AddItem(s, "D", PIK_DATE, &nullDate);
    EXPECT_TRUE(grid.GetItemValueText(date).IsEmpty());
    LOGFONT lf{};
    std::strcpy(lf.lfFaceName, "Arial");
    lf.lfHeight = -16;
    const int font = grid.AddItem(s, "Fonte", PIK_FONT, &lf);
    // A font shows its face name without the height set above.
    EXPECT_STREQ(grid.GetItemValueText(font).GetString(), "Arial");

    // A double click on a defined choice wraps it round; an undefined one stays.
    Click(ValuePoint(choice));
    // The click selected the item and opened its list. The list is closed so that the double click
    // meets a selected item with no editor open.
    grid.CloseEditors();
    UiTestMouse(&grid, WM_LBUTTONDBLCLK, NamePoint(choice));
    EXPECT_EQ(Item(choice)->intValue, 1);   // (3 + 1) % 3
    const int undefinedChoice = grid.AddComboItem(s, "U", {"un", "deux", "trois"}, 0, true, true);
    Click(NamePoint(undefinedChoice));
    grid.CloseEditors();
    UiTestMouse(&grid, WM_LBUTTONDBLCLK, NamePoint(undefinedChoice));
    EXPECT_EQ(Item(undefinedChoice)->intValue, 0);
    EXPECT_TRUE(Item(undefinedChoice)->undefined);
}

TEST_F(PropertyGridTest, EmptyGridsBoldValuesAndTheColourSwatch)
{
    grid.emptyText = "Aucun param\xE8tre";
    grid.Invalidate();
    {
        CGrab g(&grid);
        ASSERT_TRUE(g.ok);
        // Only the text: nothing in the band colour.
        EXPECT_EQ(g.Count(grid.bandColour, CRect(0, 0, g.Width(), g.Height())), 0);
        EXPECT_GT(g.Count(grid.nameTextColour, CRect(0, 0, g.Width(), g.Height())), 0);
    }
    const int s = grid.AddSection("S");
    grid.AddSection("T");
    grid.FitNameColumn();
    // Headers have no name cell, so with two sections and no item the fitted column is zero wide.
    EXPECT_EQ(grid.splitX, 0);

    const int colour = grid.AddColourItem(s, "Couleur", RGB(0, 160, 0));
    const int real = grid.AddDoubleItem(s, "Valeur", 1.0);
    grid.FitNameColumn();
    EXPECT_GT(grid.splitX, 20);
    // The new column width moves the value cells, so their rectangles are worked out again before
    // one is read.
    grid.LayoutRows();
    const CRect cell = Item(colour)->valueRect;
    {
        CGrab g(&grid);
        // The sample is taken 4 pixels plus half a row from the cell's left edge and half a row
        // down, where the swatch is painted.
        EXPECT_EQ(g.At(cell.left + 4 + grid.rowHeight / 2, cell.top + grid.rowHeight / 2), RGB(0, 160, 0));
    }
    // A changed value is drawn bold with boldModified.
    grid.boldModified = true;
    const CRect vr = Item(real)->valueRect;
    int normal = 0, bold = 0;
    {
        CGrab g(&grid);
        // Base count for the comparison: the item still has its first value, so it is drawn in the
        // normal weight.
        normal = g.Count(grid.valueTextColour, vr);
    }
    // Going to 8 and back to 1 leaves the item unmodified: IsModified compares the value with its
    // reference and does not remember that a setter ran.
    grid.SetDoubleValue(real, 8.0);
    grid.SetDoubleValue(real, 1.0);
    EXPECT_FALSE(Item(real)->IsModified());
    grid.SetDoubleValue(real, 1.5);
    EXPECT_TRUE(Item(real)->IsModified());
    grid.SetDoubleValue(real, 1.0);
    Item(real)->undefined = false;
    // Changing the reference instead of the value keeps the same characters on screen. Both counts
    // then measure the same text, and the larger one can come only from the heavier strokes.
    Item(real)->referenceValue.realValue = 2.0;   // the reference taken when it was added differs
    grid.Invalidate();
    {
        CGrab g(&grid);
        bold = g.Count(grid.valueTextColour, vr);
    }
    EXPECT_GT(bold, normal);
}

TEST_F(PropertyGridTest, PopupListsForBooleansAndChoices)
{
    const int s = grid.AddSection("S");
    const int flag = grid.AddBoolItem(s, "Arrondi", true, true, true);
    Click(ValuePoint(flag));
    auto* list = dynamic_cast<CPropertyGridCombo*>(grid.GetPopup());
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->m_entries.size(), 2u);
    // These are the default texts; SetBoolTexts replaces them, as the picture test does. True
    // comes first, so row 0 stands for true.
    EXPECT_STREQ(list->m_entries[0].GetString(), "True");
    {
        CGrab g(list);
        EXPECT_EQ(list->m_selected, 0);   // painted: the first row is highlighted
        EXPECT_EQ(g.At(6, 1 + list->m_rowHeight / 2), grid.highlightColour);
    }
    // The middle of the second row: 1 pixel of border, one full row, then half a row. That row is
    // False.
    const CPoint second(10, 1 + list->m_rowHeight + list->m_rowHeight / 2);
    UiTestMouse(list, WM_LBUTTONDOWN, second);
    UiTestMouse(list, WM_LBUTTONUP, second);
    UiTestProcessEvents();
    bool value = true;
    ASSERT_TRUE(grid.GetBoolValue(flag, value));
    EXPECT_FALSE(value);
    EXPECT_EQ(grid.GetPopup(), nullptr);
    EXPECT_EQ(Changes(), (std::vector<WPARAM>{static_cast<WPARAM>(flag)}));

    const int choice = grid.AddComboItem(s, "Police", {"Standard", "Gras", "Italique"}, 0);
    Click(ValuePoint(choice));
    list = dynamic_cast<CPropertyGridCombo*>(grid.GetPopup());
    ASSERT_NE(list, nullptr);
    // One Down more than needed, and then some: from entry 0 four presses stop at 2, the last
    // entry. The list does not wrap, unlike Down in the grid itself.
    for (int k = 0; k < 4; ++k)
        list->SendMessage(WM_KEYDOWN, VK_DOWN, 0);
    EXPECT_EQ(list->m_selected, 2);
    list->SendMessage(WM_KEYDOWN, VK_RETURN, 0);
    int index = -1;
    ASSERT_TRUE(grid.GetIntValue(choice, index));
    EXPECT_EQ(index, 2);
    // Escape discards.
    Click(ValuePoint(choice));
    list = dynamic_cast<CPropertyGridCombo*>(grid.GetPopup());
    ASSERT_NE(list, nullptr);
    list->SendMessage(WM_KEYDOWN, VK_UP, 0);
    // The handle is kept beforehand so that the check after Escape does not have to go through the
    // list object, which has been closed by then.
    const HWND h = list->m_hWnd;
    list->SendMessage(WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_FALSE(::IsWindow(h));
    ASSERT_TRUE(grid.GetIntValue(choice, index));
    // The arrow key moved the list's selection, but the item changes only when an entry is
    // accepted.
    EXPECT_EQ(index, 2);
}

TEST_F(PropertyGridTest, TypingNotifiesOnceASecondAfterOrAtEnterAndEscapeRestores)
{
    const int s = grid.AddSection("S");
    const int integer = grid.AddIntegerItem(s, "Nombre", 4);
    Click(ValuePoint(integer));
    ASSERT_NE(grid.GetEditor(), nullptr);
    EXPECT_STREQ(EditText().GetString(), "4");
    // The result is 12 and not 412, so typing replaces the text the editor opened with.
    UiTestChars(grid.GetEditor(), "12");
    UiTestProcessEvents();
    // Typed text is held as pending first. The host hears nothing until the delay ends or Enter is
    // pressed, so one number typed in two keys gives one message.
    EXPECT_TRUE(grid.HasPendingText());
    EXPECT_TRUE(Changes().empty());
    // 1300 ms leaves some margin over the one-second delay.
    Wait(1300);
    EXPECT_EQ(Changes(), (std::vector<WPARAM>{static_cast<WPARAM>(integer)}));
    int n = 0;
    ASSERT_TRUE(grid.GetIntValue(integer, n));
    EXPECT_EQ(n, 12);

    host->log.clear();
    grid.CloseEditors();
    Click(ValuePoint(integer));
    ASSERT_NE(grid.GetEditor(), nullptr);
    UiTestChars(grid.GetEditor(), "7");
    // Enter applies the text at once. It must also cancel the delayed message, which the second
    // wait checks by finding the count still at 1.
    UiTestKey(grid.GetEditor(), VK_RETURN);
    UiTestProcessEvents();
    EXPECT_EQ(Changes().size(), 1u);
    ASSERT_TRUE(grid.GetIntValue(integer, n));
    EXPECT_EQ(n, 7);
    Wait(1300);
    EXPECT_EQ(Changes().size(), 1u);   // not again
    EXPECT_EQ(grid.GetEditor(), nullptr);

    const int text = grid.AddItem(s, "Nom", PIK_TEXT, "piece");
    host->log.clear();
    Click(ValuePoint(text));
    ASSERT_NE(grid.GetEditor(), nullptr);
    UiTestChars(grid.GetEditor(), "abc");
    EXPECT_STREQ(grid.GetPendingText().GetString(), "abc");
    UiTestKey(grid.GetEditor(), VK_ESCAPE);
    UiTestProcessEvents();
    EXPECT_STREQ(Item(text)->textValue.GetString(), "piece");
    // Escape sends one change too, although the item is back to "piece". A host must therefore not
    // take each message as proof of a new value.
    EXPECT_EQ(Changes(), (std::vector<WPARAM>{static_cast<WPARAM>(text)}));
}

TEST_F(PropertyGridTest, TabOpensTheNextEditorAndKeysFoldSections)
{
    const int a = grid.AddSection("A");
    const int b = grid.AddSection("B");
    const int first = grid.AddIntegerItem(a, "Un", 1);
    const int second = grid.AddDoubleItem(a, "Deux", 2);
    grid.AddIntegerItem(b, "Trois", 3);
    Click(ValuePoint(first));
    ASSERT_NE(grid.GetEditor(), nullptr);
    UiTestKey(grid.GetEditor(), VK_TAB);
    UiTestProcessEvents();
    // Tab both moves the selection to the next item and opens its editor, with that item's own
    // text in it.
    EXPECT_EQ(grid.GetSelectedItem(), second);
    ASSERT_NE(grid.GetEditor(), nullptr);
    EXPECT_STREQ(EditText().GetString(), "2");
    // Past the last item of A comes section B's header.
    grid.CloseEditors();
    // Focus goes back to the grid because the next keys are meant for it and not for an editor.
    grid.SetFocus();
    UiTestKey(&grid, VK_DOWN);
    // Item and section selection exclude each other here: with a header selected, the item handle
    // is -1.
    EXPECT_EQ(grid.GetSelectedItem(), -1);
    EXPECT_EQ(grid.GetSelectedSection(), b);

    auto collapsed = [&](int id) { return grid.FindSection(id)->collapsed; };
    // '/' folds and '*' unfolds all the sections, while '-', '+', Left and Right act on the
    // selected one.
    grid.SendMessage(WM_CHAR, '/', 0);
    EXPECT_TRUE(collapsed(a));
    EXPECT_TRUE(collapsed(b));
    grid.SendMessage(WM_CHAR, '*', 0);
    EXPECT_FALSE(collapsed(a));
    grid.SendMessage(WM_CHAR, '-', 0);   // the selected section B
    EXPECT_TRUE(collapsed(b));
    EXPECT_FALSE(collapsed(a));
    grid.SendMessage(WM_CHAR, '+', 0);
    EXPECT_FALSE(collapsed(b));
    grid.SendMessage(WM_KEYDOWN, VK_LEFT, 0);
    EXPECT_TRUE(collapsed(b));
    grid.SendMessage(WM_KEYDOWN, VK_RIGHT, 0);
    EXPECT_FALSE(collapsed(b));
    // Down wraps round to the first element.
    grid.SendMessage(WM_KEYDOWN, VK_DOWN, 0);
    // The first Down goes from B's header to its item "Trois", the second wraps to A's header.
    // This relies on Right having unfolded B just before.
    grid.SendMessage(WM_KEYDOWN, VK_DOWN, 0);
    EXPECT_EQ(grid.GetSelectedSection(), a);
    EXPECT_EQ(grid.GetSelectedItem(), -1);
}

TEST_F(PropertyGridTest, CollapsingAndScrollingBySectionsAndRows)
{
    const int a = grid.AddSection("A");
    const int b = grid.AddSection("B");
    // 26 items go into A and 4 into B. With the 2 headers that makes the 32 rows checked below,
    // and 6 rows once A is folded.
    for (int i = 0; i < 30; ++i) {
        CString name;
        name.Format("Valeur %02d", i);
        grid.AddIntegerItem(i < 26 ? a : b, name, i);
    }
    ASSERT_TRUE(grid.IsScrollBarShown());
    int lo = 0, hi = 0;
    grid.GetScrollBar().GetScrollRange(&lo, &hi);
    EXPECT_EQ(hi, grid.rowHeight * 32);
    // The wheel: three rows per notch.
    grid.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-120)), 0);
    // The wheel distance sits in the high word as a signed value, hence the cast to WORD; a
    // negative one scrolls down.
    EXPECT_EQ(grid.GetScrollPos(), 3 * grid.rowHeight);
    grid.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(60)), 0);
    // 60 is half a notch of 120, and half a notch moves nothing by itself.
    EXPECT_EQ(grid.GetScrollPos(), 3 * grid.rowHeight);
    grid.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(120)), 0);
    EXPECT_EQ(grid.GetScrollPos(), 0);
    // LPARAM carries the scroll bar's window, as it does when a scroll bar control sends
    // WM_VSCROLL to its parent.
    grid.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_LINEDOWN, 0), reinterpret_cast<LPARAM>(grid.GetScrollBar().m_hWnd));
    EXPECT_EQ(grid.GetScrollPos(), grid.rowHeight);
    grid.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_TOP, 0), reinterpret_cast<LPARAM>(grid.GetScrollBar().m_hWnd));
    EXPECT_EQ(grid.GetScrollPos(), 0);

    // Mode 0: collapsing hides the items and shortens the range.
    grid.LayoutRows();
    // The box can be clicked at this place because the scroll position is back at 0 and the rows
    // have just been laid out.
    const CRect box = grid.FindSection(a)->boxRect;
    Click(box.CenterPoint());
    EXPECT_TRUE(grid.FindSection(a)->collapsed);
    EXPECT_FALSE(grid.IsScrollBarShown());   // 2 headers and 4 rows fit
    grid.LayoutRows();
    // The layout gives items of a folded section an empty rectangle, so ValuePoint has no usable
    // point for them.
    EXPECT_TRUE(grid.FindItem(0)->valueRect.IsRectEmpty());
    // Mode 1: no headers, the items sorted; collapsing changes nothing visible.
    grid.displayMode = 1;
    // A is unfolded again so that the two pictures differ in this flag alone. Writing the field
    // directly skips what a click does, so the scroll bar and the repaint are asked for by hand.
    grid.FindSection(a)->collapsed = false;
    grid.UpdateScrollBar();
    grid.Invalidate();
    CGrab before(&grid);
    grid.FindSection(a)->collapsed = true;
    grid.UpdateScrollBar();
    grid.Invalidate();
    CGrab after(&grid);
    ASSERT_TRUE(before.ok && after.ok);
    int differ = 0;
    // Every second pixel in both directions is compared, a quarter of the picture.
    for (int y = 0; y < before.Height(); y += 2)
        for (int x = 0; x < before.Width(); x += 2)
            differ += before.At(x, y) != after.At(x, y) ? 1 : 0;
    EXPECT_EQ(differ, 0);
}

TEST_F(PropertyGridTest, TheSplitterKeepsAFifthOfTheWidthFromEachEdge)
{
    const int s = grid.AddSection("S");
    grid.AddIntegerItem(s, "Nombre", 1);
    CRect rc;
    grid.GetClientRect(&rc);
    // One and a half rows down is the middle of the first item, below the section header.
    const int y = grid.rowHeight + grid.rowHeight / 2;
    UiTestMouse(&grid, WM_LBUTTONDOWN, CPoint(grid.splitX, y), MK_LBUTTON);
    UiTestMouse(&grid, WM_MOUSEMOVE, CPoint(3, y), MK_LBUTTON);
    // The limits use whole-number division. For a client width of 320 they would be 64 and 256, so
    // 3 is raised to the first, and a point 2 pixels from the right edge is lowered to the second.
    EXPECT_EQ(grid.splitX, rc.Width() / 5);
    UiTestMouse(&grid, WM_MOUSEMOVE, CPoint(rc.Width() - 2, y), MK_LBUTTON);
    EXPECT_EQ(grid.splitX, rc.Width() * 4 / 5);
    UiTestMouse(&grid, WM_MOUSEMOVE, CPoint(150, y), MK_LBUTTON);
    EXPECT_EQ(grid.splitX, 150);
    UiTestMouse(&grid, WM_LBUTTONUP, CPoint(150, y));
    // With the button released, this move must leave the splitter alone. A drag still in progress
    // would have taken it to the left limit.
    UiTestMouse(&grid, WM_MOUSEMOVE, CPoint(20, y));
    EXPECT_EQ(grid.splitX, 150);
}

TEST_F(PropertyGridTest, ThePickButtonAsksForAPointAndAPickedPointFillsTheItem)
{
    const int s = grid.AddSection("S");
    const int pt = grid.AddPoint3DItem(s, "Origine", 1, 2, 3);
    Click(ValuePoint(pt));
    ASSERT_NE(grid.GetEditor(), nullptr);
    EXPECT_STREQ(EditText().GetString(), "X1 Y2 Z3");
    CWnd* pick = grid.GetSecondary();
    ASSERT_NE(pick, nullptr);
    CString caption;
    pick->GetWindowText(caption);
    EXPECT_STREQ(caption.GetString(), "Pick point\nPick point");
    EXPECT_EQ(pick->GetDlgCtrlID(), static_cast<int>(IDC_PROPERTYGRID_CHILD));
    // Sends what a button sends its parent when clicked: its id and BN_CLICKED in WPARAM, its
    // window in LPARAM.
    grid.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_PROPERTYGRID_CHILD, BN_CLICKED), reinterpret_cast<LPARAM>(pick->m_hWnd));
    const auto asks = host->Of(GM_PICKPOINT);
    ASSERT_EQ(asks.size(), 1u);
    EXPECT_EQ(asks[0].wParam, static_cast<WPARAM>(pt));

    // Messages without a point change nothing.
    host->log.clear();
    // WPARAM should hold the address of three doubles; zero stands for no point.
    grid.SendMessage(GM_SETPOINT, 0, 0);
    grid.SendMessage(GM_SETPOINTVALUE, 0, 0);
    EXPECT_TRUE(host->log.empty());

    const double picked[3] = {4.5, -6, 7};
    // The array's address is passed, not a copy. SendMessage returns after the grid has handled
    // it, so a local array lives long enough.
    grid.SendMessage(GM_SETPOINT, reinterpret_cast<WPARAM>(picked), 0);
    double x, y, z;
    ASSERT_TRUE(grid.GetPointValue(pt, x, y, z));
    EXPECT_DOUBLE_EQ(x, 4.5);
    EXPECT_DOUBLE_EQ(y, -6);
    EXPECT_DOUBLE_EQ(z, 7);
    // Two entries are required before either is read. Their order is part of the contract: the
    // change comes first, so the host can read the new point when it is told that point editing
    // has ended.
    ASSERT_GE(host->log.size(), 2u);
    EXPECT_EQ(host->log[0].message, static_cast<UINT>(GM_ITEMCHANGED));
    EXPECT_EQ(host->log[0].wParam, static_cast<WPARAM>(pt));
    EXPECT_EQ(host->log[1].message, static_cast<UINT>(WM_COMMAND));
    EXPECT_EQ(LOWORD(host->log[1].wParam), ID_GRID_POINTEDITEND);
    // Receiving the point also ends the editing, so the pick button is gone.
    EXPECT_EQ(grid.GetSecondary(), nullptr);

    // 1516 takes a point only for a point item; 1517 is passed on when nothing is selected.
    const int real = grid.AddDoubleItem(s, "R", 1);
    Click(NamePoint(real));
    grid.CloseEditors();
    host->log.clear();
    grid.SendMessage(GM_SETPOINTVALUE, reinterpret_cast<WPARAM>(picked), 0);
    EXPECT_TRUE(host->Of(GM_ITEMCHANGED).empty());
    grid.SendMessage(GM_NOSELECTION, 0, 0);
    // While an item is selected the grid keeps this message to itself; once the selection is
    // cleared, the same message reaches the host.
    EXPECT_TRUE(host->Of(GM_NOSELECTION).empty());
    grid.ClearItemSelection();
    grid.SendMessage(GM_NOSELECTION, 0, 0);
    EXPECT_EQ(host->Of(GM_NOSELECTION).size(), 1u);
}

TEST_F(PropertyGridTest, MultiLineAndDateTimeDialogsChangeOnlyOnOK)
{
    grid.okText = "Valider";
    grid.cancelText = "Annuler";
    const int s = grid.AddSection("S");
    const int multi = grid.AddTextItem(s, "Texte", "Ligne 1\r\nLigne 2");
    Click(ValuePoint(multi));
    CString seen;
    // The step is queued before the dialog opens because OpenButtonEditor returns only after the
    // dialog has closed. The lambda runs during that call, so the locals it captures by reference
    // are still alive.
    UiTestPushDialogStep([&](CDialog& d) {
        d.GetWindowText(seen);
        CString okCaption;
        d.GetDlgItemText(IDOK, okCaption);
        EXPECT_STREQ(okCaption.GetString(), "Valider");
        CWnd* edit = d.GetTopWindow();
        ASSERT_NE(edit, nullptr);
        edit->SetWindowText("Une\r\nDeux\r\nTrois");
        // The picture is taken before OK is clicked, while the dialog is still on screen.
        UiTestSaveWindowImage(&d, DocImage("property_grid_text_dialog.png").c_str());
        UiTestClickButton(&d, IDOK);
    });
    EXPECT_TRUE(grid.OpenButtonEditor());
    EXPECT_STREQ(seen.GetString(), "Texte");
    EXPECT_STREQ(Item(multi)->textValue.GetString(), "Une\r\nDeux\r\nTrois");
    UiTestPushDialogStep([&](CDialog& d) {
        d.GetTopWindow()->SetWindowText("perdu");
        UiTestClickButton(&d, IDCANCEL);
    });
    EXPECT_FALSE(grid.OpenButtonEditor());
    EXPECT_STREQ(Item(multi)->textValue.GetString(), "Une\r\nDeux\r\nTrois");
    // Only the accepted dialog counts; the cancelled one left both the text and the log alone.
    EXPECT_EQ(Changes().size(), 1u);

    grid.dateLabel = "Date";
    grid.timeLabel = "Heure";
    const COleDateTime d0(2024, 5, 17, 10, 30, 0);
    const int date = grid.AddItem(s, "Quand", PIK_DATETIME, &d0);
    Click(ValuePoint(date));
    UiTestPushDialogStep([&](CDialog& d) {
        // The first picker holds the date, the second the time: change both.
        std::vector<CWnd*> pickers;
        // The pickers' ids are not known here, so ids from 1024 up are tried. Asked for its time
        // with a null pointer, a picker answers GDT_ERROR, which sets it apart from the labels and
        // buttons. The loop stops at two, with the date first because its id is lower.
        for (UINT id = 1024; id < 1024 + 100000 && pickers.size() < 2; ++id)
            if (CWnd* w = d.GetDlgItem(static_cast<int>(id)))
                if (w->SendMessage(DTM_GETSYSTEMTIME, 0, 0) == static_cast<LRESULT>(GDT_ERROR))
                    pickers.push_back(w);
        ASSERT_EQ(pickers.size(), 2u);
        SYSTEMTIME st{};
        pickers[0]->SendMessage(DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&st));
        EXPECT_EQ(st.wDay, 17);
        // The structure is read from the picker first and just the needed fields are changed, so
        // the month and the year go back as they were.
        st.wDay = 20;
        pickers[0]->SendMessage(DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&st));
        pickers[1]->SendMessage(DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&st));
        EXPECT_EQ(st.wHour, 10);
        st.wHour = 16;
        st.wMinute = 5;
        pickers[1]->SendMessage(DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&st));
        UiTestSaveWindowImage(&d, DocImage("property_grid_date_dialog.png").c_str());
        UiTestClickButton(&d, IDOK);
    });
    // A double click on an ellipsis item opens its dialog.
    grid.SendMessage(WM_LBUTTONDBLCLK, 0, 0);
    EXPECT_TRUE(UiTestUnansweredDialogs().empty());
    // The value is put together from both pickers: the day from the first and 16:05 from the
    // second, replacing the 17th at 10:30.
    const COleDateTime& v = Item(date)->dateValue;
    EXPECT_EQ(v.GetStatus(), COleDateTime::valid);
    EXPECT_EQ(v.GetDay(), 20);
    EXPECT_EQ(v.GetHour(), 16);
    EXPECT_EQ(v.GetMinute(), 5);
    UiTestPushDialogStep([&](CDialog& d) { UiTestClickButton(&d, IDCANCEL); });
    EXPECT_FALSE(grid.OpenButtonEditor());
    EXPECT_EQ(Item(date)->dateValue.GetDay(), 20);
}

TEST_F(PropertyGridTest, FileFolderAndColourEditors)
{
    const int s = grid.AddSection("S");
    const int file = grid.AddItem(s, "Fichier", PIK_FILE, "C:\\Mivo\\a.usi");
    // The first extra text depends on the kind: for a file it is the dialog's filter, for a folder
    // further down the dialog's title.
    Item(file)->textList.push_back("Usinages (*.usi)|*.usi||");
    Click(ValuePoint(file));
    UiTestPushFileDialogAnswer("C:\\Mivo\\b.usi");
    EXPECT_TRUE(grid.OpenButtonEditor());
    EXPECT_STREQ(Item(file)->textValue.GetString(), "C:\\Mivo\\b.usi");
    ASSERT_FALSE(UiTestFileDialogs().empty());
    EXPECT_STREQ(UiTestFileDialogs().back().filter.GetString(), "Usinages (*.usi)|*.usi||");
    // The dialog starts from the value the item had before the answer replaced it.
    EXPECT_STREQ(UiTestFileDialogs().back().fileName.GetString(), "C:\\Mivo\\a.usi");

    const int folder = grid.AddItem(s, "Dossier", PIK_FOLDER, "C:\\Mivo");
    Item(folder)->textList.push_back("Choisir le dossier");
    Click(ValuePoint(folder));
    UiTestPushFileDialogAnswer("", TRUE);   // an empty path keeps the value
    EXPECT_FALSE(grid.OpenButtonEditor());
    EXPECT_STREQ(Item(folder)->textValue.GetString(), "C:\\Mivo");
    const UiTestFileDialogRecord& rec = UiTestFileDialogs().back();
    EXPECT_STREQ(rec.title.GetString(), "Choisir le dossier");
    EXPECT_STREQ(rec.initialDir.GetString(), "C:\\Mivo");
    EXPECT_EQ(rec.flags, 0x49u);
    UiTestPushFileDialogAnswer("C:\\Autre");
    EXPECT_TRUE(grid.OpenButtonEditor());
    EXPECT_STREQ(Item(folder)->textValue.GetString(), "C:\\Autre");

    const int colour = grid.AddColourItem(s, "Couleur", RGB(1, 2, 3), true, true);
    Click(ValuePoint(colour));
    UiTestPushColorDialogAnswer(RGB(10, 20, 30));
    EXPECT_TRUE(grid.OpenButtonEditor());
    COLORREF c = 0;
    ASSERT_TRUE(grid.GetColourValue(colour, c));
    EXPECT_EQ(c, RGB(10, 20, 30));
    // The last colour dialog opened on the item's old colour, so the user starts from the present
    // value.
    EXPECT_EQ(UiTestColorDialogStarts().back(), RGB(1, 2, 3));
    // FALSE makes this a cancelled dialog, so the black passed with it must not reach the item.
    UiTestPushColorDialogAnswer(RGB(0, 0, 0), FALSE);
    EXPECT_FALSE(grid.OpenButtonEditor());
    ASSERT_TRUE(grid.GetColourValue(colour, c));
    EXPECT_EQ(c, RGB(10, 20, 30));
}

TEST_F(PropertyGridTest, Pictures)
{
    host->MoveWindow(40, 40, 380, 330);
    // The grid is made taller than in SetUp because Fill adds 3 sections and 11 items, 14 rows in
    // all.
    grid.MoveWindow(10, 10, 340, 300);
    grid.SetBoolTexts("Oui", "Non");
    grid.boldModified = true;
    const Filled f = Fill(grid);
    // The column is fitted after the items are added, since its width comes from their names.
    grid.FitNameColumn();
    // Moving the height from 2.5 to 3 gives the pictures a changed value, drawn bold because
    // boldModified is on.
    grid.SetDoubleValue(f.real, 3.0);
    Click(ValuePoint(f.choice));
    ASSERT_NE(grid.GetPopup(), nullptr);
    CRect area;
    host->GetWindowRect(&area);
    // The list is a window of its own, so this picture is taken from the screen over the host's
    // area. The pictures below need just the host window.
    EXPECT_TRUE(UiTestSaveScreenImage(area, DocImage("property_grid_popup_list.png").c_str()));
    grid.CloseEditors();
    Click(ValuePoint(f.real));
    ASSERT_NE(grid.GetSpin(), nullptr);
    EXPECT_TRUE(UiTestSaveWindowImage(host.get(), DocImage("property_grid_spin.png").c_str()));
    grid.CloseEditors();
    // Clicking the name and closing the editor leaves the point item selected with nothing open
    // over it for the last picture.
    Click(NamePoint(f.point3));
    grid.CloseEditors();
    EXPECT_TRUE(UiTestSaveWindowImage(host.get(), DocImage("property_grid.png").c_str()));
}
