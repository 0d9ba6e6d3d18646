/*
 * Holds the settings of a turning cycle, checks them, describes them for lists and moves them to
 * and from a text record with embedded binary and geometry blocks. The record is positional: the
 * reader picks values by their place in a line, so the writing and the loading half of
 * SerializeParams must change together. Loading also converts older versions, which works because
 * the version and cycle type lines come before the lines that depend on them. The page owns its
 * thread profile through SetThreadProfile, and CopyFrom duplicates it element by element. Formula
 * fields are mostly stored as encoded text, so an expression survives saving.
 */
#include "tools/Cycles_tournage.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/CArchive.h"
#include "base/msgbox.h"
#include "base/strtable.h"
#include "expressions/ParamLine.h"
#include "expressions/NumberText.h"
#include "expressions/RecordReaders.h"
#include "expressions/RecordText.h"
#include "geometry/ElemRecords.h"
#include "geometry/GrElemTree.h"
#include "geometry/GraphicElem.h"
#include "tools/RecordValues.h"
#include "tools/Tool.h"

namespace {

// The largest finite double marks an entry or exit point that has not been set. The writer skips
// such points, so after loading they remain unset.
const double kUnset = 1.7976931348623157e308;

// Ids 29200 to 29212 follow the order of the cycle types, because Turn_Cycle_Name adds the type to
// 29200: type 5 gives 29205, "Filetage". Id 59 is the message shown by Validate.
const StringTableRow kTurnStrings[] = {
    {29200, "Ebauche Balayage"},
    {29201, "Ebauche Copiage"},
    {29202, "Ebauche mixte"},
    {29203, "Finition profil"},
    {29204, "Suivi de trajectoire"},
    {29205, "Filetage"},
    {29206, "Gorge"},
    {29207, "Tronconnage"},
    {29208, "Dressage"},
    {29209, "Filets Speciaux"},
    {29210, "Finition de gorge"},
    {29211, "Ebauche moindre usure"},
    {29212, "Chanfreins sur arêtes"},
    {59, "ERREUR: Nombre de passes superieur à 1 avec profondeur = 0"},
};

// Fills in just the ids that AfxLoadString cannot find, so texts in the string resources take
// precedence. The loop runs once; later calls return at the flag.
void RegisterTurnStrings()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    CString probe;
    for (const StringTableRow& row : kTurnStrings)
        if (!AfxLoadString(row.id, probe))
            RegisterStringTableUtf8(nullptr, &row, 1);
}

// Indexed by cycle type, the value being the position in the displayed list: type 8, "Dressage",
// comes first at position 0. Each position from 0 to 12 must occur exactly once, or
// Turn_ListPos_To_Type could not reverse the table.
const int kListPos[13] = {1, 2, 3, 5, 6, 10, 7, 12, 0, 11, 8, 4, 9};

// Formats such as "%7.3f" pad with blanks to a fixed width; the trim removes them, so 2.5 gives
// "2.500".
CString Trimmed(const char* format, double value)
{
    CString t;
    t.Format(format, value);
    t.Trim();
    return t;
}

// Six decimals are what the record keeps of a plain number; finer digits are lost on saving.
CString F6(double v)
{
    CString t;
    t.Format("%f", v);
    return t;
}

CString I(int v)
{
    CString t;
    t.Format("%d", v);
    return t;
}

void WriteLine(CArchive& ar, const CString& line)
{
    ar.WriteString(line + "\n");
}

// Encodes the formula's text, not its value, so that an expression can be read back as it was
// entered.
CString Enc(const CFormulaValue& f)
{
    return Record_EncodeText(f.text);
}

int Trunc(double v)
{
    return Record_TruncToInt(v);
}

void AssignFormula(CFormulaValue& f, const CString& text)
{
    f = text.GetString();
}

