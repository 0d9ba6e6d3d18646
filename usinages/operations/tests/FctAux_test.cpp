// The auxiliary functions: the page's rows and summaries, its block, the list record and its
// library file, the paths of each kind against closed forms, copies and transforms.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "base/CArchive.h"
#include "base/CFile.h"
#include "geometry/Goto_type.h"
#include "geometry/Matrix44.h"
#include "geometry/Tech_infos_type.h"
#include "operations/FctAux.h"
#include "shapes/FonctionsAuxiliairesDlg.h"
#include "tools/FctAuxDefUsi.h"

namespace {

// Runs the given writer on a storing archive over a memory file and returns the bytes it produced,
// so a test can compare a block character by character or feed it to LoadText.
template <class F>
std::string StoreText(F write)
{
    CMemFile file;
    {
        // The archive buffers what is written, so it is closed and leaves its scope before the
        // file length is taken. Reading the length earlier could miss the tail of the block.
        CArchive ar(&file, CArchive::store);
        write(ar);
        ar.Close();
    }
    std::string bytes(static_cast<size_t>(file.GetLength()), '\0');
    file.SeekToBegin();
    // An empty result skips the read, as there is no byte to point at.
    if (!bytes.empty())
        file.Read(&bytes[0], static_cast<UINT>(bytes.size()));
    return bytes;
}

// The reverse of StoreText: puts the bytes in a memory file and runs the given reader on a loading
// archive. Bytes the reader leaves unread are not reported, so a test must check the objects it
// filled.
template <class F>
void LoadText(const std::string& bytes, F read)
{
    CMemFile file;
    if (!bytes.empty())
        file.Write(bytes.data(), static_cast<UINT>(bytes.size()));
    // Writing left the position at the end of the file. Without this rewind the archive would find
    // nothing to load.
    file.SeekToBegin();
    CArchive ar(&file, CArchive::load);
    read(ar);
    ar.Close();
}

using Rows = std::vector<CFctAuxRow>;

// The page as OK leaves it after the rows of the kind were given these values.
CCycleFctAuxiliaire* Page(int kind, const std::vector<const char*>& values)
{
    // Values are matched to rows by index, so they must follow the order of BuildRows for that
    // kind. Surplus values are ignored, and rows without a value keep what BuildRows gave them.
    // The caller owns the page returned.
    auto* page = new CCycleFctAuxiliaire;
    Rows rows = page->BuildRows(kind);
    for (size_t i = 0; i < values.size() && i < rows.size(); ++i)
        rows[i].value = values[i];
    page->StoreRows(kind, rows);
    return page;
}

// Wraps such a page in a definition. The result is a raw pointer that the caller must place: the
// tests hold it in a unique_ptr or append it to a list or record.
CFctAuxDefUsi* Def(int kind, const std::vector<const char*>& values)
{
    auto* def = new CFctAuxDefUsi;
    def->SetCycle(Page(kind, values));
    return def;
}

// Loads a page from a block text. On storing, the page writes the opening line itself, but on
// loading it expects that line to be consumed already, hence the ReadString before Serialize.
std::unique_ptr<CCycleFctAuxiliaire> ReadBack(const std::string& block)
{
    auto page = std::make_unique<CCycleFctAuxiliaire>();
    LoadText(block, [&](CArchive& ar) {
        CString first;
        ar.ReadString(first);   // " <cycle_params>"
        page->Serialize(ar);
    });
    return page;
}

// A head on a record with the references, and a function of the definition on it.
struct Group {
    // The record comes from its member initializer, so it already exists when this body runs. The
    // references are set before the head is built on it.
    explicit Group(double a = 0, double x = 0, double y = 0, double z = 0)
    {
        record->SetReferences(a, x, y, z, 0);
        head = new CFctAux(record, 1);
    }
    ~Group()
    {
        // Functions go before the head, because each was constructed with a reference to it.
        for (CFctAux* f : functions)
            delete f;
        delete head;
    }
    // Appends the definition to the record, builds a function on it and computes its path at once,
    // so tests can read the path straight away. Numbers start at 1: the first function gets 0 + 1,
    // the second 1 + 1. The group keeps ownership of the function returned.
    CFctAux* Add(CFctAuxDefUsi* def)
    {
        record->Append(def);
        auto* f = new CFctAux(record, def, 1, static_cast<int>(functions.size()) + 1, *head);
        f->ComputeToolpath();
        functions.push_back(f);
        return f;
    }
    CFonctionsAuxiliairesDlg* record = new CFonctionsAuxiliairesDlg;
    CFctAux* head;
    std::vector<CFctAux*> functions;
};

// Gives null for a missing list or a position that is not found. A dynamic_cast of that null is
// null too, so the ASSERT_NE checks stop the test instead of dereferencing it.
CGraphicElem* At(CGrElemTree* list, int i)
{
    POSITION pos = list ? list->FindIndex(i) : nullptr;
    return pos ? list->GetAt(pos) : nullptr;
}

}  // namespace

