// The auxiliary-function page and its machining definition.
#include "tools/FctAuxDefUsi.h"

#include <cstdlib>
#include <cstring>

#include "base/CArchive.h"
#include "expressions/ParamLine.h"
#include "expressions/RecordReaders.h"
#include "expressions/RecordText.h"
#include "ui/Controls.h"

namespace {

// Case-sensitive search anywhere in the line, so a short key also matches inside a longer word;
// callers must test the longer or more specific text first.
bool FaPageHas(const CString& line, const char* key) { return std::strstr(line.GetString(), key) != nullptr; }

// The result is cut at 63 characters, so only numbers go through the format; texts of free length
// are joined to it with +.
CString FaFmt(const char* format, ...)
{
    char buffer[64];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    return CString(buffer);
}

// The value of a row, or empty when the kind has fewer rows.
CString FaRowValue(const std::vector<CFctAuxRow>& rows, size_t i) { return i < rows.size() ? rows[i].value : CString(); }

// A text between the quotes of a line, and back.
CString FaEnc(const CString& text) { return Record_EncodeText(text); }
// Without a quoted text the result comes from whatever Read_Quoted leaves in an empty string.
CString FaQuoted(const CString& raw)
{
    CString text;
    Read_Quoted(raw.GetString(), text);
    return Record_DecodeText(text);
}

// The part of a prepared line before its first quote: keys are never looked for in a text.
CString FaPageKeyPart(const CString& line)
{
    const int q = line.Find('"');
    return q < 0 ? line : line.Left(q);
}

// The position in this list is spindleMode: 0 stopped, 1 clockwise, 2 anticlockwise. The choices
// in BuildRows and the tests in StoreRows repeat these texts and must change with them.
const char* const kFaSpindleChoices[] = {"Arret", "Marche Sens Horaire", "Marche Sens Anti-Horaire"};

}  // namespace

CCycleFctAuxiliaire::CCycleFctAuxiliaire(CWnd* parent) : CCyclesUsi(IDD, parent) {}

CCycleFctAuxiliaire::~CCycleFctAuxiliaire() = default;

// The names follow the order of the FCT_ kinds. An unknown kind gives an empty text, which leaves
// the description and the list usable.
CString CCycleFctAuxiliaire::KindName(int k)
{
    // Windows-1252, as every text of the windows.
    static const char* const names[] = {"Commentaire",    "Arr\xEAt machine", "Control Arrosage",
                                        "Control Broche", "D\xE9placement",   "Fonction Post-processeur"};
    return k >= 0 && k < FCT_KIND_COUNT ? CString(names[k]) : CString();
}

CString CCycleFctAuxiliaire::CoolantName(int type)
{
    static const char* const names[] = {"Sans", "Lateral", "Centre", "Lateral + Centre"};
    return type >= 0 && type < 4 ? CString(names[type]) : CString();
}

CString CCycleFctAuxiliaire::MoveTypeName(int type) { return CString(type == 1 ? "Incremental" : "Absolu"); }

// With the mark and a comment "abc" the result is "XX  Commentaire abc", with two spaces after the
// mark; without it the text starts with one space.
CString CCycleFctAuxiliaire::GetDescription(int markFlag, int)
{
    CString text = markFlag == 1 ? "XX " : "";
    return text + " " + KindName(kind) + " " + summary;
}

// Shows the stored summary as it is. Code that changes the parameters must also renew the summary,
// or the list keeps the old text.
void CCycleFctAuxiliaire::FillListRow(CDefinitionListCells& list, const CTool*, int row)
{
    list.SetItemText(row, 0, KindName(kind).GetString());
    list.SetItemText(row, 1, summary.GetString());
}

CCyclesUsi* CCycleFctAuxiliaire::Clone() const
{
    auto* page = new CCycleFctAuxiliaire;
    page->CopyFrom(*this);
    return page;
}

// Clone relies on this method, so a new parameter must be added here or copies lose it. From a
// page of another class only the base part is taken.
void CCycleFctAuxiliaire::CopyFrom(const CCyclesUsi& other)
{
    CCyclesUsi::CopyFrom(other);
    const auto* o = dynamic_cast<const CCycleFctAuxiliaire*>(&other);
    if (!o || o == this)
        return;
    kind = o->kind;
    summary = o->summary;
    fctComment = o->fctComment;
    ppFunction = o->ppFunction;
    stopType = o->stopType;
    coolantType = o->coolantType;
    spindleMode = o->spindleMode;
    feedUnit = o->feedUnit;
    moveType = o->moveType;
    x = o->x;
    y = o->y;
    z = o->z;
    c = o->c;
    spindleSpeed = o->spindleSpeed;
    feed = o->feed;
}