// Reads the 32-bit little-endian length and the bytes of a sketch block; a length that the
// rest of the file cannot hold leaves the buffer empty and marks the record as failed.
void ReadBinaryBlock(CArchive& ar, std::vector<BYTE>& data)
{
    BYTE len[4] = {0, 0, 0, 0};
    data.clear();
    if (ar.Read(len, 4) != 4) {
        Record_SetFailed();
        return;
    }
    // The length is put together byte by byte, so the result does not depend on the byte order of
    // the machine: 2C 01 00 00 gives 44 + 256 = 300.
    const ULONGLONG n = static_cast<ULONGLONG>(len[0]) | (static_cast<ULONGLONG>(len[1]) << 8) |
                        (static_cast<ULONGLONG>(len[2]) << 16) | (static_cast<ULONGLONG>(len[3]) << 24);
    // Checked before the resize, so a damaged length cannot ask for up to 4 GB of memory.
    if (n > ar.GetBytesLeft()) {
        Record_SetFailed();
        return;
    }
    data.resize(static_cast<size_t>(n));
    // A short read empties the buffer again, so that a half-filled block is not taken for valid
    // data.
    if (n != 0 && ar.Read(data.data(), static_cast<UINT>(n)) != n) {
        data.clear();
        Record_SetFailed();
        return;
    }
    // Consumes the line end that the writer puts after the bytes, so the next ReadString starts at
    // the closing tag.
    CString rest;
    ar.ReadString(rest);
}

// Counterpart of ReadBinaryBlock: 300 bytes are preceded by 2C 01 00 00. The caller must write a
// line end after the block, because the reader consumes one.
void WriteBinaryBlock(CArchive& ar, const std::vector<BYTE>& data)
{
    const UINT n = static_cast<UINT>(data.size());
    const BYTE len[4] = {static_cast<BYTE>(n & 0xFF), static_cast<BYTE>((n >> 8) & 0xFF),
                         static_cast<BYTE>((n >> 16) & 0xFF), static_cast<BYTE>((n >> 24) & 0xFF)};
    ar.Write(len, 4);
    if (n)
        ar.Write(data.data(), n);
}

// Appends clones and does not empty the target, so the caller has to do that first. The target
// shares no element with the source.
void CopyElements(const CGrElemTree& from, CGrElemTree& to)
{
    POSITION pos = from.GetHeadPosition();
    while (pos) {
        CGraphicElem* e = from.GetNext(pos);
        if (e)
            to.AddTail(e->Clone());
    }
}

// Each element writes its own record. The opening and closing tags are written by the caller, and
// the reader needs the closing one to know where the list ends.
void WriteElements(CArchive& ar, const CGrElemTree& list)
{
    POSITION pos = list.GetHeadPosition();
    while (pos) {
        CGraphicElem* e = list.GetNext(pos);
        if (e)
            e->Serialize(ar);
    }
}

} // namespace

// Gives -1 for a type outside 0 to 12, which also keeps the table access within bounds.
int Turn_Type_To_ListPos(int type)
{
    return type >= 0 && type <= 12 ? kListPos[type] : -1;
}

// Searches the table backwards from position to type: position 0 gives type 8, and position 13
// gives -1.
int Turn_ListPos_To_Type(int position)
{
    for (int t = 0; t <= 12; ++t)
        if (kListPos[t] == position)
            return t;
    return -1;
}

CString Turn_Cycle_Name(int type)
{
    RegisterTurnStrings();
    if (type < 0 || type > 12)
        return CString();
    return LoadString(static_cast<UINT>(29200 + type));
}

// Turns an overlap text into a step for the width D. A positive number is the overlap itself: with
// D = 10, "3" gives 7 and "40%" gives 6. An empty or null text means no overlap and gives D.
double Overlap_To_Step_D(const char* text, const char* defaultText, double D)
{
    if (!text || !*text)
        return D;
    CString t(text);
    t.MakeLower();
    if (t.Find("auto") >= 0) {
        const double s = Overlap_To_Step_D(defaultText ? defaultText : "", "", D);
        t.Format("%f", s);
    }
    const double n = CAtof(t.GetString());
    const bool percent = t.Find('%') >= 0;
    // A negative number states the step directly instead of the overlap: with D = 10, "-3" gives 3
    // and "-40%" gives 4.
    if (n < 0)
        return percent ? std::fabs(n) * D / 100.0 : std::fabs(n);
    return percent ? D - D * n / 100.0 : D - n;
}