TEST(FctAuxPage, RowsAndSummariesOfEachKind)
{
    // Values are in row order. In the expected summaries a blank field disappears, and the feed
    // unit goes with the feed: "Absolu" with mm/mn, no feed and Z -5 gives "Absolu Z-5". A spindle
    // stop drops its speed, so "Arret" with 1500 stays "Arret".
    struct Case {
        int kind;
        std::vector<const char*> values;
        const char* summary;
    } cases[] = {
        {0, {"RETOURNER PIECE"}, "RETOURNER PIECE"},
        {1, {"Optionnel"}, "Optionnel"},
        {2, {"Lateral + Centre"}, "Lateral + Centre"},
        {2, {"Centre"}, "Centre"},
        {3, {"Marche Sens Anti-Horaire", "1500"}, "Marche Sens Anti-Horaire S1500"},
        {3, {"Marche Sens Horaire", "800"}, "Marche Sens Horaire S800"},
        {3, {"Arret", "1500"}, "Arret"},
        {4, {"Incremental", "mm/tour", "0.2", "10", "", "", ""}, "Incremental F0.2 mm/tour X10"},
        {4, {"Absolu", "mm/mn", "", "", "", "-5", ""}, "Absolu Z-5"},
        {5, {"M08, #1"}, "M08, #1"},
    };
    for (const Case& c : cases) {
        std::unique_ptr<CCycleFctAuxiliaire> page(Page(c.kind, c.values));
        EXPECT_EQ(std::string(page->summary.GetString()), c.summary) << c.kind;
        EXPECT_EQ(page->kind, c.kind);
    }
    // The numbers behind the texts are checked as well, since blocks and paths use them: coolant 3
    // is both outlets (1 is lateral alone), spindle mode 2 is anticlockwise, move type 1 is
    // incremental and feed unit 1 is mm/tour.
    std::unique_ptr<CCycleFctAuxiliaire> coolant(Page(2, {"Lateral + Centre"}));
    EXPECT_EQ(coolant->coolantType, 3);
    std::unique_ptr<CCycleFctAuxiliaire> spindle(Page(3, {"Marche Sens Anti-Horaire", "1500"}));
    EXPECT_EQ(spindle->spindleMode, 2);
    std::unique_ptr<CCycleFctAuxiliaire> move(Page(4, {"Incremental", "mm/tour", "0.2", "10", "", "", ""}));
    EXPECT_EQ(move->moveType, 1);
    EXPECT_EQ(move->feedUnit, 1);
    EXPECT_DOUBLE_EQ(move->feed.GetValue(), 0.2);
    // A stop shows one row; a move shows seven, in this order.
    CCycleFctAuxiliaire stop;
    // Here the field is set directly, which checks the direction opposite to StoreRows: BuildRows
    // must turn the number 1 back into the text "Optionnel".
    stop.stopType = 1;
    ASSERT_EQ(stop.BuildRows(1).size(), 1u);
    EXPECT_EQ(std::string(stop.BuildRows(1)[0].value.GetString()), "Optionnel");
    const Rows rows = move->BuildRows(4);
    ASSERT_EQ(rows.size(), 7u);
    EXPECT_EQ(std::string(rows[1].value.GetString()), "mm/tour");
    EXPECT_EQ(std::string(rows[2].label.GetString()), "Vitesse Avance (F 0=Rapid)");
    EXPECT_EQ(std::string(rows[3].value.GetString()), "10");
    EXPECT_EQ(std::string(move->GetDescription(1, 0).GetString()), "XX  D\xE9placement Incremental F0.2 mm/tour X10");
    // The summary rebuilt after a transform says the same.
    move->RebuildMoveSummary();
    EXPECT_EQ(std::string(move->summary.GetString()), "Incremental F0.2 mm/tour X10");
}