// Builds the rows for the kind asked for, not for the current one, so another kind can be shown
// without changing the page. StoreRows reads the values back by position: the order here and the
// indexes there must change together.
std::vector<CFctAuxRow> CCycleFctAuxiliaire::BuildRows(int k) const
{
    std::vector<CFctAuxRow> rows;
    switch (k) {
    case FCT_COMMENT:
        rows.push_back({"Commentaire", fctComment, ""});
        break;
    case FCT_STOP:
        rows.push_back({"Type d'arret", stopType == 1 ? "Optionnel" : "Normal", "Normal|Optionnel|"});
        break;
    case FCT_COOLANT: {
        // Gives "Sans|Lateral|Centre|Lateral + Centre|": each choice is followed by a bar, the
        // last one too. Rows with a typed value leave this text empty.
        CString choices;
        for (int i = 0; i < 4; ++i)
            choices += CoolantName(i) + "|";
        rows.push_back({KindName(k), CoolantName(coolantType), choices});
        break;
    }
    case FCT_SPINDLE:
        // The test keeps the index within the three texts, since a mode read from a record can be
        // larger; the row is then empty.
        rows.push_back({KindName(k), spindleMode < 3 ? kFaSpindleChoices[spindleMode] : "",
                        "Arret|Marche Sens Horaire|Marche Sens Anti-Horaire|"});
        rows.push_back({"Vitesse", spindleSpeed.GetText(), ""});
        break;
    case FCT_MOVE:
        rows.push_back({KindName(k), MoveTypeName(moveType), MoveTypeName(0) + "|" + MoveTypeName(1) + "|"});
        rows.push_back({"Unit\xE9s Avances", feedUnit == 1 ? "mm/tour" : "mm/mn", "mm/mn|mm/tour|"});
        rows.push_back({"Vitesse Avance (F 0=Rapid)", feed.GetText(), ""});
        rows.push_back({"X", x.GetText(), ""});
        rows.push_back({"Y", y.GetText(), ""});
        rows.push_back({"Z", z.GetText(), ""});
        rows.push_back({"C", c.GetText(), ""});
        break;
    case FCT_PP_FUNCTION:
        rows.push_back({"Fonction Post-processeur", ppFunction, ""});
        break;
    default:
        break;
    }
    return rows;
}

// Reverse of BuildRows: sets the kind, its parameters and the summary together. Parameters of the
// other kinds keep their values, so they are still there if the user goes back to one of them.
void CCycleFctAuxiliaire::StoreRows(int k, const std::vector<CFctAuxRow>& rows)
{
    kind = static_cast<BYTE>(k);
    const CString v = FaRowValue(rows, 0);
    switch (k) {
    case FCT_COMMENT:
        fctComment = v;
        summary = v;
        break;
    case FCT_STOP:
        stopType = FaPageHas(v, "Optionnel") ? 1 : 0;
        summary = v;
        break;
    case FCT_COOLANT:
        // "Lateral + Centre" also contains both single names, so it must be tested first;
        // otherwise it would be stored as 1 instead of 3.
        coolantType = FaPageHas(v, "Lateral + Centre") ? 3 : FaPageHas(v, "Lateral") ? 1 : FaPageHas(v, "Centre") ? 2 : 0;
        summary = v;
        break;
    case FCT_SPINDLE:
        // The two tests cannot be confused: in "Marche Sens Anti-Horaire" the word "Anti-" stands
        // between "Sens" and "Horaire". Any other text, such as "Arret", stops the spindle.
        spindleMode = FaPageHas(v, "Sens Horaire") ? 1 : FaPageHas(v, "Anti-Horaire") ? 2 : 0;
        spindleSpeed = FaRowValue(rows, 1).GetString();
        summary = v;
        // A clockwise spindle at 1200 gives "Marche Sens Horaire S1200". A stopped spindle shows
        // no speed, though the typed one stays in the member.
        if (spindleMode != 0)
            summary += " S" + spindleSpeed.GetText();
        break;
    case FCT_MOVE: {
        moveType = FaPageHas(v, MoveTypeName(1).GetString()) ? 1 : 0;
        summary = v;
        const CString unit = FaRowValue(rows, 1);
        // "mm/mn" contains "mn" and gives 0; "mm/tour" does not and gives 1.
        feedUnit = FaPageHas(unit, "mn") ? 0 : 1;
        feed = FaRowValue(rows, 2).GetString();
        if (!feed.GetText().IsEmpty())
            summary += " F" + FaEnc(feed.GetText()) + " " + unit;
        CFormulaValue* axes[] = {&x, &y, &z, &c};
        const char* const names[] = {" X", " Y", " Z", " C"};
        // Rows 3 to 6 are X, Y, Z and C. An axis left empty is stored empty and omitted from the
        // summary: with X 10, Z 5 and a feed of 200 it reads "Absolu F200 mm/mn X10 Z5".
        for (int i = 0; i < 4; ++i) {
            *axes[i] = FaRowValue(rows, 3 + i).GetString();
            if (!axes[i]->GetText().IsEmpty())
                summary += names[i] + axes[i]->GetText();
        }
        break;
    }
    case FCT_PP_FUNCTION:
        ppFunction = v;
        summary = v;
        break;
    default:
        break;
    }
}

