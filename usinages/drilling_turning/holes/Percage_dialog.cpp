/*
 * Keeps the data of a hole set and moves it between objects and text records. The object owns the
 * CPosition objects in Positions and WorkPositions: CopyParams duplicates the former, and the
 * destructor deletes both. Serialize writes a block of tagged lines and reads it back key by key.
 * GetFingerprint condenses part of the data into two integers.
 */
#include "drilling_turning/holes/Percage_dialog.h"

#include <cstdint>
#include <cstring>

#include "base/CArchive.h"
#include "expressions/NumberText.h"
#include "expressions/ParamLine.h"
#include "expressions/RecordReaders.h"
#include "expressions/RecordText.h"
#include "geometry/ElemRecords.h"
#include "tools/RecordValues.h"

CPercage_dialog::CPercage_dialog(CWnd* parent) : CUsiDialog(IDD, parent)
{
    for (CFormulaValue& v : EntryValues)
        v.SetValue(0);
}

CPercage_dialog::~CPercage_dialog()
{
    DeletePositions();
    // The definitions are only taken off the list, not deleted, unlike the positions.
    m_DefUsiList.RemoveAll();
}

namespace {

void DeleteAll(CPositionList& list)
{
    // GetNext moves pos on before the delete; RemoveAll then clears the pointers, which no longer
    // point to live objects.
    for (POSITION pos = list.GetHeadPosition(); pos;)
        delete list.GetNext(pos);
    list.RemoveAll();
}

// The exclusive or of the two 32-bit halves of the double's bit pattern.
int Fold(double v)
{
    std::uint64_t bits;
    // Copying the bytes reads the bit pattern without breaking the aliasing rules. 1.0, whose
    // halves are 0x3FF00000 and 0, folds to 0x3FF00000.
    std::memcpy(&bits, &v, sizeof bits);
    return static_cast<int>(static_cast<std::uint32_t>(bits) ^ static_cast<std::uint32_t>(bits >> 32));
}

// Up to n numbers of a text, blank-separated, in the "C" form; the missing ones 0.
void ReadNumbers(const char* text, double* out, int n)
{
    const char* p = text;
    for (int i = 0; i < n; ++i) {
        const char* end = p;
        out[i] = *p ? CTextToDouble(p, &end) : 0.0;
        // No number was read, at the end of the text or at a character that starts none: "10 20"
        // with n = 3 gives 10, 20, 0.
        if (end == p) {
            out[i] = 0.0;
            for (int j = i + 1; j < n; ++j)
                out[j] = 0.0;
            return;
        }
        p = end;
    }
}

} // namespace

void CPercage_dialog::DeletePositions()
{
    DeleteAll(Positions);
    DeleteAll(WorkPositions);
}

CPercage_dialog& CPercage_dialog::CopyParams(const CPercage_dialog& source)
{
    // Without this test a self-copy would delete the positions it is about to read.
    if (this == &source)
        return *this;
    Radial = source.Radial;
    EntryForm = source.EntryForm;
    FormChoice = source.FormChoice;
    Comment = source.Comment;
    for (int i = 0; i < 5; ++i)
        EntryValues[i] = source.EntryValues[i];
    MachiningType = source.MachiningType;
    VariableDiamsDepths = source.VariableDiamsDepths;
    CUsiDialog::CopyParams(source);
    // WorkPositions is emptied but not copied; Positions gets its own copies, so each object can
    // delete its list.
    DeletePositions();
    for (POSITION pos = source.Positions.GetHeadPosition(); pos;)
        Positions.AddTail(new CPosition(*source.Positions.GetNext(pos)));
    return *this;
}

void CPercage_dialog::GetFingerprint(int& first, int& second) const
{
    // Both values are mixed into what the caller passes in, so comparable fingerprints need the
    // same starting values.
    first ^= EntryForm;
    second ^= FormChoice;
    const char* name = m_LibraryPath.GetString();
    const int length = m_LibraryPath.GetLength();
    // Characters go to first and second in turn, the last of an odd length pairing with 0. The
    // signed char cast gives the same result whether plain char is signed or not.
    for (int i = 0; i < length; i += 2) {
        first ^= static_cast<signed char>(name[i]);
        second ^= i + 1 < length ? static_cast<signed char>(name[i + 1]) : 0;
    }
    first ^= Fold(EntryValues[0].GetValue() + EntryValues[1].GetValue() + EntryValues[2].GetValue());
    // Adding as unsigned lets the sum wrap, where signed overflow would be undefined.
    second = static_cast<int>(static_cast<std::uint32_t>(second) +
                              static_cast<std::uint32_t>(Fold(m_RefX.GetValue() + m_RefY.GetValue() + m_RefZ.GetValue())));
    // Exclusive or makes the result independent of the order of the positions.
    for (POSITION pos = Positions.GetHeadPosition(); pos;) {
        const CPosition* p = Positions.GetNext(pos);
        first ^= Fold(p->point.x + p->point.z);
        second ^= Fold(p->point.y);
    }
}

