// The lathe's shop matrix: drawn parts (steps, chamfers, a groove, a thread zone, faces down
// to the axis, a bore) in both orientations of the drawing and both drawn directions, machined
// by every cycle of the turning page with the shipped lathe tools and the page's defaults, as
// a turning profile keeps them (machine axes). Every move is checked against the part's region
// built here from the drawn corners (not with the path's code): finite, within reach of the
// part, never into it. MIVO_TURN_MATRIX_DUMP=label prints a case's path.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "TurnFixture.h"

namespace {

// A drawn part: its profile's corners (x along the axis, y the radius) from the free end,
// which lies at x = 0 with the part on the side of negative x; a bore is machined from inside.
struct ShopPart {
    const char* name;
    std::vector<CVector> corners;
    bool bore;
    // The axial stretch of the thread zone and of the groove (from, to, in the drawing's x).
    double threadFrom, threadTo, threadRadius;
    double grooveFrom, grooveTo;
};

const ShopPart kParts[] = {
    // The shaft of the road: face, chamfer 1x45, thread zone D20, groove 3 wide, D30, D40, left
    // face down to the axis.
    {"arbre",
     {{0, 0, 0}, {0, 9, 0}, {-1, 10, 0}, {-20, 10, 0}, {-20, 8.5, 0}, {-23, 8.5, 0}, {-23, 15, 0}, {-45, 15, 0},
      {-45, 20, 0}, {-70, 20, 0}, {-70, 0, 0}},
     false, -19, -1, 10, -23, -20},
    // Steps into the chuck: the part goes on at its last diameter.
    {"epaulements",
     {{0, 0, 0}, {0, 12, 0}, {-15, 12, 0}, {-15, 18, 0}, {-40, 18, 0}, {-40, 25, 0}, {-60, 25, 0}},
     false, -14, -1, 12, 0, 0},
    // A taper, a chamfer on a step and a long diameter.
    {"cone",
     {{0, 0, 0}, {0, 6, 0}, {-2, 8, 0}, {-10, 8, 0}, {-25, 14, 0}, {-32, 14, 0}, {-32, 19, 0}, {-34, 21, 0},
      {-60, 21, 0}},
     false, -9, -3, 8, 0, 0},
    // A groove 3 wide in a plain diameter: both its walls at the same height.
    {"gorge",
     {{0, 0, 0}, {0, 10, 0}, {-20, 10, 0}, {-20, 8, 0}, {-23, 8, 0}, {-23, 10, 0}, {-50, 10, 0}},
     false, -19, -1, 10, -23, -20},
    // A collar between two smaller diameters, the left face down to the axis below the bar's
    // diameter: the bar goes on beyond it at the collar's diameter.
    {"collerette",
     {{0, 0, 0}, {0, 7, 0}, {-1, 8, 0}, {-15, 8, 0}, {-15, 20, 0}, {-40, 20, 0}, {-40, 12, 0}, {-60, 12, 0},
      {-60, 0, 0}},
     false, -14, -2, 8, 0, 0},
    // A bore of a tube (outer radius 30): entry chamfer, two steps inwards.
    {"alesage",
     {{0, 20, 0}, {-2, 18, 0}, {-15, 18, 0}, {-15, 12, 0}, {-40, 12, 0}, {-40, 8, 0}, {-55, 8, 0}},
     true, -14, -3, 18, 0, 0},
};

struct Cycle {
    int kind;
    int tool;  // shipped tool, counted from 0
};

// The page's list with its shipped tools: roughing, facing and least wear with the roughing
// insert, copy roughing and path following with the copying insert, finishing with the
// finishing insert, groove and groove finishing with the 3 mm grooving tool, threading with
// the threading tool, parting-off with the parting tool, edge chamfers with the finishing insert.
const Cycle kCycles[] = {{0, 0}, {1, 2}, {2, 0}, {3, 1}, {4, 2}, {5, 5}, {6, 3}, {7, 4}, {8, 0}, {10, 3}, {11, 0}, {12, 1}};

double DistSeg(const CVector& p, const CVector& a, const CVector& b)
{
    return DistPointSegment(p, a, b);
}

bool Inside(const std::vector<CVector>& poly, const CVector& p)
{
    bool in = false;
    for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        const CVector& a = poly[i];
        const CVector& b = poly[j];
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x)
            in = !in;
    }
    return in;
}