// Makes the same text as the move case of StoreRows, but from the members instead of the rows, for
// code that changes a move directly. The two must stay alike.
void CCycleFctAuxiliaire::RebuildMoveSummary()
{
    summary = MoveTypeName(moveType);
    if (!feed.GetText().IsEmpty())
        summary += " F" + FaEnc(feed.GetText()) + " " + (feedUnit == 1 ? "mm/tour" : "mm/mn");
    const CFormulaValue* axes[] = {&x, &y, &z, &c};
    const char* const names[] = {" X", " Y", " Z", " C"};
    for (int i = 0; i < 4; ++i)
        if (!axes[i]->GetText().IsEmpty())
            summary += names[i] + axes[i]->GetText();
}

void CCycleFctAuxiliaire::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar.WriteString(" <cycle_params>\n");
        ar.WriteString(" <VERSION = 1.0 />\n");
        // The type line comes before the parameter lines because loading uses the kind to decide
        // how to read FCTAUX_PAR1. The name after # is not used when loading.
        ar.WriteString(FaFmt("  <FCTAUX TYPE = \"%d\" #", kind) + KindName(kind) + " />\n");
        ar.WriteString("  <FCTAUX_STRING STRING= \"" + FaEnc(summary) + "\" />\n");
        switch (kind) {
        case FCT_COMMENT:
            ar.WriteString("  <FCTAUX_PAR1 COMMENT= \"" + FaEnc(fctComment) + "\" />\n");
            break;
        case FCT_STOP:
            ar.WriteString(FaFmt("  <FCTAUX_PAR1 STOP_TYPE= \"%d\" />\n", stopType));
            break;
        case FCT_COOLANT:
            ar.WriteString(FaFmt("  <FCTAUX_PAR1 COOLANT_TYPE= \"%d\" />\n", coolantType));
            break;
        case FCT_SPINDLE:
            // The record numbers the spindle modes 6, 7 and 8 for 0, 1 and 2. The speed is written
            // only for a turning spindle, so that of a stopped one is not kept in the record.
            if (spindleMode == 1)
                ar.WriteString(FaFmt("  <FCTAUX_PAR1 BR_TYPE= \"%d\" SPINDLE=\"", 7) + FaEnc(spindleSpeed.GetText()) + "\"/>\n");
            else if (spindleMode == 2)
                ar.WriteString(FaFmt("  <FCTAUX_PAR1 BR_TYPE= \"%d\" SPINDLE=\"", 8) + FaEnc(spindleSpeed.GetText()) +
                               "\" />\n");
            else
                ar.WriteString(FaFmt("  <FCTAUX_PAR1 BR_TYPE= \"%d\" />\n", 6));
            break;
        case FCT_MOVE:
            // Loading takes these values by position and not by name: type, feed, then unit. The
            // order of the attributes is therefore part of the format.
            ar.WriteString(FaFmt("  <FCTAUX_PAR1 MOVE_TYPE=\"%d\" FEED=\"", moveType) + FaEnc(feed.GetText()) +
                           FaFmt("\" FEEDUNIT= \"%d\" />\n", feedUnit));
            ar.WriteString("  <FCTAUX_PAR2 X=\"" + FaEnc(x.GetText()) + "\" Y= \"" + FaEnc(y.GetText()) + "\" Z=\"" + FaEnc(z.GetText()) +
                           "\" C= \"" + FaEnc(c.GetText()) + "\" />\n");
            break;
        case FCT_PP_FUNCTION:
            ar.WriteString("  <FCTAUX_PAR1 FCTPP= \"" + FaEnc(ppFunction) + "\" />\n");
            break;
        default:
            break;
        }
        ar.WriteString(" </cycle_params>\n");
        return;
    }
    // Loading starts after the opening line, which the definition has already read, and consumes
    // the closing one. Parameters without a line in the record keep their present value.
    CString raw, line, value;
    while (ar.ReadString(raw)) {
        if (FaPageHas(raw, "/cycle_params"))
            break;
        if (!Split_Param_Line(raw.GetString(), line, value))
            continue;
        // A summary such as "VERSION 2" shows why only the key part is searched: on the whole line
        // it would be taken for the version line and skipped.
        const CString key = FaPageKeyPart(line);
        if (FaPageHas(key, "VERSION"))
            continue;
        if (FaPageHas(key, "FCTAUX TYPE")) {
            double v[1] = {0};
            if (Read_Doubles(line.GetString(), v) > 0)
                kind = static_cast<BYTE>(Record_IntInRange(v[0], 0, 255, 255));
        } else if (FaPageHas(key, "FCTAUX_STRING")) {
            // The summary is taken as written and not rebuilt from the parameters.
            summary = FaQuoted(raw);
        } else if (FaPageHas(key, "FCTAUX_PAR1")) {
            double v[1] = {0};
            CString q[3];
            switch (kind) {
            case FCT_STOP:
            case FCT_COOLANT:
                if (Read_Doubles(line.GetString(), v) > 0)
                    (kind == FCT_STOP ? stopType : coolantType) = static_cast<BYTE>(Record_IntInRange(v[0], 0, 255, 0));
                break;
            case FCT_SPINDLE: {
                const int n = Read_Quoted_List(raw.GetString(), q);
                // A line without a quoted code counts as 6, a stopped spindle.
                const int code = n > 0 ? Record_TruncToInt(std::atof(q[0].GetString())) : 6;
                if (code == 6) {
                    spindleMode = 0;
                } else if (code == 7 || code == 8) {
                    spindleMode = code == 7 ? 1 : 2;
                    if (n > 1)
                        spindleSpeed = Record_DecodeText(q[1]).GetString();
                } else {
                    spindleMode = static_cast<BYTE>(code);
                }
                break;
            }
            case FCT_MOVE:
                // All three values or none: a shorter line leaves the move type, the feed and the
                // unit unchanged.
                if (Read_Quoted_List(raw.GetString(), q) >= 3) {
                    moveType = static_cast<BYTE>(Record_IntInRange(std::atof(q[0].GetString()), 0, 255, 0));
                    feed = Record_DecodeText(q[1]).GetString();
                    feedUnit = static_cast<BYTE>(Record_IntInRange(std::atof(q[2].GetString()), 0, 255, 0));
                }
                break;
            case FCT_PP_FUNCTION:
                ppFunction = FaQuoted(raw);
                break;
            case FCT_COMMENT:
                fctComment = FaQuoted(raw);
                break;
            default:
                break;
            }
        } else if (FaPageHas(key, "FCTAUX_PAR2")) {
            CString q[4];
            const int n = Read_Quoted_List(raw.GetString(), q);
            CFormulaValue* axes[] = {&x, &y, &z, &c};
            // A line with fewer than four texts sets the first axes and leaves the others as they
            // were.
            for (int i = 0; i < n && i < 4; ++i)
                *axes[i] = Record_DecodeText(q[i]).GetString();
        }
    }
}