TEST(FctAuxPage, BlocksWrittenAndReadBack)
{
    // The block is compared whole, so spaces and line ends are part of the format. Mode 2 is
    // written as BR_TYPE 8 and must come back as mode 2, not 8.
    std::unique_ptr<CCycleFctAuxiliaire> spindle(Page(3, {"Marche Sens Anti-Horaire", "1500"}));
    const std::string block = StoreText([&](CArchive& ar) { spindle->Serialize(ar); });
    EXPECT_EQ(block,
              " <cycle_params>\n <VERSION = 1.0 />\n  <FCTAUX TYPE = \"3\" #Control Broche />\n"
              "  <FCTAUX_STRING STRING= \"Marche Sens Anti-Horaire S1500\" />\n"
              "  <FCTAUX_PAR1 BR_TYPE= \"8\" SPINDLE=\"1500\" />\n </cycle_params>\n");
    auto back = ReadBack(block);
    EXPECT_EQ(back->spindleMode, 2);
    EXPECT_EQ(std::string(back->spindleSpeed.GetText().GetString()), "1500");
    EXPECT_EQ(std::string(back->summary.GetString()), "Marche Sens Anti-Horaire S1500");

    // The clockwise line has no space before "/>", unlike the anticlockwise one. The search text
    // includes that ending, so making the two alike would fail here.
    std::unique_ptr<CCycleFctAuxiliaire> clockwise(Page(3, {"Marche Sens Horaire", "800"}));
    EXPECT_NE(StoreText([&](CArchive& ar) { clockwise->Serialize(ar); }).find("BR_TYPE= \"7\" SPINDLE=\"800\"/>"),
              std::string::npos);

    std::unique_ptr<CCycleFctAuxiliaire> coolant(Page(2, {"Lateral + Centre"}));
    const std::string c = StoreText([&](CArchive& ar) { coolant->Serialize(ar); });
    EXPECT_NE(c.find("  <FCTAUX_PAR1 COOLANT_TYPE= \"3\" />\n"), std::string::npos);
    EXPECT_EQ(ReadBack(c)->coolantType, 3);

    // Texts with commas, "#", keys of the block and quotes come back exactly.
    for (const char* text : {"A, B # C", "VERSION 2, FCTAUX_PAR2", "dit \"stop\" ici", "!début"}) {
        // Kinds 0 and 5 carry free text, so it can look like the block's own syntax. A reader that
        // ended the value at the first inner quote would return only "dit " for the third text.
        std::unique_ptr<CCycleFctAuxiliaire> comment(Page(0, {text}));
        std::unique_ptr<CCycleFctAuxiliaire> pp(Page(5, {text}));
        auto a = ReadBack(StoreText([&](CArchive& ar) { comment->Serialize(ar); }));
        auto b = ReadBack(StoreText([&](CArchive& ar) { pp->Serialize(ar); }));
        EXPECT_EQ(std::string(a->fctComment.GetString()), text);
        EXPECT_EQ(std::string(a->summary.GetString()), text);
        EXPECT_EQ(std::string(b->ppFunction.GetString()), text);
        EXPECT_EQ(a->kind, 0);
        EXPECT_EQ(b->kind, 5);
    }

    // Y is left blank and must come back blank rather than as 0, because a blank axis and a typed
    // 0 mean different things to the path. Z "3,5" keeps its comma as text yet evaluates to 3.5.
    std::unique_ptr<CCycleFctAuxiliaire> move(Page(4, {"Incremental", "mm/tour", "0.2", "10", "", "3,5", "7"}));
    auto m = ReadBack(StoreText([&](CArchive& ar) { move->Serialize(ar); }));
    EXPECT_EQ(m->moveType, 1);
    EXPECT_EQ(m->feedUnit, 1);
    EXPECT_EQ(std::string(m->feed.GetText().GetString()), "0.2");
    EXPECT_EQ(std::string(m->x.GetText().GetString()), "10");
    EXPECT_EQ(std::string(m->y.GetText().GetString()), "");
    EXPECT_EQ(std::string(m->z.GetText().GetString()), "3,5");
    EXPECT_DOUBLE_EQ(m->z.GetValue(), 3.5);
    EXPECT_EQ(std::string(m->c.GetText().GetString()), "7");

    // A kind above 5 is kept and writes no parameter line.
    auto odd = ReadBack(" <cycle_params>\n  <FCTAUX TYPE = \"99\" #x />\n  <FCTAUX_PAR1 STOP_TYPE= \"1\" />\n"
                                       " </cycle_params>\n");
    EXPECT_EQ(odd->kind, 99);
    // The parameter line in the text holds STOP_TYPE 1, but parameters are read according to the
    // kind, so for kind 99 the field stays 0.
    EXPECT_EQ(odd->stopType, 0);
    EXPECT_EQ(StoreText([&](CArchive& ar) { odd->Serialize(ar); }).find("FCTAUX_PAR1"), std::string::npos);
}