// Page kind 4 starts with type 7 and both extension types at 0; other kinds start with type 0.
// SerializeParams falls back to the same types when it reads one outside the table. Most formulas
// receive a text here, so they have something to show and save before the user enters anything.
CCycles_tournage::CCycles_tournage(CWnd* parent, BYTE pageKind, COneUsinage* op)
    : CCyclesUsi(IDD, parent), page_kind(pageKind), operation(op)
{
    RegisterTurnStrings();
    strategy = pageKind == 4 ? 7 : 0;
    OFFSETX = "0";
    OFFSETZ = "0";
    MAX_BACK_ANGLE = "0";
    Z_PROF_PASS = "Auto";
    start_point = CVector(kUnset, kUnset, kUnset);
    end_point = CVector(kUnset, kUnset, kUnset);
    approach_x = "0";
    approach_z = "0";
    approach2_x = "0";
    approach2_z = "0";
    retract_x = "0";
    retract_z = "0";
    STEP = "1";
    STEP2 = "1";
    NB_FILETS = "0";
    DEPTH = "0.";
    thread_angle = "0";
    if (pageKind == 4) {
        start_ext_type = 0;
        end_ext_type = 0;
    }
}

// The profile is a raw owning pointer, so it is released through SetThreadProfile; the remaining
// members free themselves.
CCycles_tournage::~CCycles_tournage()
{
    ReleaseWindowState();
    SetThreadProfile(nullptr);
}

// Takes ownership of the given tree; the previous one is emptied and then deleted. Passing the
// current tree again changes nothing, and null just releases the old one.
void CCycles_tournage::SetThreadProfile(CGrElemTree* profile)
{
    if (thread_profile && thread_profile != profile) {
        thread_profile->DeleteAll();
        delete thread_profile;
    }
    thread_profile = profile;
}

// Copies the bytes, so the caller keeps its own buffer. Null or a length of 0 empties the stored
// block.
void CCycles_tournage::SetParametricData(const BYTE* data, UINT length)
{
    if (!data || length == 0)
        parametric_data.clear();
    else
        parametric_data.assign(data, data + length);
}

void CCycles_tournage::Serialize(CArchive& ar)
{
    SerializeParams(ar);
}

// The second value is the order of the last retract move in use: that of the second move when
// retract2_type is not 0, otherwise that of the first.
void CCycles_tournage::GetTypes(int& first, int& second) const
{
    first = approach_order;
    second = retract2_type != 0 ? retract2_order : retract_order;
}

// The clone starts with kind 0, which CopyFrom then replaces. operation is not copied, so the
// clone belongs to no operation until one is assigned. The caller owns the returned page.
CCyclesUsi* CCycles_tournage::Clone() const
{
    CCycles_tournage* page = new CCycles_tournage(nullptr, 0, nullptr);
    page->CopyFrom(*this);
    return page;
}