// An auxiliary function has no tool: the one held by the base is deleted and the pointer cleared,
// so code working on a definition must accept a null tool here.
CFctAuxDefUsi::CFctAuxDefUsi(CWnd* parent) : CDefUsi(parent)
{
    delete tool;
    tool = nullptr;
    tool_index = -1;
    use_tool_cut_condition = 1;
}

CDefUsi* CFctAuxDefUsi::Clone() const
{
    auto* def = new CFctAuxDefUsi;
    // The copy gets a cycle of its own before CopyFrom runs, so the two definitions do not share
    // one page.
    if (cycle)
        def->SetCycle(cycle->Clone());
    def->CopyFrom(*this);
    return def;
}

void CFctAuxDefUsi::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar.WriteString("<machining_definition>\n");
        ar.WriteString("<version = 1.0 />\n");
        if (cycle)
            cycle->Serialize(ar);
        ar.WriteString("</machining_definition>\n");
        return;
    }
    CString raw;
    // Loading starts after the "<machining_definition>" line. Lines starting with "!" and the
    // version are skipped, and the first line not recognised, normally the closing one, is
    // consumed and ends the reading. The opening line itself would end it at once.
    while (ar.ReadString(raw)) {
        if (!raw.IsEmpty() && raw[0] == '!')
            continue;
        if (FaPageHas(raw, "<version"))
            continue;
        if (FaPageHas(raw, "<cycle_params>")) {
            // An existing page is loaded in place; one is created only when the definition has
            // none.
            if (!cycle)
                SetCycle(new CCycleFctAuxiliaire);
            cycle->Serialize(ar);
            continue;
        }
        break;
    }
}