TEST(FctAuxPage, DefinitionHasNoToolAndClonesItsPage)
{
    std::unique_ptr<CFctAuxDefUsi> def(Def(4, {"Absolu", "mm/mn", "500", "1", "2", "3", ""}));
    EXPECT_EQ(def->GetTool(), nullptr);
    EXPECT_EQ(def->GetToolIndex(), -1);
    EXPECT_EQ(def->GetToolDiameter(), 0.0);
    std::unique_ptr<CDefUsi> copy(def->Clone());
    auto* page = dynamic_cast<CCycleFctAuxiliaire*>(copy->cycle);
    ASSERT_NE(page, nullptr);
    // The clone must have a page of its own. With a shared one, editing the copy would change the
    // source.
    EXPECT_NE(page, def->GetPage());
    EXPECT_EQ(std::string(page->summary.GetString()), std::string(def->GetPage()->summary.GetString()));
    // Its block, and a block without a page block reads as an unchanged page.
    const std::string block = StoreText([&](CArchive& ar) { def->Serialize(ar); });
    // rfind with position 0 can match only at the start, so this is a "starts with" test.
    EXPECT_EQ(block.rfind("<machining_definition>\n<version = 1.0 />\n <cycle_params>\n", 0), 0u);
    CFctAuxDefUsi back;
    back.SetCycle(new CCycleFctAuxiliaire);
    back.GetPage()->summary = "keep";
    // The text begins at the version line, without the opening line that storing writes. It also
    // has no page block, so the summary set above must survive the load.
    LoadText("<version = 1.0 />\n</machining_definition>\n", [&](CArchive& ar) { back.Serialize(ar); });
    EXPECT_EQ(std::string(back.GetPage()->summary.GetString()), "keep");
}

TEST(FctAuxList, RowsMovesAndNewFunctions)
{
    CFonctionsAuxiliairesDlg list;
    EXPECT_EQ(std::string(list.m_Comment.GetString()), "Fonctions Auxiliaires");
    list.Append(Def(0, {"A"}));
    list.Append(Def(1, {"Normal"}));
    list.Append(Def(4, {"Absolu", "mm/tour", "0.2", "", "", "5", ""}));
    // Joins the row summaries into one string, so a single comparison checks both the order and
    // the number of rows.
    auto order = [&] {
        std::string s;
        for (int i = 0; i < list.GetCount(); ++i)
            s += std::string(list.RowSummary(i).GetString()) + ";";
        return s;
    };
    // The moves return the index where the row ends up, so a caller can keep it selected. At
    // either end the row cannot move: the same index comes back and the order is unchanged.
    EXPECT_EQ(list.MoveUp(0), 0);
    EXPECT_EQ(list.MoveDown(2), 2);
    EXPECT_EQ(order(), "A;Normal;Absolu F0.2 mm/tour Z5;");
    EXPECT_EQ(list.MoveDown(0), 1);
    EXPECT_EQ(order(), "Normal;A;Absolu F0.2 mm/tour Z5;");
    EXPECT_EQ(list.MoveUp(1), 0);
    EXPECT_EQ(order(), "A;Normal;Absolu F0.2 mm/tour Z5;");
    EXPECT_EQ(std::string(list.RowKind(2).GetString()), "D\xE9placement");

    // "Ajouter" after a move in mm/tour with feed 0.2 starts as such a move.
    std::unique_ptr<CFctAuxDefUsi> added(list.NewFunction());
    EXPECT_EQ(added->GetPage()->kind, 4);
    EXPECT_EQ(added->GetPage()->feedUnit, 1);
    EXPECT_EQ(std::string(added->GetPage()->feed.GetText().GetString()), "0.2");

    // "Copier" appends a clone; "Detruire" takes the definition out without deleting it.
    ASSERT_TRUE(list.CopyRow(0));
    EXPECT_EQ(order(), "A;Normal;Absolu F0.2 mm/tour Z5;A;");
    EXPECT_NE(list.GetAt(3), list.GetAt(0));
    // The pointer is kept before the removal so that it can be compared with the one handed over
    // later.
    CFctAuxDefUsi* second = list.GetAt(1);
    ASSERT_TRUE(list.RemoveRow(1));
    EXPECT_FALSE(list.RemoveRow(7));
    EXPECT_EQ(order(), "A;Absolu F0.2 mm/tour Z5;A;");
    // TakeRemoved passes the removed definitions to the caller, who must delete them. The failed
    // RemoveRow(7) adds no entry, hence a size of 1.
    std::vector<CFctAuxDefUsi*> removed = list.TakeRemoved();
    ASSERT_EQ(removed.size(), 1u);
    EXPECT_EQ(removed[0], second);
    delete removed[0];
    EXPECT_FALSE(list.CopyRow(-1));
}