void CCycles_tournage::CopyFrom(const CCyclesUsi& base)
{
    // Required, not just a shortcut: further down, the target's profile is emptied before the
    // source's is copied, which would destroy the profile if both were the same page.
    if (&base == this)
        return;
    CCyclesUsi::CopyFrom(base);
    const CCycles_tournage* o = dynamic_cast<const CCycles_tournage*>(&base);
    // For a page of another class, the base fields are all that can be taken over.
    if (!o)
        return;
    // The fields are listed by hand, so a new setting has to be added here as well, or Clone will
    // lose it.
    side = o->side;
    direction = o->direction;
    pass_count = o->pass_count;
    OFFSETX = o->OFFSETX;
    OFFSETZ = o->OFFSETZ;
    mode_picture = o->mode_picture;
    MAX_ANGLE = o->MAX_ANGLE;
    OFFSET_LOCK = o->OFFSET_LOCK;
    MACH_ANGLE = o->MACH_ANGLE;
    MAX_BACK_ANGLE = o->MAX_BACK_ANGLE;
    CORRECTOR = o->CORRECTOR;
    Coupant = o->Coupant;
    INC_PLUNGE = o->INC_PLUNGE;
    Z_PROF_PASS = o->Z_PROF_PASS;
    BACK_ANGLE_TYPE = o->BACK_ANGLE_TYPE;
    start_ext_type = o->start_ext_type;
    start_ext_distance = o->start_ext_distance;
    start_ext_angle = o->start_ext_angle;
    start_point = o->start_point;
    end_ext_type = o->end_ext_type;
    end_ext_distance = o->end_ext_distance;
    end_ext_angle = o->end_ext_angle;
    end_point = o->end_point;
    approach_type = o->approach_type;
    approach_x = o->approach_x;
    approach_z = o->approach_z;
    approach_order = o->approach_order;
    approach2_type = o->approach2_type;
    approach2_x = o->approach2_x;
    approach2_z = o->approach2_z;
    approach2_order = o->approach2_order;
    retract_type = o->retract_type;
    retract_x = o->retract_x;
    retract_z = o->retract_z;
    retract_order = o->retract_order;
    retract2_type = o->retract2_type;
    retract2_x = o->retract2_x;
    retract2_z = o->retract2_z;
    retract2_order = o->retract2_order;
    limits_on = o->limits_on;
    limit_min = o->limit_min;
    limit_max = o->limit_max;
    chip_break_type = o->chip_break_type;
    STEP = o->STEP;
    STEP2 = o->STEP2;
    NB_FILETS = o->NB_FILETS;
    DEPTH = o->DEPTH;
    thread_angle = o->thread_angle;
    VARIABLE = o->VARIABLE;
    pitch_from_depth = o->pitch_from_depth;
    depth_from_pitch = o->depth_from_pitch;
    page_kind = o->page_kind;
    // The profile is duplicated, since sharing the pointer would make two pages delete the same
    // tree. An existing tree is emptied and used again; a source without a profile removes the one
    // held here.
    if (o->thread_profile) {
        if (!thread_profile)
            thread_profile = new CGrElemTree;
        else
            thread_profile->DeleteAll();
        CopyElements(*o->thread_profile, *thread_profile);
    } else {
        SetThreadProfile(nullptr);
    }
    parametric_data = o->parametric_data;
}

// Rejects a cycle whose passes have no depth to divide. With Z_PROF_PASS at "Auto", three passes
// and a tool whose DSD is 2, the depth is 2 and the page is accepted; without a tool the depth is
// 0, so the message appears and false is returned. A pass_count of 1 is accepted with any depth.
bool CCycles_tournage::Validate(CTool* tool)
{
    // While the window exists, the controls may hold newer entries than the fields, so they are
    // read in before the check.
    if (m_hWnd) {
        UpdateData(TRUE);
        UpdateControls();
    }
    double depth = Z_PROF_PASS.GetValue();
    if (Is_Auto_Text(Z_PROF_PASS))
        depth = tool ? tool->cut_conditions.DSD.GetValue() : 0.0;
    // Threading spreads its passes over the thread's depth ("Prof dernière passe" is only the
    // last one's).
    if (cycle_type == 5)
        depth = DEPTH.GetValue();
    // These three types are accepted whatever the pass count and depth.
    if (cycle_type == 3 || cycle_type == 4 || cycle_type == 7)
        return true;
    // Several passes (or as many as the depth gives) need a depth to share out.
    if ((pass_count > 1 || pass_count == 0) && depth < 0.0005) {
        RegisterTurnStrings();
        AfxMessageBox(LoadString(59).GetString());
        return false;
    }
    return true;
}