void CPercage_dialog::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar.WriteString(" <DRILL_PARAMETERS>\n");
        CUsiDialog::Serialize(ar);
        // The version goes before the DIALOG_MACHINING_TYPE line because the reader uses it to
        // interpret that line.
        ar.WriteString("  <version = 1.1/>\n");
        CString line;
        line.Format("  <DIALOG_MACHINING_TYPE = \"%d\", DIM_TYPE=\"%d\"/>\n", MachiningType, static_cast<int>(Radial));
        ar.WriteString(line);
        line.Format("  <CYCLE_COMMENT COMM= \"%s\" />\n", Record_EncodeText(Comment).GetString());
        ar.WriteString(line);
        line.Format("  <DIAMS_DEPTHS_VARIABLE VALUE= \"%d\" />\n", VariableDiamsDepths);
        ar.WriteString(line);
        for (POSITION pos = Positions.GetHeadPosition(); pos;) {
            const CPosition* p = Positions.GetNext(pos);
            // %lf keeps six decimals, so 12.3456789 is written as 12.345679.
            line.Format("  POSITION XYZDP = %lf %lf %lf %lf %lf\n", p->point.x, p->point.y, p->point.z, p->diameter,
                        p->depth);
            ar.WriteString(line);
        }
        ar.WriteString(" </DRILL_PARAMETERS>\n");
        return;
    }

    // Loading does not call the base class: references and origin are picked up in the loop.
    // Positions read are added after those already in the list.
    EntryForm = 0;
    FormChoice = 0;
    double version = 0.0;
    CString raw, L, V;
    while (ar.ReadString(raw)) {
        if (!Split_Param_Line(raw, L, V))
            continue;
        // The keys are looked for before the first quote only, so that a quoted text (a
        // comment, a reference formula) never passes for a key or an end line.
        CString key = raw;
        const int quote = key.Find('"');
        if (quote >= 0)
            key = key.Left(quote);
        CString keyL = L;
        if (const int q = keyL.Find('"'); q >= 0)
            keyL = keyL.Left(q);
        if (key.Find("DRILL PARAMETERS END") >= 0 || key.Find("</DRILL_PARAMETERS>") >= 0)
            break;
        if (keyL.Find("<REFERENCES") >= 0) {
            // Each quoted text is a formula: its text kept and evaluated.
            CString t[5];
            const int n = Read_Record_Texts(raw, raw, t, 5);
            CFormulaValue* refs[5] = {&m_RefX, &m_RefY, &m_RefZ, &m_RefA, &m_RefD};
            for (int i = 0; i < n; ++i)
                refs[i]->SetText(t[i].GetString());
        } else if (keyL.Find("<ORIGINE NAME") >= 0) {
            CString name;
            Read_Quoted(raw, name);
            m_OriginName = Record_DecodeText(name);
        } else if (keyL.Find("REF X") == 0) {
            m_RefX.SetText(V.GetString());
        } else if (keyL.Find("REF Y") == 0) {
            m_RefY.SetText(V.GetString());
        } else if (keyL.Find("REF Z") == 0) {
            m_RefZ.SetText(V.GetString());
        } else if (keyL.Find("REF A") == 0) {
            m_RefA.SetText(V.GetString());
        } else if (keyL.Find("version") >= 0) {
            Read_Double(raw, version);
        } else if (keyL.Find("DIALOG_MACHINING_TYPE") >= 0) {
            double v[2] = {0, 0};
            const int n = Read_Doubles(raw, v);
            MachiningType = Record_TruncToInt(v[0]);
            Radial = 0;
            // The second number is the radial flag only for a version above 1.0 or when L names
            // DIM_TYPE; otherwise Radial stays 0. The 1e-9 margin keeps a rounded 1.0 from
            // counting as newer.
            if ((version > 1.0 + 1e-9 || L.Find("DIM_TYPE") >= 0) && n > 1 && v[1] != 0)
                Radial = 1;
        } else if (keyL.Find("CYCLE_COMMENT") >= 0) {
            CString text;
            Read_Quoted(raw, text);
            Comment = Record_DecodeText(text);
        } else if (keyL.Find("DIAMS_DEPTHS_VARIABLE") >= 0) {
            double v = 0;
            Read_Double(raw, v);
            VariableDiamsDepths = Record_TruncToInt(v);
        } else if (keyL.Find("POSITION XYZDP") == 0) {
            double v[5];
            ReadNumbers(V.GetString(), v, 5);
            auto* p = new CPosition;
            p->point = CVector(v[0], v[1], v[2]);
            p->diameter = v[3];
            p->depth = v[4];
            Positions.AddTail(p);
        } else if (keyL.Find("POSITION XYZ") == 0) {
            // This key also begins the XYZDP lines, so the longer key has to be tested first.
            // These lines carry no diameter or depth, and the variable flag is cleared.
            VariableDiamsDepths = 0;
            double v[3];
            ReadNumbers(V.GetString(), v, 3);
            auto* p = new CPosition;
            p->point = CVector(v[0], v[1], v[2]);
            Positions.AddTail(p);
        }
    }
}
