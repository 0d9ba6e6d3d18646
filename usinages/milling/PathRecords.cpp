/*
 * Writes feed, spindle, compensation and vector records into a path so that a record appears where
 * the state changes. The path itself holds the state: the setters search backwards for the nearest
 * record of their family, compare it with the wanted value, then leave the path alone, change the
 * record at the place of insertion or add a new one. Records must therefore be written with the
 * earlier part of the path already in place. The feed modulation uses the same search to find the
 * feed it scales.
 */
#include "milling/PathRecords.h"

#include <cmath>

#include "expressions/FormulaValue.h"
#include "geometry/Tech_infos_type.h"
#include "fleetbank/MachineRecords.h"
#include "milling/MillingDocument.h"
#include "tools/Tool.h"

namespace {

constexpr double VALUE_TOL = 0.001;  // feeds and spindle speeds that count as unchanged

// Each of these lists ends with -1, where KindIn stops; a list passed to Path_Find_Record_Back
// must end with a negative value too.
const int FEED_KINDS[] = {TECH_FEED, -1};
const int SPINDLE_KINDS[] = {TECH_SPINDLE_STOP, TECH_SPINDLE_CW, TECH_SPINDLE_CCW, -1};
const int CUTCOM_KINDS[] = {TECH_CUTCOM_LEFT, TECH_CUTCOM_RIGHT, TECH_CUTCOM_OFF, -1};
const int VECTOR_KINDS[] = {TECH_VECTOR, -1};

bool KindIn(int kind, const int* kinds)
{
    for (; *kinds >= 0; ++kinds)
        if (*kinds == kind)
            return true;
    return false;
}

// Inserts the record in front of the element at pos, or appends it without pos.
void PutRecord(CGrElemTree& path, POSITION pos, CTech_infos_type* record)
{
    if (pos)
        path.InsertBefore(pos, record);
    else
        path.AddTail(record);
}

// The record at the place of insertion replaced by one of another kind and value; the old
// record is deleted.
void ReplaceRecordAtPlace(CGrElemTree& path, POSITION pos, CTech_infos_type* old, int kind,
                          double value)
{
    // The new record takes the position before the old one is deleted, so the path never holds a
    // dead pointer. Pointers to the old record are invalid afterwards.
    path.SetAt(pos, new CTech_infos_type(static_cast<signed char>(kind), value));
    delete old;
}

// A formula value's text for a number, as SetValue writes it.
CString NumberText(double v)
{
    CFormulaValue f;
    f.SetValue(v);
    return f.GetText();
}

// A bound of the feed modulation: a percentage of the feed in force, or a value.
double FeedBound(const CFormulaValue& bound, double feed)
{
    // With a feed of 500, a bound of 80% gives 400, while a bound of 300 gives 300 whatever the
    // feed.
    if (bound.GetText().Find('%') < 0)
        return bound.GetValue();
    CString text = bound.GetText();
    text.Remove('%');
    CFormulaValue percent;
    percent = text.GetString();
    return percent.GetValue() * feed / 100.0;
}

}  // namespace

CTech_infos_type* Path_Find_Record_Back(const CGraphicElemList& path, POSITION pos,
                                        const int* kinds, bool* atPlace)
{
    if (atPlace)
        *atPlace = false;
    bool first = true;
    // The search includes the element at pos itself. first is cleared in the loop header so that
    // it also drops when an element is skipped by continue.
    for (POSITION p = pos ? pos : path.GetTailPosition(); p; first = false) {
        CGraphicElem* e = path.GetPrev(p);
        if (e->GetType() != 5)
            continue;
        CTech_infos_type* t = static_cast<CTech_infos_type*>(e);
        if (!KindIn(t->GetKind(), kinds))
            continue;
        // Without a place of insertion the record goes after the last element: no record
        // stands there.
        if (atPlace)
            *atPlace = first && pos;
        return t;
    }
    return nullptr;
}

CTech_infos_type* Path_Find_Feed_Back(const CGraphicElemList& path, POSITION pos, bool* atPlace)
{
    return Path_Find_Record_Back(path, pos, FEED_KINDS, atPlace);
}

void Path_Set_Feed(CGrElemTree& path, BOOL force, POSITION pos, double feed)
{
    if (!force) {
        bool atPlace = false;
        CTech_infos_type* last = Path_Find_Feed_Back(path, pos, &atPlace);
        // Without an earlier record PATH_NO_FEED stands in for the current feed, so the comparison
        // below needs no separate case.
        const double current = last ? last->GetValue() : PATH_NO_FEED;
        if (std::fabs(current - feed) < VALUE_TOL)
            return;
        if (atPlace) {
            // A new record in front of this one would be overridden at once by the old value, so
            // the record itself is changed.
            last->SetValue(feed);
            return;
        }
    }
    // With force set, no comparison has been made, and a record goes in even when it repeats the
    // feed in force.
    PutRecord(path, pos, new CTech_infos_type(TECH_FEED, feed));
}