// The user's comment takes the place of the type name when there is one. OFFSETX is added for
// types 0 to 2 alone, the same condition under which FillListRow fills cell 6.
CString CCycles_tournage::GetDescription(int markFlag, int toolNumber)
{
    CString out;
    if (markFlag == 1)
        out += "XX ";
    out += comment.IsEmpty() ? Turn_Cycle_Name(cycle_type) : comment;
    const CString coord = Tool_GetCoordFormat();
    out += " X" + Trimmed(coord.GetString(), approach_x.GetValue());
    out += " Y" + Trimmed(coord.GetString(), approach_z.GetValue());
    out += " ZOf" + Trimmed("%7.3f", OFFSETZ.GetValue());
    if (cycle_type >= 0 && cycle_type <= 2)
        out += " Of" + Trimmed("%7.3f", OFFSETX.GetValue());
    CString t;
    t.Format(" T%d", toolNumber);
    return out + t;
}

void CCycles_tournage::FillListRow(CDefinitionListCells& list, const CTool* tool, int row)
{
    const CString coord = Tool_GetCoordFormat();
    list.SetItemText(row, 0, Turn_Cycle_Name(cycle_type).GetString());
    list.SetItemText(row, 1, Trimmed(coord.GetString(), approach_x.GetValue()).GetString());
    list.SetItemText(row, 2, Trimmed(coord.GetString(), approach_z.GetValue()).GetString());
    CString t;
    t.Format("%d", Trunc(pass_count));
    list.SetItemText(row, 4, t.GetString());
    list.SetItemText(row, 5, Trimmed("%7.3f", OFFSETZ.GetValue()).GetString());
    if (cycle_type >= 0 && cycle_type <= 2)
        list.SetItemText(row, 6, Trimmed("%7.3f", OFFSETX.GetValue()).GetString());
    // Cells 7 to 9 describe the tool and stay untouched without one.
    if (!tool)
        return;
    CString name;
    Tool_Type_Name(name, *tool);
    name.Trim();
    list.SetItemText(row, 7, name.GetString());
    double d = tool->diameter.GetValue();
    // For this family the stored value is doubled for display: 4 is shown as 8.
    if (tool->Family == 2)
        d *= 2;
    const char* f2 = Tool_GetToolUnits() != 0 ? "%9.4f" : "%9.3f";
    list.SetItemText(row, 8, Trimmed(f2, d).GetString());
    CString poc = tool->poc_num.text;
    poc.Trim();
    list.SetItemText(row, 9, poc.GetString());
}

