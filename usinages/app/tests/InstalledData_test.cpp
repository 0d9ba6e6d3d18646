// The data files that ship with the program (usinages/app/data and usinages/app/conf): the
// tool databases of the installed machines, the materials database and the machine database.
// Each file is what the program's own writer makes of the catalogue below, is read by the
// program's own reader without a message, and is written back by the writer unchanged.
//
// The catalogue is the source of the tool and materials files: after changing it, run
//   MIVO_WRITE_INSTALLED_DATA=1 build-test/tests/app_tests --gtest_filter='InstalledData*'
// to write the files into the source tree.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "../../../fleetbank/tests/FleetbankTestUtil.h"
#include "base/msgbox.h"
#include "base/strtable.h"
#include "document/AppState.h"
#include "document/DocumentHost.h"
#include "document/UsinagesDoc.h"
#include "frame/LayerListHost.h"
#include "frame/ListCtrlLayer.h"
#include "geometry/IntersectArray.h"
#include "tools/DefUsi.h"
#include "tools/Materials.h"
#include "tools/Tool.h"
#include "tools/ToolList.h"

namespace {

namespace fs = std::filesystem;

const fs::path kAppSource = fs::path(MIVO_TEST_SOURCE_DIR).parent_path();
const fs::path kDataConf = kAppSource / "data" / "conf";
const fs::path kMachines = kAppSource / "conf" / "machines.mch";
const fs::path kExamples = kAppSource / "data" / "data";

std::string Bytes(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

bool Regenerating() { return std::getenv("MIVO_WRITE_INSTALLED_DATA") != nullptr; }

// Every message box shown while it lives, answered OK.
class Messages {
public:
    Messages()
    {
        m_previous = SetMessageBoxHandler([this](const MessageBoxRequest& r) {
            texts.push_back(Cp1252ToUtf8(r.text.GetString()));
            return IDOK;
        });
    }
    ~Messages() { SetMessageBoxHandler(m_previous); }
    std::vector<std::string> texts;

private:
    MessageBoxHandler m_previous;
};

// ------------------------------------------------------------------ the tool catalogue

constexpr double kPi = 3.14159265358979323846;

// Spindle speed for a cutting speed (m/min) on a diameter, rounded to 10 rev/min and held
// between the given limits.
int Spindle(double vc, double d, int lo, int hi)
{
    double n = vc * 1000.0 / (kPi * (d > 0.5 ? d : 0.5));
    n = std::round(n / 10.0) * 10.0;
    if (n < lo)
        n = lo;
    if (n > hi)
        n = hi;
    return static_cast<int>(n);
}

std::string Num(double v)
{
    char s[32];
    std::snprintf(s, sizeof s, "%g", v);
    return s;
}

struct Conditions {
    double vc = 0.0;      // cutting speed, m/min
    int spindle = 0;      // rev/min
    double fz = 0.0;      // feed per tooth (per revolution for drilling and turning tools)
    double feed = 0.0;    // work feed, mm/min (mm/rev with units 1)
    std::string plunge = "100%";
    double dsd = 0.0;     // standard depth of cut
    std::string dld = "50%";
    int coolant = COOLANT_LATERAL;
    int units = 0;
};

void SetConditions(CTool& t, const Conditions& c)
{
    CCutConditions& k = t.cut_conditions;
    k.cut_speed.SetValue(c.vc);
    k.spindle.SetInt(c.spindle);
    k.speed_calc = 0;
    k.toothfeed.SetValue(c.fz);
    k.feeds[FEED_WORK].SetValue(c.feed);
    k.feeds[FEED_PLUNGE] = c.plunge.c_str();
    k.DSD.SetValue(c.dsd);
    k.DLD = c.dld.c_str();
    k.coolant = c.coolant;
    k.units = c.units;
    k.sens = 1;
}

// Pocket, length and radius correctors all the tool number.
void Number(CTool& t, int n)
{
    t.poc_num.SetInt(n);
    t.cor_length.SetInt(n);
    t.cor_radius.SetInt(n);
}

using ToolPtr = std::unique_ptr<CTool>;

ToolPtr Mill(int n, int type, const std::string& desc, double d, double cut, double length, int teeth, double vc,
             double woodFactor = 1.0)
{
    auto t = std::make_unique<CTool>();
    t->Family = TOOL_FAMILY_MILL;
    t->type = type;
    Number(*t, n);
    t->description = Utf8ToCp1252(desc).c_str();
    t->diameter.SetValue(d);
    t->cut_length.SetValue(cut);
    t->length.SetValue(length);
    t->teeth_nb.SetInt(teeth);
    Conditions c;
    c.vc = vc;
    c.spindle = Spindle(vc, d, 500, woodFactor > 1.0 ? 24000 : 10000);
    double fz = 0.006 * d * woodFactor;
    fz = std::min(std::max(fz, 0.01), woodFactor > 1.0 ? 0.25 : 0.08);
    c.fz = std::round(fz * 1000.0) / 1000.0;
    c.feed = std::round(c.fz * teeth * c.spindle / 10.0) * 10.0;
    c.plunge = "30%";
    c.dsd = std::round(d * (woodFactor > 1.0 ? 50.0 : 25.0)) / 100.0;
    c.coolant = woodFactor > 1.0 ? COOLANT_SUCTION : COOLANT_LATERAL;
    SetConditions(*t, c);
    return t;
}

// Conical cutter: tip diameter, half angle of the cone, cone height.
ToolPtr Cone(int n, const std::string& desc, double tip, double halfAngle, double height, double length, int teeth,
             double vc, int spindleMax, double feed)
{
    auto t = std::make_unique<CTool>();
    t->Family = TOOL_FAMILY_MILL;
    t->type = 4;
    Number(*t, n);
    t->description = Utf8ToCp1252(desc).c_str();
    t->diameter.SetValue(tip);
    t->end_angle.SetValue(halfAngle);
    t->cut_length.SetValue(height);
    t->length.SetValue(length);
    t->teeth_nb.SetInt(teeth);
    Conditions c;
    c.vc = vc;
    c.spindle = spindleMax;
    c.fz = std::round(feed / (teeth * spindleMax) * 1000.0) / 1000.0;
    c.feed = feed;
    c.plunge = "30%";
    c.dsd = 0.5;
    SetConditions(*t, c);
    return t;
}

ToolPtr Drill(int n, int type, const std::string& desc, double d, double cut, double length, double vc, double frev)
{
    auto t = std::make_unique<CTool>();
    t->Family = TOOL_FAMILY_DRILL;
    t->type = type;
    Number(*t, n);
    t->description = Utf8ToCp1252(desc).c_str();
    t->diameter.SetValue(d);
    t->cut_length.SetValue(cut);
    t->length.SetValue(length);
    t->teeth_nb.SetInt(type == 3 ? 6 : 2);
    if (type == 1)
        t->end_angle.SetValue(118.0);
    Conditions c;
    c.vc = vc;
    c.spindle = Spindle(vc, d, 100, 6000);
    c.fz = frev;
    c.feed = std::round(frev * c.spindle);
    c.dsd = d;
    c.coolant = COOLANT_LATERAL;
    SetConditions(*t, c);
    return t;
}

ToolPtr Tap(int n, int m, double pitch, double length)
{
    auto t = std::make_unique<CTool>();
    t->Family = TOOL_FAMILY_DRILL;
    t->type = 5;
    Number(*t, n);
    t->description = ("M" + std::to_string(m) + "x" + Num(pitch)).c_str();
    t->diameter.SetValue(m);
    t->end_length.SetValue(pitch);
    t->cut_length.SetValue(2.0 * m);
    t->length.SetValue(length);
    Conditions c;
    c.vc = 8.0;
    c.spindle = Spindle(8.0, m, 100, 800);
    c.fz = pitch;
    c.feed = std::round(pitch * c.spindle * 100.0) / 100.0;
    c.dsd = 2.0 * m;
    SetConditions(*t, c);
    return t;
}

// Turning inserts: nose radius, insert angle, inscribed circle (or edge), thickness,
// holder inclination; grooving and threading tools also a cutting depth.
ToolPtr Turn(int n, int type, const std::string& desc, double nose, double insertAngle, double edge, double thickness,
             double inclination, double depth, double vc, double frev, double dsd)
{
    auto t = std::make_unique<CTool>();
    t->Family = TOOL_FAMILY_TURN;
    t->type = type;
    Number(*t, n);
    t->description = Utf8ToCp1252(desc).c_str();
    t->diameter.SetValue(nose);
    if (type != 7)
        t->end_length.SetValue(insertAngle);
    t->end_angle.SetValue(type == 7 || type == 8 ? 0.0 : 5.0);
    t->cut_length.SetValue(edge);
    if (type >= 6)
        t->length.SetValue(depth);
    t->orient_angle.SetValue(thickness);
    t->retract_value.SetValue(inclination);
    // A threading tool takes no corner orientation: the tool page turns one to 7.
    t->orient_type = type == 8 ? 7 : 0;
    if (type == 7)
        t->cor_radius2.SetInt(n + 50);
    Conditions c;
    c.vc = vc;
    c.spindle = Spindle(vc, 40.0, 50, 3000);
    c.fz = frev;
    c.feed = frev;
    c.units = 1;
    c.dsd = dsd;
    c.dld = "100%";
    SetConditions(*t, c);
    return t;
}

// The milling and drilling tools of the three-axis mill (conditions for material 1, steel).
std::vector<ToolPtr> MillCatalogue()
{
    std::vector<ToolPtr> v;
    int n = 1;
    for (double d : {1.0, 2.0, 3.0, 4.0, 6.0, 8.0, 10.0, 12.0, 16.0, 20.0}) {
        const int teeth = d < 3.0 ? 2 : (d < 12.0 ? 3 : 4);
        v.push_back(Mill(n++, 1, "Fraise carbure " + std::to_string(teeth) + " dents D" + Num(d), d, std::max(2.5 * d, 3.0), std::max(4.0 * d, 40.0),
                         teeth, 120.0));
    }
    for (double d : {2.0, 3.0, 4.0, 5.0, 6.0, 8.0, 10.0, 12.0}) {
        auto t = Mill(n++, 2, "Fraise boule carbure D" + Num(d), d, 2.0 * d, std::max(4.0 * d, 40.0), 2, 150.0);
        v.push_back(std::move(t));
    }
    const struct {
        double d, r;
    } bulls[] = {{6.0, 0.5}, {10.0, 1.0}, {12.0, 2.0}, {16.0, 2.0}};
    for (const auto& b : bulls) {
        auto t = Mill(n++, 3, "Fraise torique D" + Num(b.d) + " R" + Num(b.r), b.d, 2.0 * b.d, std::max(4.0 * b.d, 50.0),
                      4, 150.0);
        t->end_length.SetValue(b.r);
        v.push_back(std::move(t));
    }
    for (int angle : {30, 60, 90})
        v.push_back(Cone(n++, "Fraise en V " + std::to_string(angle) + "°", 0.0, angle / 2.0, 8.0, 50.0, 2, 100.0,
                         10000, 600.0));
    v.push_back(Cone(n++, "Fraise à graver 30° pointe 0.2", 0.2, 15.0, 3.0, 50.0, 1, 60.0, 10000, 300.0));
    v.push_back(Cone(n++, "Fraise à chanfreiner 90° D10", 1.0, 45.0, 4.5, 60.0, 4, 100.0, 4000, 400.0));
    {
        auto t = Drill(n++, 0, "Foret à centrer A2.5", 6.3, 3.1, 45.0, 20.0, 0.05);
        t->end_length.SetValue(2.5);
        t->end_angle.SetValue(60.0);
        v.push_back(std::move(t));
    }
    for (double d : {2.0, 2.5, 3.0, 3.3, 4.0, 4.2, 5.0, 6.0, 6.8, 7.0, 8.0, 8.5, 9.0, 10.0, 10.2, 11.0, 12.0})
        v.push_back(Drill(n++, 1, "Foret HSS-Co D" + Num(d), d, std::min(6.0 * d + 10.0, 80.0),
                          std::max(10.0 * d, 60.0), 25.0, std::round(d * 20.0) / 1000.0));
    const struct {
        int m;
        double pitch;
    } taps[] = {{3, 0.5}, {4, 0.7}, {5, 0.8}, {6, 1.0}, {8, 1.25}, {10, 1.5}, {12, 1.75}};
    for (const auto& tp : taps)
        v.push_back(Tap(n++, tp.m, tp.pitch, 60.0 + 5.0 * tp.m));
    for (double d : {6.0, 8.0, 10.0})
        v.push_back(Drill(n++, 3, "Alésoir H7 D" + Num(d), d, 3.0 * d, 10.0 * d, 10.0, 0.15));
    {
        auto t = Drill(n++, 4, "Barre d'alésage D16", 16.0, 40.0, 120.0, 100.0, 0.08);
        t->retract_value.SetValue(0.3);
        v.push_back(std::move(t));
    }
    return v;
}

// The router's bits (conditions for wood and MDF).
std::vector<ToolPtr> RouterCatalogue()
{
    std::vector<ToolPtr> v;
    int n = 1;
    for (double d : {3.0, 4.0, 6.0, 8.0, 10.0, 12.0})
        v.push_back(Mill(n++, 1, "Fraise hélicoïdale 2T D" + Num(d), d, 3.0 * d, std::max(5.0 * d, 50.0), 2, 500.0, 8.0));
    for (double d : {3.0, 6.0, 10.0})
        v.push_back(Mill(n++, 2, "Fraise boule D" + Num(d), d, 2.0 * d, 50.0, 2, 500.0, 8.0));
    for (int angle : {30, 60, 90})
        v.push_back(Cone(n++, "Fraise en V " + std::to_string(angle) + "°", 0.0, angle / 2.0, 12.0, 50.0, 2, 400.0,
                         18000, 2400.0));
    v.push_back(Cone(n++, "Fraise à graver 30° pointe 0.2", 0.2, 15.0, 3.0, 50.0, 1, 200.0, 20000, 1200.0));
    // The router's spindle turns no slower than 6000 rev/min: its drills run there.
    for (double d : {3.0, 5.0, 8.0}) {
        auto t = Drill(n++, 1, "Mèche à bois D" + Num(d), d, 6.0 * d, 60.0, 60.0, 0.1);
        if (t->cut_conditions.spindle.GetValue() < 6000.0) {
            t->cut_conditions.spindle.SetInt(6000);
            t->cut_conditions.feeds[FEED_WORK].SetValue(600.0);
        }
        v.push_back(std::move(t));
    }
    return v;
}

// The lathe's turning tools (conditions for material 1, steel).
std::vector<ToolPtr> LatheCatalogue()
{
    std::vector<ToolPtr> v;
    // The holder's inclination turns the insert from its edge along the spindle axis (Z): a
    // right-hand holder of lead angle k with an insert of tip angle e and clearance 5 is inclined
    // by 180 - k - e - 5 (the main edge at 180 - k from +Z, the insert behind it towards +Z); the
    // grooving, parting and threading blades stand radial, inclination 0.
    v.push_back(Turn(1, 0, "CNMG 120408 ébauche", 0.8, 80.0, 12.7, 4.76, 0.0, 0.0, 200.0, 0.3, 2.0));
    v.push_back(Turn(2, 2, "DNMG 150404 finition", 0.4, 55.0, 12.7, 4.76, 27.0, 0.0, 250.0, 0.12, 0.5));
    v.push_back(Turn(3, 2, "VBMT 160404 finition copiage", 0.4, 35.0, 9.525, 4.76, 47.0, 0.0, 250.0, 0.1, 0.3));
    v.push_back(Turn(4, 7, "Outil à gorge 3 mm", 0.2, 0.0, 3.0, 3.0, 0.0, 12.0, 120.0, 0.05, 3.0));
    v.push_back(Turn(5, 7, "Outil à tronçonner 2 mm", 0.1, 0.0, 2.0, 2.0, 0.0, 20.0, 100.0, 0.04, 2.0));
    v.push_back(Turn(6, 8, "Outil à fileter 60° ext.", 0.05, 60.0, 16.0, 3.5, 0.0, 2.0, 120.0, 1.5, 0.1));
    return v;
}

// The panel centre's tools: its router bits and the boring bits of its drilling head, which
// turns at one speed.
std::vector<ToolPtr> PanelCatalogue()
{
    std::vector<ToolPtr> v;
    int n = 1;
    for (double d : {6.0, 8.0, 10.0, 12.0, 16.0})
        v.push_back(Mill(n++, 1, "Fraise hélicoïdale 2T D" + Num(d), d, 3.0 * d, std::max(5.0 * d, 60.0), 2, 500.0, 8.0));
    v.push_back(Cone(n++, "Fraise en V 90°", 0.0, 45.0, 12.0, 50.0, 2, 400.0, 18000, 2400.0));
    for (double d : {5.0, 8.0, 10.0, 15.0, 20.0, 35.0}) {
        auto t = Drill(n++, 1, std::string(d == 35.0 ? "Mèche à charnière D35" : "Mèche à percer panneau D") +
                                   (d == 35.0 ? "" : Num(d)),
                       d, std::min(3.0 * d, 40.0), 70.0, 60.0, 0.1);
        t->cut_conditions.spindle.SetInt(4000);
        t->cut_conditions.feeds[FEED_WORK].SetValue(400.0);
        v.push_back(std::move(t));
    }
    return v;
}

struct ToolFile {
    const char* name;
    std::function<std::vector<ToolPtr>()> make;
};

const ToolFile kToolFiles[] = {
    {"outils_fraiseuse.tls", MillCatalogue},
    {"outils_defonceuse.tls", RouterCatalogue},
    {"outils_tour.tls", LatheCatalogue},
    {"outils_apt.tls", MillCatalogue},
    {"outils_conversationnel.tls", MillCatalogue},
    {"outils_imf.tls", MillCatalogue},
    {"outils_panneaux.tls", PanelCatalogue},
};

// The database list holds these tools; the page saves it to path.
bool SaveTools(const std::vector<ToolPtr>& tools, const fs::path& path)
{
    CToolListPage page(CToolListPage::IDD_DATABASE);
    page.DeleteAll();
    for (const ToolPtr& t : tools)
        page.Add(t.get());
    CToolListPage::SetToolFilePath(path.string().c_str());
    const BOOL ok = page.Save();
    page.DeleteAll();
    CToolListPage::SetToolFilePath("");
    return ok != FALSE;
}

// ------------------------------------------------------------------ the materials

CMaterialDatabase MaterialsCatalogue()
{
    // Material 1 is the reference of the tools' cutting conditions; the others are
    // proportional to it.
    const struct {
        const char* name;
        int coefficient;
    } rows[] = {
        {"Acier non allié C45", 100},          {"Acier allié 42CrMo4 traité", 70},
        {"Acier inoxydable X2CrNi18-9 (304L)", 55}, {"Aluminium 2017A (AU4G)", 300},
        {"Aluminium 6082 (AS1GS)", 350},        {"Laiton CuZn39Pb3", 220},
        {"Plastique POM (Delrin)", 350},        {"Plastique PMMA", 300},
        {"Bois dur (chêne, hêtre)", 400},       {"MDF", 450},
    };
    CMaterialDatabase db;
    int number = 1;
    for (const auto& r : rows) {
        CMaterialRec rec;
        rec.number = number++;
        rec.designation = Utf8ToCp1252(r.name).c_str();
        rec.mode = rec.number == 1 ? 0 : 1;
        rec.coefficient = r.coefficient;
        db.rows.push_back(rec);
    }
    db.current_row = 0;
    return db;
}

class InstalledData : public ::testing::Test {
protected:
    void SetUp() override
    {
        scratch = fs::temp_directory_path() / ("mivo-installed-" + std::to_string(::getpid()));
        fs::create_directories(scratch);
        Tool_DatabaseList().DeleteTools();
    }
    void TearDown() override
    {
        Tool_DatabaseList().DeleteTools();
        CToolListPage::SetToolFilePath("");
        fs::remove_all(scratch);
    }
    fs::path scratch;
};

// The shipped tool files are the catalogue as the tool page writes it.
TEST_F(InstalledData, ToolFilesAreTheCatalogueAsWritten)
{
    for (const ToolFile& f : kToolFiles) {
        SCOPED_TRACE(f.name);
        const fs::path out = Regenerating() ? kDataConf / f.name : scratch / f.name;
        if (Regenerating())
            fs::create_directories(kDataConf);
        ASSERT_TRUE(SaveTools(f.make(), out));
        if (!Regenerating())
            EXPECT_EQ(Bytes(out), Bytes(kDataConf / f.name)) << "regenerate with MIVO_WRITE_INSTALLED_DATA=1";
    }
}

// Read by the tool page, every tool there, each passes the tool check without a message, and
// the page writes the file back byte for byte.
TEST_F(InstalledData, ToolFilesReadCompleteAndWriteBackUnchanged)
{
    for (const ToolFile& f : kToolFiles) {
        SCOPED_TRACE(f.name);
        const fs::path shipped = kDataConf / f.name;
        ASSERT_TRUE(fs::exists(shipped));
        const size_t expected = f.make().size();
        Messages messages;
        CToolListPage page(CToolListPage::IDD_DATABASE);
        page.DeleteAll();
        CToolListPage::SetToolFilePath(shipped.string().c_str());
        page.Load(FALSE);
        ASSERT_EQ(static_cast<size_t>(page.GetCount()), expected);
        std::set<int> numbers;
        for (int i = 0; i < page.GetCount(); ++i) {
            CTool* t = page.GetTool(i);
            ASSERT_NE(t, nullptr);
            SCOPED_TRACE(Cp1252ToUtf8(Tool_Description(t).GetString()));
            CString type;
            Tool_Type_Name(type, *t);
            EXPECT_FALSE(type.IsEmpty());
            EXPECT_TRUE(numbers.insert(static_cast<int>(t->poc_num.GetValue())).second) << "tool number twice";
            EXPECT_GT(t->cut_conditions.spindle.GetValue(), 0.0);
            double feed = 0.0;
            EXPECT_TRUE(t->cut_conditions.FeedValue(t->cut_conditions.feeds[FEED_WORK], feed));
            EXPECT_GT(feed, 0.0);
            CTool copy;
            Tool_Copy(*t, copy);
            EXPECT_TRUE(Tool_Validate(copy));
            // The check corrects nothing on a shipped tool.
            EXPECT_TRUE(ToolParams_Equal(copy, *t));
        }
        EXPECT_TRUE(messages.texts.empty()) << (messages.texts.empty() ? "" : messages.texts[0]);
        const fs::path back = scratch / f.name;
        CToolListPage::SetToolFilePath(back.string().c_str());
        ASSERT_TRUE(page.Save());
        EXPECT_EQ(Bytes(back), Bytes(shipped));
        page.DeleteAll();
    }
}

// The catalogue holds what a workshop uses.
TEST_F(InstalledData, MillCatalogueHoldsTheUsualTools)
{
    const std::vector<ToolPtr> tools = MillCatalogue();
    auto has = [&](int family, int type, double d) {
        for (const ToolPtr& t : tools)
            if (t->Family == family && t->type == type && std::fabs(t->diameter.GetValue() - d) < 1e-9)
                return true;
        return false;
    };
    for (double d : {1.0, 2.0, 3.0, 4.0, 6.0, 8.0, 10.0, 12.0, 16.0, 20.0})
        EXPECT_TRUE(has(TOOL_FAMILY_MILL, 1, d)) << "flat end mill " << d;
    for (double d = 2.0; d <= 12.0; d += 2.0)
        EXPECT_TRUE(has(TOOL_FAMILY_MILL, 2, d)) << "ball mill " << d;
    for (double d = 2.0; d <= 12.0; d += 1.0)
        EXPECT_TRUE(has(TOOL_FAMILY_DRILL, 1, d)) << "drill " << d;
    for (double m : {3.0, 4.0, 5.0, 6.0, 8.0, 10.0, 12.0})
        EXPECT_TRUE(has(TOOL_FAMILY_DRILL, 5, m)) << "tap M" << m;
    EXPECT_TRUE(has(TOOL_FAMILY_DRILL, 0, 6.3));
    EXPECT_TRUE(has(TOOL_FAMILY_DRILL, 4, 16.0));
    EXPECT_TRUE(has(TOOL_FAMILY_MILL, 3, 10.0));
    // Taps carry their pitch.
    for (const ToolPtr& t : tools)
        if (t->Family == TOOL_FAMILY_DRILL && t->type == 5)
            EXPECT_NEAR(t->end_length.GetValue() * t->cut_conditions.spindle.GetValue(),
                        t->cut_conditions.feeds[FEED_WORK].GetValue(), 0.01);
}

TEST_F(InstalledData, MaterialsFileIsTheCatalogueAndWritesBackUnchanged)
{
    const fs::path shipped = kDataConf / "materials.txt";
    const CMaterialDatabase catalogue = MaterialsCatalogue();
    if (Regenerating()) {
        fs::create_directories(kDataConf);
        ASSERT_TRUE(catalogue.Save(shipped.string().c_str()));
    }
    const fs::path written = scratch / "materials.txt";
    ASSERT_TRUE(catalogue.Save(written.string().c_str()));
    EXPECT_EQ(Bytes(written), Bytes(shipped));

    CMaterialDatabase db;
    ASSERT_TRUE(db.Load(shipped.string().c_str()));
    ASSERT_EQ(db.rows.size(), catalogue.rows.size());
    for (size_t i = 0; i < db.rows.size(); ++i)
        EXPECT_TRUE(db.rows[i] == catalogue.rows[i]) << i;
    EXPECT_EQ(db.current_row, 0);
    const fs::path back = scratch / "materials_back.txt";
    ASSERT_TRUE(db.Save(back.string().c_str()));
    EXPECT_EQ(Bytes(back), Bytes(shipped));
    // The program's default place for it is the conf folder of the data folder.
    EXPECT_EQ(std::string(Materials_DefaultPath("/x").GetString()), "/x/conf/materials.txt");
}

// The machine database: read whole by fleetbank, written back byte for byte; the machines
// name their post-processors, configurations and tool files, and those files ship.
TEST_F(InstalledData, MachineDatabaseReadsWholeAndWritesBackUnchanged)
{
    const fs::path copy = scratch / "machines.mch";
    fs::copy_file(kMachines, copy);
    Messages messages;
    CFleetbank bank;
    bank.SetDataBaseName(copy.string().c_str());
    ASSERT_EQ(FleetbankTestPeer::Read(bank), 1);
    EXPECT_TRUE(FleetbankTestPeer::ReadWhole(bank));
    const fs::path back = scratch / "machines_back.mch";
    bank.SetDataBaseName(back.string().c_str());
    ASSERT_EQ(FleetbankTestPeer::Write(bank), 1);
    EXPECT_EQ(Bytes(back), Bytes(kMachines));

    const struct {
        const char* name;
        int type;
        const char* pp;
        const char* options;
        const char* tools;
    } expected[] = {
        {"Fraiseuse", 1, "Ostravel.so", "ISO_Fraisage.dpp -m -ngc", "outils_fraiseuse.tls"},
        {"Defonceuse", 1, "Nexolin.so", "Nexolin_Defonceuse.dpp -m", "outils_defonceuse.tls"},
        {"Tour", 2, "Ostravel.so", "ISO_Tour.dpp -m -ngc", "outils_tour.tls"},
        {"Fraiseuse APT", 1, "Druvane.so", "", "outils_apt.tls"},
        {"Fraiseuse conversationnelle", 1, "Taumbrel.so", "Taumbrel_Fraiseuse.dpp -m", "outils_conversationnel.tls"},
        {"Centre IMF", 1, "Pemberon.so", "Pemberon_IMF.dpp", "outils_imf.tls"},
        {"Centre panneaux", 1, "Grisolde.so", "Grisolde_Panneaux.dpp", "outils_panneaux.tls"},
    };
    const int count = static_cast<int>(std::size(expected));
    bank.SetDataBaseName(copy.string().c_str());
    for (int i = 0; i < count; ++i) {
        SCOPED_TRACE(expected[i].name);
        bank.ActiveMachine(i + 1);
        MachineProperties m;
        MachMecaProperties meca;
        bank.GetCurMachineProperties(&m);
        bank.GetCurMecaProperties(&meca);
        EXPECT_EQ(std::string(m.name.GetString()), expected[i].name);
        EXPECT_EQ(meca.type, expected[i].type);
        EXPECT_EQ(std::string(meca.postprocessor.GetString()), expected[i].pp);
        EXPECT_EQ(std::string(meca.pp_options.GetString()), expected[i].options);
        EXPECT_EQ(std::string(meca.tool_file.GetString()), expected[i].tools);
        EXPECT_TRUE(fs::exists(kDataConf / expected[i].tools));
        // The configuration named by the options ships in the data folder's pp_config.
        const std::string options = expected[i].options;
        const std::string config = options.substr(0, options.find(' '));
        if (!config.empty())
            EXPECT_TRUE(fs::exists(kAppSource / "data" / "pp_config" / config)) << config;
    }
    EXPECT_TRUE(messages.texts.empty());
}

// Each machine's tools turn within its spindle range and feed no faster than it moves.
TEST_F(InstalledData, EveryMachinesToolsSuitItsSpindleAndFeeds)
{
    CFleetbank bank;
    bank.SetDataBaseName(kMachines.string().c_str());
    ASSERT_EQ(FleetbankTestPeer::Read(bank), 1);
    for (int i = 1; i <= 7; ++i) {
        bank.ActiveMachine(i);
        MachineProperties m;
        MachMecaProperties meca;
        bank.GetCurMachineProperties(&m);
        bank.GetCurMecaProperties(&meca);
        SCOPED_TRACE(Cp1252ToUtf8(m.name.GetString()));
        const fs::path file = kDataConf / meca.tool_file.GetString();
        ASSERT_TRUE(fs::exists(file)) << file;
        Messages messages;
        CToolListPage page(CToolListPage::IDD_DATABASE);
        page.DeleteAll();
        CToolListPage::SetToolFilePath(file.string().c_str());
        page.Load(FALSE);
        ASSERT_GT(page.GetCount(), 0);
        for (int k = 0; k < page.GetCount(); ++k) {
            CTool* t = page.GetTool(k);
            SCOPED_TRACE(Cp1252ToUtf8(Tool_Description(t).GetString()));
            const double n = t->cut_conditions.spindle.GetValue();
            EXPECT_GE(n, meca.min_spindle);
            EXPECT_LE(n, meca.max_spindle);
            double feed = 0.0;
            ASSERT_TRUE(t->cut_conditions.FeedValue(t->cut_conditions.feeds[FEED_WORK], feed));
            if (t->cut_conditions.units == 1)
                feed *= n; // per revolution
            EXPECT_LE(feed, meca.max_feed_rate);
            // A lathe gets turning tools only, a mill none.
            EXPECT_EQ(t->Family == TOOL_FAMILY_TURN, meca.type == 2);
        }
        page.DeleteAll();
        EXPECT_TRUE(messages.texts.empty());
    }
}

// ------------------------------------------------------------------ the example documents

// Each example of the data folder, the machine it names (0: none) and the machines of the
// shipped database it suits.
struct Example {
    const char* file;
    int named;
    std::vector<int> suits;
};
const Example kExampleDocuments[] = {
    // Outside contour, pocket, drilled holes: a flat D6 and a drill D5 every mill, the router
    // and the panel centre have.
    {"plaque_contour_poche_percages.usi", 0, {1, 2, 4, 5, 6, 7}},
    // Outside contour, pocket round an island, drilled and tapped holes: the mills' taps.
    {"plaque_ilot_taraudages.usi", 1, {1, 4, 5, 6}},
    {"texte_vcarve.usi", 1, {1, 2, 4, 5, 6, 7}},
    {"texte_grave.usi", 1, {1, 4, 5, 6}},
    {"dome_plans_paralleles.usi", 1, {1, 2, 4, 5, 6}},
    {"arbre_tour.usi", 3, {3}},
};

// The layer services of the list, without its window.
struct LayerHost : CLayerListHost {
    CListCtrlLayer list;
};

// A document of the installation: the shipped machine database, the data folder, the machine
// given active; the example opened into it as "Fichier > Ouvrir" opens it.
class ExampleDocument {
public:
    ExampleDocument(const fs::path& scratch, int machine)
        : m_settings(MivoSettings())
    {
        fs::copy_file(kMachines, scratch / "machines.mch", fs::copy_options::overwrite_existing);
        MivoSettings().machineDatabase = (scratch / "machines.mch").string().c_str();
        MivoSettings().activeMachine = machine;
        MivoSettings().systemFilesFolder = (kAppSource / "data").string().c_str();
        SetDocumentHost(&m_host);
        AllocIntersections();
        doc = std::make_unique<CUsinagesDoc>();
    }
    ~ExampleDocument()
    {
        doc.reset();
        FreeIntersections();
        SetDocumentHost(nullptr);
        MivoSettings() = m_settings;
    }
    bool Open(const fs::path& file) { return doc->OnOpenDocument(file.string().c_str()) && doc->IsReadWhole(); }
    std::unique_ptr<CUsinagesDoc> doc;

private:
    CMivoSettings m_settings;
    LayerHost m_host;
};

// Every machining's tool is in its pocket of the machine, a tool of the machine that can do its
// work.
void ExpectEveryToolInItsPocket(CUsinagesDoc& doc)
{
    CTypedPtrList<CPtrList, CDefUsi*> definitions;
    doc.GetDefinitions(definitions);
    ASSERT_FALSE(definitions.IsEmpty());
    for (POSITION pos = definitions.GetHeadPosition(); pos;) {
        const CTool* wanted = definitions.GetNext(pos)->GetTool();
        ASSERT_NE(wanted, nullptr);
        bool inPocket = false;
        for (int i = 0; i < doc.m_ToolsDatabase->GetCount() && !inPocket; ++i)
            if (const CTool* t = doc.m_ToolsDatabase->GetTool(i))
                inPocket = t->poc_num.GetText() == wanted->poc_num.GetText() && Tool_SameCutter(*t, *wanted);
        EXPECT_TRUE(inPocket) << "T" << wanted->poc_num.GetText().GetString() << " "
                              << Cp1252ToUtf8(wanted->description.GetString());
    }
}

// The machine 'number' of the database chosen as "Outils > Bd Machines" takes it: its
// machine read, its tools taken; what the change tells the user.
std::string ChooseMachine(CUsinagesDoc& doc, int number)
{
    CFleetbank bank;
    bank.SetDataBaseName(MivoSettings().machineDatabase);
    bank.ActiveMachine(number);
    doc.ReadMachine(bank);
    return Cp1252ToUtf8(doc.TakeMachineTools().GetString());
}

// Every example of the data folder has its row, names a machine it suits (the lathe's
// turning, a mill's milling), and on each machine it suits its tools are the machine's: on
// the machine it names each in its own pocket, on the others a tool of the machine's base
// takes each one's place, so that the change of machine reports no tool missing and no hole
// left smaller than drawn.
TEST_F(InstalledData, EveryExamplesToolsAreInTheToolBaseOfEachMachineItSuits)
{
    std::set<std::string> shipped;
    for (const fs::directory_entry& e : fs::directory_iterator(kExamples))
        if (e.path().extension() == ".usi")
            shipped.insert(e.path().filename().string());
    std::set<std::string> listed;
    for (const Example& x : kExampleDocuments)
        listed.insert(x.file);
    EXPECT_EQ(shipped, listed);

    for (const Example& x : kExampleDocuments) {
        SCOPED_TRACE(x.file);
        ASSERT_TRUE(fs::exists(kExamples / x.file));
        if (x.named)
            EXPECT_NE(std::find(x.suits.begin(), x.suits.end(), x.named), x.suits.end());
        for (int machine : x.suits) {
            SCOPED_TRACE("machine " + std::to_string(machine));
            Messages messages;
            ExampleDocument e(scratch, machine);
            ASSERT_EQ(e.doc->m_Machine.number, machine);
            ASSERT_TRUE(e.Open(kExamples / x.file));
            if (machine == x.named) {
                EXPECT_EQ(e.doc->m_Machine.number, x.named);
                // Nothing to replace on the machine it was made for.
                ExpectEveryToolInItsPocket(*e.doc);
            }
            const std::string report = Cp1252ToUtf8(e.doc->MatchToolsToMachine().GetString());
            if (machine == x.named)
                EXPECT_EQ(report, "");
            EXPECT_EQ(report.find("ne sont pas dans la base"), std::string::npos) << report;
            EXPECT_EQ(report.find("ne sont perc"), std::string::npos) << report;  // holes left smaller
            EXPECT_TRUE(messages.texts.empty()) << messages.texts.front();
        }
    }
}

// A change of machine and back: each example, taken from the machine it names (or the first
// it suits) to every other machine it suits and brought back, is on that machine's own tools
// again in their pockets, and the way back names no tool missing. Before, the way back matched the tools
// against those of the machine left (the router's longer D6 asked for a D6 as long, and the
// mill's own was named missing); the way there and a second trip are checked the same way.
TEST_F(InstalledData, AChangeOfMachineAndBackPutsTheMachiningsOnTheChosenMachinesTools)
{
    for (const Example& x : kExampleDocuments) {
        // An example that names no machine starts on the first it suits.
        const int home = x.named ? x.named : x.suits.front();
        for (int other : x.suits) {
            if (other == home)
                continue;
            SCOPED_TRACE(std::string(x.file) + " on machine " + std::to_string(home) + " and " + std::to_string(other));
            Messages messages;
            ExampleDocument e(scratch, home);
            ASSERT_TRUE(e.Open(kExamples / x.file));
            for (int trip = 0; trip < 2; ++trip) {
                const std::string there = ChooseMachine(*e.doc, other);
                EXPECT_EQ(e.doc->m_Machine.number, other);
                EXPECT_EQ(there.find("ne sont pas dans la base"), std::string::npos) << there;
                ExpectEveryToolInItsPocket(*e.doc);
                const std::string back = ChooseMachine(*e.doc, home);
                EXPECT_EQ(e.doc->m_Machine.number, home);
                EXPECT_EQ(back.find("ne sont pas dans la base"), std::string::npos) << back;
                EXPECT_EQ(back.find("ne sont perc"), std::string::npos) << back;
                ExpectEveryToolInItsPocket(*e.doc);
            }
            EXPECT_TRUE(messages.texts.empty()) << messages.texts.front();
        }
    }
}

} // namespace