class TurnShopMatrix : public ::testing::Test {
protected:
    void SetUp() override
    {
        Tool_DocumentList().DeleteTools();
        Tool_DatabaseList().DeleteTools();
        const auto file = std::filesystem::path(MIVO_TEST_SOURCE_DIR) / ".." / ".." / ".." / "app" / "data" / "conf" /
                          "outils_tour.tls";
        CToolListPage::SetToolFilePath(file.string().c_str());
        CToolListPage db(CToolListPage::IDD_DATABASE);
        ASSERT_TRUE(db.Load(FALSE));
        CToolListPage doc(CToolListPage::IDD_DOCUMENT);
        for (int i = 0; i < db.GetCount(); ++i)
            doc.Add(db.GetTool(i));
        CToolListPage::SetToolFilePath("");
        ASSERT_EQ(Tool_DocumentList().GetCount(), 6);

    }
    void TearDown() override
    {
        Tool_DocumentList().DeleteTools();
        Tool_DatabaseList().DeleteTools();
    }
    CTool* Tool(int i) { return Tool_DocumentList().GetAt(Tool_DocumentList().FindIndex(i)); }
};

struct Outcome {
    std::string label;
    std::string fault;
};

TEST_F(TurnShopMatrix, EveryCycleStaysOutOfThePart)
{
    std::vector<Outcome> faults;
    int cutting = 0, cases = 0;
    const char* dump = std::getenv("MIVO_TURN_MATRIX_DUMP");
    for (const ShopPart& part : kParts)
        for (int mirror = 0; mirror < 2; ++mirror)
            for (int reversed = 0; reversed < 2; ++reversed)
                for (const Cycle& cycle : kCycles)
                    for (int direction = 0; direction < 2; ++direction)
                      for (int whole = 0; whole < 2; ++whole) {
                        // Threads and grooves also on the whole profile, as the page leaves them
                        // without their zone's points.
                        const bool zoned = cycle.kind == 5 || cycle.kind == 6 || cycle.kind == 10;
                        if (whole && !zoned)
                            continue;
                        const bool onGroove = cycle.kind == 6 || cycle.kind == 10;
                        if (onGroove && part.grooveFrom == part.grooveTo && !whole)
                            continue;
                        // Parting-off and facing work on the outside of a bar.
                        if (part.bore && (cycle.kind == 7 || cycle.kind == 8))
                            continue;
                        const double sx = mirror ? -1 : 1;
                        std::vector<CVector> pts;
                        for (const CVector& p : part.corners)
                            pts.push_back(CVector(sx * p.x, p.y, 0));
                        std::vector<CVector> drawn = pts;
                        if (reversed)
                            std::reverse(drawn.begin(), drawn.end());
                        auto op = std::make_unique<CProfils_user>(1);
                        for (size_t i = 1; i < drawn.size(); ++i)
                            op->machinedGeometry->AddTail(TurnStored(new CSegment_type(drawn[i - 1], drawn[i])));
                        auto def = std::make_unique<CDefUsi>();
                        def->CreateStrategies(1);
                        auto* page = new CCycles_tournage(nullptr, 0, op.get());
                        def->SetCycle(page);
                        page->strategy = cycle.kind;
                        page->direction = direction;
                        // The page puts facing on the face ("Frontal").
                        page->side = cycle.kind == 8 ? 2 : part.bore ? 1 : 0;
                        def->tool_index = cycle.tool;
                        op->strategy = static_cast<signed char>(cycle.kind);
                        op->SetDefUsi(def.get());
                        // The zone of a thread or a groove, as picked with "Pt Debut" and "Pt Fin":
                        // the points in the operation's axes (X the radius, Z along the axis).
                        double zoneFrom = 0, zoneTo = 0, zoneRadius = 0;
                        const bool thread = cycle.kind == 5 && !whole, groove = onGroove && !whole;
                        if (cycle.kind == 5) {
                            page->pass_count = 5;
                            page->STEP.SetValue(1.5);
                            page->DEPTH.SetValue(0.92);
                        }
                        if (thread) {
                            zoneFrom = sx * part.threadFrom;
                            zoneTo = sx * part.threadTo;
                            zoneRadius = part.threadRadius;
                            page->start_point = CVector(zoneRadius, 0, zoneFrom);
                            page->end_point = CVector(zoneRadius, 0, zoneTo);
                        } else if (groove) {
                            if (part.grooveFrom == part.grooveTo)
                                continue;
                            // The groove's two walls' tops.
                            auto at = [&](double x) {
                                for (const CVector& p : part.corners)
                                    if (std::fabs(p.x - x) < 1e-9 && p.y > 9)
                                        return p.y;
                                return 0.0;
                            };
                            page->start_point = CVector(at(part.grooveFrom), 0, sx * part.grooveFrom);
                            page->end_point = CVector(at(part.grooveTo), 0, sx * part.grooveTo);
                        }
                        ++cases;
                        CGrElemTree path;
                        CString reason;
                        Turning_Path(*op, path, nullptr, &reason);
                        const auto steps = TurnSteps(path);
                        std::ostringstream label;
                        label << part.name << (mirror ? " miroir" : "") << (reversed ? " inverse" : "") << " cycle "
                              << cycle.kind << " sens " << direction << (whole ? " profil entier" : "");
                        if (dump && label.str().find(dump) != std::string::npos) {
                            std::printf("== %s\n", label.str().c_str());
                            for (const TurnStep& s : steps)
                                if (s.kind >= 0)
                                    std::printf("  rec %d %g\n", s.kind, s.value);
                                else
                                    std::printf("  %s X%.4f Z%.4f -> X%.4f Z%.4f\n", s.kind == -1 ? "seg" : "arc",
                                                s.a.x, s.a.z, s.b.x, s.b.z);
                        }
                        // The part's region in the turning plane.
                        double xmin = 1e9, xmax = -1e9, ymax = 0;
                        for (const CVector& p : pts) {
                            xmin = std::min(xmin, p.x);
                            xmax = std::max(xmax, p.x);
                            ymax = std::max(ymax, p.y);
                        }
                        const CVector freeEnd = pts.front(), chuckEnd = pts.back();
                        const double big = 1e4, away = mirror ? big : -big;
                        std::vector<CVector> poly;
                        // A part whose two ends come down to the axis is held by the bar at
                        // its -Z end (where the lathe's chuck is): that end's face is the
                        // parting cut's, and until parting-off the bar goes on beyond it at
                        // the part's largest radius. Drawn the other way round along the axis,
                        // the -Z end is the free end's side.
                        const bool faceToChuck = !part.bore && freeEnd.y <= 1e-9 && chuckEnd.y <= 1e-9 &&
                                                 pts.size() > 2 && cycle.kind != 7;
                        if (!part.bore && faceToChuck && mirror) {
                            poly.push_back(CVector(freeEnd.x - big, 0, 0));
                            poly.push_back(CVector(freeEnd.x - big, ymax, 0));
                            poly.push_back(CVector(freeEnd.x, ymax, 0));
                            for (size_t i = 1; i < pts.size(); ++i)
                                poly.push_back(pts[i]);
                        } else if (!part.bore) {
                            poly.push_back(CVector(freeEnd.x, 0, 0));
                            for (const CVector& p : pts)
                                poly.push_back(p);
                            if (faceToChuck) {
                                const CVector corner = pts[pts.size() - 2];
                                poly.pop_back();
                                poly.push_back(CVector(corner.x, ymax, 0));
                                poly.push_back(CVector(corner.x + away, ymax, 0));
                                poly.push_back(CVector(corner.x + away, 0, 0));
                            }
                            // The part goes on into the chuck, except for parting-off, which
                            // cuts the bar off there.
                            if (chuckEnd.y > 1e-9 && cycle.kind != 7) {
                                poly.push_back(CVector(chuckEnd.x + away, chuckEnd.y, 0));
                                poly.push_back(CVector(chuckEnd.x + away, 0, 0));
                            } else if (chuckEnd.y > 1e-9) {
                                poly.push_back(CVector(chuckEnd.x, 0, 0));
                            }
                        } else {
                            poly.push_back(CVector(freeEnd.x, 30, 0));
                            for (const CVector& p : pts)
                                poly.push_back(p);
                            poly.push_back(CVector(chuckEnd.x + away, chuckEnd.y, 0));
                            poly.push_back(CVector(chuckEnd.x + away, 30, 0));
                        }
                        std::vector<std::pair<CVector, CVector>> edges;
                        for (size_t i = 0; i < poly.size(); ++i)
                            edges.push_back({poly[i], poly[(i + 1) % poly.size()]});
                        CTool* tool = Tool(cycle.tool);
                        const double R = tool->diameter.GetValue();
                        const double work = tool->cut_conditions.feed_values[1];
                        std::string fault;
                        double feed = -1;
                        int index = 0;
                        bool cuts = false;
                        bool inPass = false;
                        // The insert's own body is checked where the shop's right-hand holders
                        // work: the outside, towards the chuck, on a part drawn as machined.
                        const bool insert = (tool->type == 0 || tool->type == 2) && !mirror && !part.bore &&
                                            direction == 0;
                        const double tipAngle = tool->end_length.GetValue() * GEOM_PI / 180.0;
                        const double edgeFrom = (tool->retract_value.GetValue() + tool->end_angle.GetValue()) * GEOM_PI / 180.0;
                        // The stock a cycle meets before its first cut: the whole bar (the
                        // part's box, on into the chuck for a part that goes on there) for the
                        // roughing cycles, which come first; for parting-off, the bar beyond the
                        // part's end; for a groove, its space up to its lower wall; for a thread,
                        // its zone's diameter. No rapid comes into it, and the first cut starts
                        // off it.
                        const bool roughing = cycle.kind == 0 || cycle.kind == 1 || cycle.kind == 2 ||
                                              cycle.kind == 8 || cycle.kind == 11;
                        bool cutYet = !roughing && cycle.kind != 7 && !(cycle.kind == 6 && groove) && !thread;
                        const bool intoChuck = chuckEnd.y > 1e-9;
                        double barFrom = mirror || !intoChuck ? xmin : -big;
                        double barTo = !mirror || !intoChuck ? xmax : big;
                        double barTop = ymax;
                        if (cycle.kind == 7) {
                            barFrom = mirror ? xmax : -big;
                            barTo = mirror ? big : xmin;
                        } else if (thread) {
                            barFrom = std::min(zoneFrom, zoneTo);
                            barTo = std::max(zoneFrom, zoneTo);
                            barTop = zoneRadius;
                        } else if (cycle.kind == 6 && groove) {
                            barFrom = std::min(sx * part.grooveFrom, sx * part.grooveTo);
                            barTo = std::max(sx * part.grooveFrom, sx * part.grooveTo);
                            barTop = std::min(page->start_point.x, page->end_point.x);
                        }
                        auto toBar = [&](const CVector& q) {
                            const double dx = std::max({barFrom - q.x, 0.0, q.x - barTo});
                            const double dy = std::max(0.0, q.y - barTop);
                            return std::hypot(dx, dy);
                        };
                        for (const TurnStep& s : steps) {
                            if (s.kind == TECH_FEED)
                                feed = s.value;
                            if (s.kind == 33 || s.kind == 34)
                                inPass = s.kind == 33;
                            if (s.kind >= 0)
                                continue;
                            ++index;
                            // The tool is brought to its first cut at rapid: that cut starts off
                            // the bar.
                            if (!part.bore && !cutYet && feed >= 0.0005) {
                                const double blade = tool->type == 7 ? tool->cut_length.GetValue() - 2 * R : 0.0;
                                for (double t : {0.0, 0.5, 1.0})
                                    if (toBar(CVector(s.a.z + t * std::max(blade, 0.0), s.a.x, 0)) < R - 0.0011) {
                                        std::ostringstream where;
                                        where << "move " << index << " from (Z" << s.a.z << " X" << s.a.x << ")";
                                        fault = "the first cut starts in the bar: " + where.str();
                                    }
                                if (!fault.empty())
                                    break;
                            }
                            // Out of its passes the threading tool leaves the thread straight
                            // out: a move along it below its surface, out of step with the spindle,
                            // would cut its flanks.
                            if (thread && !inPass && std::fabs(s.a.z - s.b.z) > 0.001) {
                                const double lowest = part.bore ? std::max(s.a.x, s.b.x) : std::min(s.a.x, s.b.x);
                                if (part.bore ? lowest > zoneRadius + 0.001 : lowest < zoneRadius - 0.001) {
                                    std::ostringstream where;
                                    where << "move " << index << " (Z" << s.a.z << " X" << s.a.x << ")->(Z" << s.b.z
                                          << " X" << s.b.x << ")";
                                    fault = "along the thread out of a pass: " + where.str();
                                    break;
                                }
                            }
                            for (const CVector& p : SampleMove(s, 24)) {
                                std::ostringstream where;
                                where << "move " << index << " (Z" << s.a.z << " X" << s.a.x << ")->(Z" << s.b.z << " X"
                                      << s.b.x << ") at (" << p.x << ", " << p.y << ")";
                                if (!std::isfinite(p.x) || !std::isfinite(p.y) || p.x < xmin - 60 || p.x > xmax + 60 ||
                                    std::fabs(p.y) > ymax + 60) {
                                    fault = "beyond reach: " + where.str();
                                    break;
                                }
                                // A thread is cut below its zone's surface by its depth.
                                if (thread && p.x >= std::min(zoneFrom, zoneTo) - 1e-6 &&
                                    p.x <= std::max(zoneFrom, zoneTo) + 1e-6) {
                                    if (part.bore ? p.y > zoneRadius + 0.92 + 0.001 : p.y < zoneRadius - 0.92 - 0.001) {
                                        fault = "below the thread's root: " + where.str();
                                        break;
                                    }
                                    continue;
                                }
                                // A parting or grooving blade reaches from the programmed corner
                                // (corrector 1: the one towards -Z) across its width towards +Z.
                                const double blade = tool->type == 7 ? tool->cut_length.GetValue() - 2 * R : 0.0;
                                for (double t : {0.0, 0.25, 0.5, 0.75, 1.0}) {
                                    if (t > 0 && blade <= 0)
                                        break;
                                    const CVector q(p.x + t * blade, p.y, 0);
                                    if (!part.bore && !cutYet && feed < 0.0005 && toBar(q) < R - 0.0011) {
                                        fault = "rapid into the bar before the first cut: " + where.str();
                                        break;
                                    }
                                    double d = 1e18;
                                    for (const auto& e : edges)
                                        d = std::min(d, DistSeg(q, e.first, e.second));
                                    // The links' references lie 0.001 short of the nose path.
                                    if (Inside(poly, q) || d < R - 0.0011) {
                                        fault = (t > 0 ? "blade into the part: " : "into the part: ") + where.str();
                                        break;
                                    }
                                }
                                if (!fault.empty())
                                    break;
                                // A turning insert on its right-hand holder, cutting towards the
                                // chuck: its body lies between its two edges, from the nose
                                // towards +Z and up, the end edge at the holder's inclination
                                // and the clearance from the axis, the main edge the insert's tip
                                // angle further. Points along the edges, a nose radius inside
                                // the insert, never come into the part.
                                if (insert && feed >= 0.0005) {
                                    for (double a : {edgeFrom, edgeFrom + tipAngle})
                                        for (double t : {R + 0.1, 1.0, 2.0, 3.0}) {
                                            const CVector q(p.x + t * std::cos(a), p.y + t * std::sin(a), 0);
                                            if (Inside(poly, q)) {
                                                fault = "the insert's body into the part: " + where.str();
                                                break;
                                            }
                                        }
                                    if (!fault.empty())
                                        break;
                                }
                            }
                            if (!fault.empty())
                                break;
                            if (std::fabs(feed - work) < 1e-9 && feed > 0)
                                cuts = true;
                            if (feed >= 0.0005)
                                cutYet = true;
                        }
                        if (cuts)
                            ++cutting;
                        // The road's shaft, drawn either way round, with the page's defaults: the
                        // roughing, finishing, groove, thread and parting-off all cut.
                        const bool road = std::string(part.name) == "arbre" && direction == 0 && !whole &&
                                          (cycle.kind == 0 || cycle.kind == 3 || cycle.kind == 5 ||
                                           cycle.kind == 6 || cycle.kind == 7);
                        // A part drawn as machined is roughed and finished either way along the
                        // axis, off the bar that goes on beyond a face at the chuck.
                        const bool bothWays = !mirror && !whole &&
                                              (cycle.kind == 0 || cycle.kind == 2 || cycle.kind == 11 ||
                                               cycle.kind == 3 || cycle.kind == 4);
                        if ((road || bothWays) && !cuts)
                            faults.push_back({label.str(), "no cutting move: " + std::string(reason.GetString())});
                        else if (!cuts && std::getenv("MIVO_TURN_MATRIX_EMPTY"))
                            std::printf("no cut: %s: %s\n", label.str().c_str(), reason.GetString());
                        // A run without a cutting move says why; one that cuts says nothing.
                        if (cuts != reason.IsEmpty())
                            faults.push_back({label.str(), cuts ? "a reason for a path that cuts: " + std::string(reason.GetString())
                                                                : "no cutting move and no reason"});
                        if (!fault.empty())
                            faults.push_back({label.str(), fault});
                        DeleteElems(&path);
                        op->SetDefUsi(nullptr);
                    }
    for (const Outcome& o : faults)
        ADD_FAILURE() << o.label << ": " << o.fault;
    std::printf("%d cases, %d with cutting moves, %zu faults\n", cases, cutting, faults.size());
}

}  // namespace