void CCycles_tournage::SerializeParams(CArchive& ar)
{
    CString s;
    if (ar.IsStoring()) {
        WriteLine(ar, " <cycle_params>");
        WriteLine(ar, " <VERSION = \"1.5\" />");
        s.Format("  <CYCLE TYPE = \"%d\" sens = \"%d\"  side=\"%d\" #%s />", cycle_type, direction, side,
                 Turn_Cycle_Name(cycle_type).GetString());
        WriteLine(ar, s);
        WriteLine(ar, "  <CYCLE_COMMENT COMM= \"" + Record_EncodeText(comment) + "\" />");
        // The reader finds these values by position, counted from 0: OFFSETX is number 1 and
        // OFFSET_LOCK number 5. Inserting a value anywhere but at the end would shift those behind
        // it. MAX_ANGLE is saved as a number, so an expression entered there comes back as its
        // result.
        WriteLine(ar, "  <CONTOUR_NUMBER = \"" + F6(pass_count) + "\" OFFSETX = \"" + Enc(OFFSETX) +
                          "\" OFFSETZ = \"" + Enc(OFFSETZ) + "\" CORNER_TYPE=\"" + I(mode_picture) +
                          "\" MAX_ANGLE=\"" + F6(MAX_ANGLE.GetValue()) + "\" OFFSET_LOCK=\"" +
                          I(OFFSET_LOCK) + "\"/>");
        WriteLine(ar, "  <CYCLE_PARAMETERS_1 MACH_ANGLE= \"" + Enc(MACH_ANGLE) + "\" MAX_BACK_ANGLE=\"" +
                          Enc(MAX_BACK_ANGLE) + "\" CORRECTOR=\"" + I(CORRECTOR) + "\" Coupant=\"" +
                          I(Coupant) + "\"/>");
        WriteLine(ar, "  <CYCLE_PARAMETERS_2 INC_PLUNGE= \"" + F6(INC_PLUNGE) + "\" Z_PROF_PASS=\"" + Enc(Z_PROF_PASS) +
                          "\" BACK_ANGLE_TYPE=\"" + I(BACK_ANGLE_TYPE) + "\" />");
        // Skips a point with a coordinate of 999999999 or more, which covers the value that marks
        // an unset point.
        auto point = [&](const char* tag, const CVector& p) {
            if (p.x < 999999999 && p.y < 999999999 && p.z < 999999999) {
                s.Format("  <%s x=\"%15.6f\" y=\"%15.6f\" z=\"%15.6f\"/>", tag, p.x, p.y, p.z);
                WriteLine(ar, s);
            }
        };
        WriteLine(ar, "  <START_EXTENTIONS TYPE = \"" + I(start_ext_type) + "\" DISTANCE = \"" +
                          F6(start_ext_distance) + "\" ANGLE = \"" + Enc(start_ext_angle) + "\" />");
        point("entry_point", start_point);
        WriteLine(ar, "  <END_EXTENTIONS TYPE = \"" + I(end_ext_type) + "\" DISTANCE = \"" +
                          F6(end_ext_distance) + "\" ANGLE = \"" + Enc(end_ext_angle) + "\" />");
        point("exit_point", end_point);
        WriteLine(ar, "  <APPROACH TYPE = \"" + I(approach_type) + "\" X=\"" + Enc(approach_x) +
                          "\" Z=\"" + Enc(approach_z) + "\" MOVES_ORDER=\"" + I(approach_order) +
                          "\" type2 =\"" + I(approach2_type) + "\" X=\"" + Enc(approach2_x) +
                          "\" Z=\"" + Enc(approach2_z) + "\" mo=\"" + I(approach2_order) + "\"/>");
        WriteLine(ar, "  <RETRACT TYPE = \"" + I(retract_type) + "\" X=\"" + Enc(retract_x) +
                          "\" Z=\"" + Enc(retract_z) + "\" MOVE_ORDER=\"" + I(retract_order) +
                          "\" type2 =\"" + I(retract2_type) + "\" X=\"" + Enc(retract2_x) +
                          "\" Z=\"" + Enc(retract2_z) + "\", mo=\"" + I(retract2_order) + "\"/>");
        WriteLine(ar, "  <LIMITS IsON = \"" + I(limits_on) + "\" MIN=\"" + Enc(limit_min) +
                          "\" MAX=\"" + Enc(limit_max) + "\"/>");
        // STEP, DEPTH and NB_FILETS serve two purposes: for types 5 and 9 they are thread data,
        // for the other types they hold the value, retract and pause of the chip breaking. The
        // cycle type must therefore be known before these fields are interpreted.
        if (cycle_type == 5 || cycle_type == 9)
            WriteLine(ar, "  <THREAD_DATA VARIABLE=\"" + I(VARIABLE) + "\" STEP= \"" + Enc(STEP) +
                              "\" STEP2=\"" + Enc(STEP2) + "\" NB_FILETS=\"" + Enc(NB_FILETS) + "\" DEPTH=\"" +
                              Enc(DEPTH) + "\" ANGLE=\"" + Enc(thread_angle) + "\"/>");
        else
            WriteLine(ar, "  <BREAK_CHIP TYPE=\"" + I(chip_break_type) + "\" VALUE=\"" + Enc(STEP) +
                              "\" RETRACT= \"" + Enc(DEPTH) + "\" PAUSE=\"" + Enc(NB_FILETS) + "\"/>");
        // The binary block and the profile are saved for type 9 alone; for other types they are
        // dropped from the record even if the page still holds them.
        if (cycle_type == 9) {
            if (!parametric_data.empty()) {
                WriteLine(ar, " <PARAMETRICS_DATA version=\"1.0\" ToBeReversed=0>");
                WriteBinaryBlock(ar, parametric_data);
                // Ends the line on which the bytes stand; ReadBinaryBlock consumes exactly this
                // line end.
                WriteLine(ar, "");
                WriteLine(ar, " </PARAMETRICS_DATA>");
            }
            if (thread_profile) {
                WriteLine(ar, " <THREAD_PROFILE version=\"1.0\" />");
                WriteElements(ar, *thread_profile);
                WriteLine(ar, " </THREAD_PROFILE>");
            }
        }
        WriteLine(ar, " </cycle_params>");
        return;
    }

    // Applies to records without a version line, and these get the conversions for version 1.0
    // below.
    double version = 1.0;
    // The limits are cleared first, so a record without a limits line leaves none behind from
    // earlier use of the page.
    limits_on = 0;
    limit_min = "";
    limit_max = "";
    CString raw, L, V;
    while (ar.ReadString(raw)) {
        if (!Split_Param_Line(raw.GetString(), L, V))
            continue;
        double n[10] = {0};
        CString q[10];
        // Both helpers fill their arrays in the order of the values in the line, so n[i] and q[i]
        // refer to the same value, once as a number and once as text.
        auto nums = [&]() { return Read_Doubles(L.GetString(), n); };
        auto texts = [&]() { return Read_Record_Texts(raw.GetString(), L.GetString(), q, 10); };
        // Tested before the other records, so a comment that happens to contain the name of
        // another record is not taken for it.
        if (L.Find("CYCLE_COMMENT") >= 0) {
            CString c;
            Read_Quoted(raw.GetString(), c);
            comment = Record_DecodeText(c);
        } else if (L.Find("VERSION") >= 0) {
            Read_Double(V.GetString(), version);
        } else if (L.Find("CYCLE TYPE") >= 0) {
            nums();
            // A type outside the table reads as the page's own default.
            cycle_type = Record_IntInRange(n[0], 0, 12, page_kind == 4 ? 7 : 0);
            direction = Trunc(n[1]);
            side = Trunc(n[2]);
            // Version 1.0 numbered the types differently. Its type 3 is now type 0 with side 2,
            // and higher types move down by one, so a stored 8 becomes 7. Types 0 to 2 are
            // unchanged.
            if (version == 1.0) {
                if (cycle_type == 3) {
                    cycle_type = 0;
                    side = 2;
                } else if (cycle_type > 3) {
                    cycle_type -= 1;
                }
            }
            NB_FILETS.SetInt(0);
        } else if (L.Find("CONTOUR_NUMBER") >= 0) {
            const int c = nums();
            texts();
            pass_count = std::trunc(n[0]);
            AssignFormula(OFFSETX, q[1]);
            AssignFormula(OFFSETZ, q[2]);
            mode_picture = Trunc(n[3]);
            MAX_ANGLE.SetValue(n[4]);
            // A line with fewer than six numbers comes from a form without this value, which then
            // reads as 0.
            OFFSET_LOCK = c >= 6 ? Trunc(n[5]) : 0;
        } else if (std::strncmp(L.GetString(), "</cycle_params>", 15) == 0) {
            break;
        } else if (L.Find("CYCLE_PARAMETERS_1") >= 0) {
            nums();
            texts();
            AssignFormula(MACH_ANGLE, q[0]);
            AssignFormula(MAX_BACK_ANGLE, q[1]);
            CORRECTOR = Trunc(n[2]);
            // Values above 1 are kept for types 3, 7 and 10 alone; for other types they are
            // reduced to 1. This relies on the cycle type line having been read already.
            if (CORRECTOR > 1 && cycle_type != 3 && cycle_type != 7 && cycle_type != 10)
                CORRECTOR = 1;
            Coupant = version > 1.2 ? Trunc(n[3]) : 0;
        } else if (L.Find("CYCLE_PARAMETERS_2") >= 0) {
            texts();
            INC_PLUNGE = CAtof(q[0].GetString());
            AssignFormula(Z_PROF_PASS, q[1]);
            BACK_ANGLE_TYPE = CAtoi(q[2].GetString());
        } else if (L.Find("START_EXTENTIONS") >= 0 || L.Find("END_EXTENTIONS") >= 0) {
            // Both extension lines have the same layout, so one branch reads them and this flag
            // selects the fields to fill.
            const bool start = L.Find("START_EXTENTIONS") >= 0;
            nums();
            texts();
            (start ? start_ext_type : end_ext_type) = Trunc(n[0]);
            (start ? start_ext_distance : end_ext_distance) = n[1];
            AssignFormula(start ? start_ext_angle : end_ext_angle, q[2]);
        } else if (std::strncmp(L.GetString(), "<entry_point", 12) == 0) {
            nums();
            start_point = CVector(n[0], n[1], n[2]);
        } else if (std::strncmp(L.GetString(), "<exit_point", 11) == 0) {
            nums();
            end_point = CVector(n[0], n[1], n[2]);
        } else if (L.Find("<APPROACH") >= 0 || L.Find("<RETRACT") >= 0) {
            // Approach and retract share one layout as well; the references below choose the
            // target fields once.
            const bool approach = L.Find("<APPROACH") >= 0;
            nums();
            texts();
            int& type1 = approach ? approach_type : retract_type;
            int& order1 = approach ? approach_order : retract_order;
            int& type2 = approach ? approach2_type : retract2_type;
            int& order2 = approach ? approach2_order : retract2_order;
            CFormulaValue& x2 = approach ? approach2_x : retract2_x;
            CFormulaValue& z2 = approach ? approach2_z : retract2_z;
            type1 = Trunc(n[0]);
            AssignFormula(approach ? approach_x : retract_x, q[1]);
            AssignFormula(approach ? approach_z : retract_z, q[2]);
            order1 = Trunc(n[3]);
            // Before version 1.2 the retract order had 0 and 1 swapped: a stored 0 becomes 1 and a
            // stored 1 becomes 0, while 2 keeps its meaning.
            if (!approach && version < 1.2 && order1 != 2)
                order1 = std::abs(order1 - 1);
            // The second move is reset first, because records up to version 1.3 do not supply it
            // and values from earlier use would otherwise remain.
            type2 = 0;
            order2 = 0;
            x2.SetValue(0);
            z2.SetValue(0);
            if (version > 1.3) {
                type2 = Trunc(n[4]);
                AssignFormula(x2, q[5]);
                AssignFormula(z2, q[6]);
                order2 = Trunc(n[7]);
            }
        } else if (L.Find("<LIMITS") >= 0) {
            nums();
            texts();
            limits_on = Trunc(n[0]);
            AssignFormula(limit_min, q[1]);
            AssignFormula(limit_max, q[2]);
        } else if (L.Find("<BREAK_CHIP") >= 0) {
            nums();
            texts();
            chip_break_type = Trunc(n[0]);
            AssignFormula(STEP, q[1]);
            AssignFormula(DEPTH, q[2]);
            AssignFormula(NB_FILETS, q[3]);
            // Before version 1.5 the stored pause is dropped when the chip break type is 0.
            if (version < 1.5 && chip_break_type == 0)
                NB_FILETS.SetInt(0);
        } else if (L.Find("<THREAD_DATA") >= 0) {
            nums();
            texts();
            VARIABLE = Trunc(n[0]);
            AssignFormula(STEP, q[1]);
            AssignFormula(STEP2, q[2]);
            AssignFormula(NB_FILETS, q[3]);
            AssignFormula(DEPTH, q[4]);
            AssignFormula(thread_angle, q[5]);
        } else if (raw.Find("<PARAMETRICS_DATA") >= 0) {
            ReadBinaryBlock(ar, parametric_data);
        } else if (raw.Find("<THREAD_PROFILE") >= 0) {
            // A new empty tree replaces the old profile, so loading does not append to elements
            // already present. A bad element record marks the whole record as failed, and the loop
            // then goes on with the next line.
            SetThreadProfile(new CGrElemTree);
            if (ReadElemList(ar, thread_profile, "</THREAD_PROFILE>") == ELEMLIST_BAD_RECORD)
                Record_SetFailed();
        }
    }
    // Stored after the loop, once the version line has been seen; it is 1.0 if there was none.
    read_version = version;
}