TEST(FctAuxList, LibraryFile)
{
    CFonctionsAuxiliairesDlg two;
    two.Append(Def(0, {"ATTENTION, # bride"}));
    two.Append(Def(3, {"Marche Sens Horaire", "1200"}));
    const std::string file = StoreText([&](CArchive& ar) { two.SaveLibrary(ar); });
    EXPECT_EQ(file.rfind("<FCT_AUXILIAIRES>\n<machining_definition>\n", 0), 0u);
    // The closing tag has 18 characters and must be the very end of the file, with no line break
    // after it.
    EXPECT_EQ(file.substr(file.size() - 18), "</FCT_AUXILIAIRES>");

    CFonctionsAuxiliairesDlg empty;
    // LoadLibrary returns the number of definitions it added.
    LoadText(file, [&](CArchive& ar) { EXPECT_EQ(empty.LoadLibrary(ar), 2); });
    ASSERT_EQ(empty.GetCount(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(std::string(empty.RowKind(i).GetString()), std::string(two.RowKind(i).GetString()));
        EXPECT_EQ(std::string(empty.RowSummary(i).GetString()), std::string(two.RowSummary(i).GetString()));
    }
    EXPECT_EQ(std::string(empty.GetAt(0)->GetPage()->fctComment.GetString()), "ATTENTION, # bride");

    CFonctionsAuxiliairesDlg three;
    for (const char* t : {"1", "2", "3"})
        three.Append(Def(0, {t}));
    // Loading appends and does not replace: the three rows stay at 0 to 2 and the two from the
    // file take 3 and 4.
    LoadText(file, [&](CArchive& ar) { three.LoadLibrary(ar); });
    ASSERT_EQ(three.GetCount(), 5);
    EXPECT_EQ(std::string(three.RowSummary(2).GetString()), "3");
    EXPECT_EQ(std::string(three.RowSummary(3).GetString()), "ATTENTION, # bride");

    // No header, or random bytes: nothing added, no crash.
    CFonctionsAuxiliairesDlg none;
    // The header is still in this text, but no longer on the first line, and that is enough for
    // the load to add nothing.
    LoadText("<machining_definition>\n" + file, [&](CArchive& ar) { EXPECT_EQ(none.LoadLibrary(ar), 0); });
    // A fixed seed gives the same bytes on each run, so a failure can be repeated.
    std::mt19937 rng(7);
    for (int round = 0; round < 50; ++round) {
        std::string junk(static_cast<size_t>(rng() % 4000), '\0');
        for (char& ch : junk)
            ch = static_cast<char>(rng());
        // Odd rounds start with a valid header and opening tags, which takes the random bytes past
        // the header check and into the page reader. Even rounds are random from the first byte.
        if (round % 2)
            junk = "<FCT_AUXILIAIRES>\n<machining_definition>\n <cycle_params>\n" + junk;
        CFonctionsAuxiliairesDlg target;
        LoadText(junk, [&](CArchive& ar) { target.LoadLibrary(ar); });
        // The number of definitions read from junk is left open; what matters is that no null
        // entry got into the list.
        for (int i = 0; i < target.GetCount(); ++i)
            EXPECT_NE(target.GetAt(i), nullptr);
    }
}

TEST(FctAuxPath, TechnologyRecordsOfEachKind)
{
    // Each of these kinds yields a single record. The spindle uses three record kinds: 6 for stop,
    // 7 for clockwise and 8 for anticlockwise, with the speed as value, except that a stop gives 0
    // even when 1500 was typed. Stops and coolant carry their type number as value, while kinds 0
    // and 5 carry only text.
    struct Case {
        int kind;
        std::vector<const char*> values;
        int techKind;
        double value;
        const char* text;
    } cases[] = {
        {0, {"RETOURNER PIECE"}, 23, 0, "RETOURNER PIECE"},
        {1, {"Optionnel"}, 24, 1, ""},
        {1, {"Normal"}, 24, 0, ""},
        {2, {"Lateral + Centre"}, 25, 3, ""},
        {2, {"Lateral"}, 25, 1, ""},
        {3, {"Arret", "1500"}, 6, 0, ""},
        {3, {"Marche Sens Horaire", "1500"}, 7, 1500, ""},
        {3, {"Marche Sens Anti-Horaire", "900"}, 8, 900, ""},
        {5, {"G53 Z0"}, 15, 0, "G53 Z0"},
    };
    for (const Case& c : cases) {
        Group g;
        CFctAux* f = g.Add(Def(c.kind, c.values));
        ASSERT_EQ(f->path->GetCount(), 1) << c.kind;
        auto* t = dynamic_cast<CTech_infos_type*>(At(f->path, 0));
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->GetKind(), c.techKind);
        EXPECT_DOUBLE_EQ(t->GetValue(), c.value);
        EXPECT_EQ(std::string(t->GetText().GetString()), c.text);
        EXPECT_EQ(f->GetKind(), KIND_AUX_FUNCTION);
        EXPECT_NE(f->strategy, -1);
    }
    // A spindle stop whatever speed the page holds.
    {
        Group g;
        CFctAuxDefUsi* def = Def(3, {"Arret", "3000"});
        // Writing the field directly bypasses StoreRows, so the page holds a speed beside the stop
        // whatever StoreRows does with that row.
        def->GetPage()->spindleSpeed = "3000";
        CFctAux* f = g.Add(def);
        ASSERT_EQ(f->path->GetCount(), 1);
        EXPECT_EQ(static_cast<CTech_infos_type*>(At(f->path, 0))->GetValue(), 0.0);
    }
    // A kind outside 0 to 5 yields nothing; a head has no path.
    Group g;
    CFctAuxDefUsi* odd = Def(0, {"x"});
    // The page is built as kind 0 first and only then given the odd number, so the rows and the
    // summary are ordinary.
    odd->GetPage()->kind = 99;
    EXPECT_EQ(g.Add(odd)->path->GetCount(), 0);
    g.head->ComputeToolpath();
    EXPECT_EQ(g.head->path->GetCount(), 0);
}