void Path_Set_Spindle(int kind, int direction, CGrElemTree& path, POSITION pos, double speed)
{
    int write = kind;
    // A direction of 0 turns the sense round: CW is written as CCW and the reverse. A stop has no
    // sense and is written as given.
    if (kind != TECH_SPINDLE_STOP && direction == 0)
        write = kind == TECH_SPINDLE_CW ? TECH_SPINDLE_CCW : TECH_SPINDLE_CW;
    bool atPlace = false;
    CTech_infos_type* last = Path_Find_Record_Back(path, pos, SPINDLE_KINDS, &atPlace);
    // Kind and speed must both match: the same speed in the other sense still needs a record.
    if (last && last->GetKind() == write && std::fabs(last->GetValue() - speed) < VALUE_TOL)
        return;
    if (last && atPlace) {
        ReplaceRecordAtPlace(path, pos, last, write, speed);
        return;
    }
    PutRecord(path, pos, new CTech_infos_type(static_cast<signed char>(write), speed));
}

void Path_Set_Cutcom(int enabled, int kind, double value, CGrElemTree& path, int mode)
{
    if (enabled == 0)
        return;
    // Records are added at the tail here, so the state compared with is the last compensation
    // record of the whole path.
    CTech_infos_type* last = Path_Find_Record_Back(path, nullptr, CUTCOM_KINDS);
    int write = kind;
    double writeValue = value;
    switch (mode) {
    case 0:
        write = TECH_CUTCOM_OFF;
        writeValue = 0.0;
        break;
    case 2:
        if (kind == TECH_CUTCOM_LEFT)
            write = TECH_CUTCOM_RIGHT;
        else if (kind == TECH_CUTCOM_RIGHT)
            write = TECH_CUTCOM_LEFT;
        break;
    case 3:
        // Mode 3 takes its side from the path rather than from kind: after LEFT 12 it appends
        // RIGHT 12, after a cancel it appends nothing. kind is used only when the path has no
        // compensation record yet.
        if (!last) {
            path.AddTail(new CTech_infos_type(static_cast<signed char>(kind), -1.0));
            return;
        }
        if (last->GetKind() == TECH_CUTCOM_OFF)
            return;
        write = last->GetKind() == TECH_CUTCOM_RIGHT ? TECH_CUTCOM_LEFT : TECH_CUTCOM_RIGHT;
        path.AddTail(new CTech_infos_type(static_cast<signed char>(write),
                                          std::trunc(last->GetValue())));
        return;
    default:
        break;
    }
    // The whole part of the stored value is what is compared with the value to write. Mode 3 has
    // returned before this point and so appends without this test.
    if (last && last->GetKind() == write && std::trunc(last->GetValue()) == writeValue)
        return;
    path.AddTail(new CTech_infos_type(static_cast<signed char>(write), writeValue));
}

void Path_Set_Vector_Record(CGrElemTree& path, int on, double x, double y, double z)
{
    CTech_infos_type* last = Path_Find_Record_Back(path, nullptr, VECTOR_KINDS);
    const double value = on == 1 ? 1.0 : 0.0;
    const CVector v = on == 1 ? CVector(x, y, z) : CVector(0, 0, 0);
    // Switching off a vector that was never set would change nothing, so no record is written.
    if (on != 1 && !last)
        return;
    // Both the on/off value and the vector must match, since a new direction needs a record even
    // while the vector stays on.
    if (last && std::fabs(last->GetValue() - value) < GEOM_TOL
        && last->GetPosition().Dist(v) < GEOM_TOL)
        return;
    path.AddTail(new CTech_infos_type(TECH_VECTOR, value, v.x, v.y, v.z));
}

bool Path_Modulate_Feed(const CTool& tool, CGrElemTree& path, int side, int inhibit, POSITION pos,
                        double R)
{
    const CMillingDocument* doc = GetMillingDocument();
    if (!doc)
        return false;
    const MachFeedProperties& settings = doc->GetFeedProperties();
    // Both limits belong to the range: a radius equal to r_mini or r_maxi is still modulated.
    if (settings.r_mini.GetValue() > R || settings.r_maxi.GetValue() < R)
        return false;
    const double D = tool.GetDiameter();
    CString text = settings.factor.GetText();
    text.Replace("$RC", NumberText(R));
    text.Replace("$RT", NumberText(D));
    // With R = 20 and a tool diameter of 10, side 1 gives 15 and side -1 gives 25. The
    // replacements work on a copy of the text, so the document's formula keeps its placeholders.
    text.Replace("$RB", NumberText(std::fabs(R - side * D / 2.0)));
    CFormulaValue factor;
    factor.text = text;
    factor.Recompute();
    if (inhibit != 0)
        return false;
    bool atPlace = false;
    CTech_infos_type* record = Path_Find_Feed_Back(path, pos, &atPlace);
    if (!record)
        return false;
    const double current = record->GetValue();
    // Example: a feed of 1000 with factor 0.5 gives 500, which a lower bound of 60% raises to 600.
    // Percentages refer to the feed before scaling. The upper bound is applied last and wins if
    // the two conflict.
    double feed = factor.GetValue() * current;
    feed = std::max(feed, FeedBound(settings.f_mini, current));
    // An upper bound of 0 is a machine without one: it would turn the cut into a rapid move.
    const double upper = FeedBound(settings.f_maxi, current);
    if (upper > GEOM_TOL)
        feed = std::min(feed, upper);
    if (std::fabs(current - feed) < VALUE_TOL || feed <= GEOM_TOL)
        return false;
    // The new feed becomes the one in force, so a second call at the same place would scale the
    // already scaled value.
    if (atPlace)
        record->SetValue(feed);
    else
        PutRecord(path, pos, new CTech_infos_type(TECH_FEED, feed));
    return true;
}