TEST(FctAuxPath, MovesAgainstTheTurnedReference)
{
    // Marks an axis the move does not program, which is different from an axis programmed at 0.
    const double U = GEOM_UNSET;
    // An absolute target is turned by the angle, then shifted by the reference. At 90 with
    // reference (1, 2, 3), the point (10, 0, 4) turns to (0, 10, 4) and ends at (1, 12, 7). A
    // blank axis stays unset if its result is 0: at 30 with X 10 and reference Y -5, Y is 5 - 5 =
    // 0. An incremental move is turned but not shifted, so the references of 50 have no effect,
    // and its blank axes come out as 0.
    struct Case {
        double a, rx, ry, rz;
        std::vector<const char*> values;   // type, unit, feed, X, Y, Z, C
        int type;
        double x, y, z, feed;
    } cases[] = {
        // Only Z at angle 0: X and Y unset, Z + reference Z.
        {0, 5, 6, 7, {"Absolu", "mm/mn", "", "", "", "-2", ""}, 0, U, U, 5, 0},
        // Only X at angle 30: Y is computed, Z unset.
        {30, 0, 0, 0, {"Absolu", "mm/mn", "300", "10", "", "", ""}, 0, 10 * std::cos(M_PI / 6), 10 * std::sin(M_PI / 6), U,
         300},
        // Only X at angle 30 with a reference Y that brings Y back to 0: unset again.
        {30, 0, -5, 0, {"Absolu", "mm/mn", "", "10", "", "", ""}, 0, 10 * std::cos(M_PI / 6), U, U, 0},
        // All given at angle 90, moved by the reference.
        {90, 1, 2, 3, {"Absolu", "mm/mn", "0", "10", "0", "4", ""}, 0, 1, 12, 7, 0},
        // Incremental X 10 at angle 90: (0, 10, 0).
        {90, 50, 50, 50, {"Incremental", "mm/tour", "0.2", "10", "", "", ""}, GOTO_INCREMENTAL, 0, 10, 0, 0.2},
    };
    for (const Case& c : cases) {
        Group g(c.a, c.rx, c.ry, c.rz);
        CFctAux* f = g.Add(Def(4, c.values));
        // The unit record comes first and the move second, so the feed unit is known before the
        // feed that depends on it. The record holds 1 for mm/tour and 0 for mm/mn.
        ASSERT_EQ(f->path->GetCount(), 2);
        auto* unit = dynamic_cast<CTech_infos_type*>(At(f->path, 0));
        ASSERT_NE(unit, nullptr);
        EXPECT_EQ(unit->GetKind(), 1);
        EXPECT_EQ(unit->GetValue(), std::string(c.values[1]) == "mm/tour" ? 1.0 : 0.0);
        auto* move = dynamic_cast<CGoto_type*>(At(f->path, 1));
        ASSERT_NE(move, nullptr);
        EXPECT_EQ(move->GetMoveType(), c.type);
        const CVector p = move->GetProgrammed();
        EXPECT_NEAR(p.x, c.x, 1e-9) << c.a;
        EXPECT_NEAR(p.y, c.y, 1e-9) << c.a;
        EXPECT_NEAR(p.z, c.z, 1e-9) << c.a;
        // A blank feed and a typed 0 both give speed 0, which the page's row label describes as
        // rapid.
        EXPECT_DOUBLE_EQ(move->GetSpeed(), c.feed);
    }
}

TEST(FctAuxOperation, TextsAndMatrix)
{
    Group g(30, 10, 20, 5);
    CFctAux* move = g.Add(Def(4, {"Incremental", "mm/mn", "", "10", "", "", ""}));
    CFctAux* absolute = g.Add(Def(4, {"Absolu", "mm/mn", "", "10", "0", "0", ""}));
    EXPECT_EQ(std::string(g.head->GetListText().GetString()), "Fonctions Auxiliaires");
    g.head->state = USI_STATE_DISABLED;
    // The trailing blanks are there to show that the list text trims the comment. The "XX " prefix
    // comes from the disabled state set above.
    g.record->m_Comment = "Retournement  ";
    EXPECT_EQ(std::string(g.head->GetListText().GetString()), "XX Retournement");
    EXPECT_EQ(std::string(move->GetCycleText(0).GetString()), " D\xE9placement Incremental X10");

    CMatrix44 m;
    m.SetRotation(2, M_PI / 2);
    m.SetTranslation(1, 2, 3);
    move->Transform(m);
    // An incremental move is a direction, so the matrix turns it but its translation (1, 2, 3)
    // must not be added. The typed value (10, 0, 0) is what gets turned; the reference angle of 30
    // does not enter here.
    CVector turned(10, 0, 0);
    turned.TransformDir(m);
    EXPECT_NEAR(move->GetPage()->x.GetValue(), turned.x, 1e-9);
    EXPECT_NEAR(move->GetPage()->y.GetValue(), turned.y, 1e-9);
    // Only the start of the summary is compared, because the number after X comes from a computed
    // rotation and may carry rounding digits.
    EXPECT_EQ(std::string(move->GetPage()->summary.GetString()).rfind("Incremental X", 0), 0u);
    // The absolute move's target is its path point moved by the matrix.
    const CVector before = static_cast<CGoto_type*>(At(absolute->path, 1))->GetProgrammed();
    CVector expected;
    TransformPoint(before, m, expected);
    absolute->Transform(m);
    EXPECT_NEAR(absolute->GetPage()->x.GetValue(), expected.x, 1e-9);
    EXPECT_NEAR(absolute->GetPage()->y.GetValue(), expected.y, 1e-9);
    EXPECT_NEAR(absolute->GetPage()->z.GetValue(), expected.z, 1e-9);
    // A head moved by a matrix gets references 0.
    g.head->Transform(m);
    double a, x, y, z, d;
    g.head->GetReferences(&a, &x, &y, &z, &d);
    EXPECT_EQ(a + x + y + z + d, 0.0);
}
