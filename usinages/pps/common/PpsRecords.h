// What the post-processors read alike from the host's records: the comment lines of a hole
// operation, the pass count of a drilling phase, and whether an arc lies in a horizontal plane.
#pragma once

#include "base/CString.h"
#include "pp_host/PpInterface.h"

#include <vector>

// The comment texts of a hole operation, in order: "3,Percage, <text>", the reference point,
// the hole count, the approach distance, the coolant, the stop-before byte, the feed (the first
// phase's), the cycle type, the phase count, then per phase (as it applies to the first hole)
// "Phase N°:<i>" (0xB0) and its values. Reals as "%f" writes them in the "C" locale.
std::vector<CString> Pps_HoleOperationComments(const PP_Mivo_SHAPE_INFOS& shape);

// The reference point's comment "Ref Point X:%f Y:%f Z:%f" in the "C" locale.
CString Pps_RefPointComment(const PP_Mivo_SHAPE_INFOS& shape);

// The passes a phase comes to: a phase of 0 passes (a pass depth) is one pass when its depth
// does not exceed the pass depth.
int Pps_PassCount(const PP_Mivo_CYCLE_DRILL_PHASES_INFOS& phase);

// An arc lies in a horizontal plane when the points the host computes for element n stay at
// its start's height: an arc of a vertical plane can have its ends and centre at one height.
bool Pps_ArcIsHorizontal(unsigned int n, const PP_Mivo_ELEMENT_INFOS& e);

// The next element's record as a look-ahead read it, kept for that element's own turn: the
// host would answer the same record under the same operation, matrix and frame. Only records
// that own no arrays (segments and arcs) are kept; Take forgets the record either way.
struct CPpsLookAhead {
    void Keep(long n, const PP_Mivo_ELEMENT_INFOS& e);
    bool Take(long n, PP_Mivo_ELEMENT_INFOS& e);

private:
    PP_Mivo_ELEMENT_INFOS m_record{};
    long m_num = -1;
    void* m_usi = nullptr;
    void* m_frame = nullptr;
    double m_matrix[16] = {};
};

// 10^n as std::pow gives it, from a table taken once for n from -128 to 128: word formats
// ask for the same few on every block.
double Pps_PowerOfTen(int n);
// x rounded to n decimals, halves away from zero, as RoundTo of the geometry does.
double Pps_RoundTo(double x, int n);

// The length unit that a configured text's words declare: 0 millimetres (G21), 1 inches (G20),
// also written G021, G020 or with a lower-case g; -1 when it names neither. A program whose
// start says G21 must carry millimetres, whatever unit the document holds.
int Pps_DeclaredUnits(const CString& text);

// The coolant commands of one switch written as one block: joined, every "#" after the first
// character of a line removed; but an M function after one the line already holds begins a
// line of its own (two M codes of the coolant group in one block are refused: M8M7).
std::vector<CString> Pps_JoinCoolantLines(const std::vector<CString>& entries);

// A cutting feed as its word writes it: a feed that its word's decimals would round to 0 (a
// zero feed, refused by a controller, or a rapid) is one unit of the word's last decimal.
// 'word' is the host's variable of the feed word (none: the feed as it is).
double Pps_NonZeroFeed(double feed, const VARPP* word);

// The letter of the machine's extra rotary axis 0 or 1: the first letter of its name, upper
// case ("C" for a name without one); 0 when the axis is not active.
char Pps_RotaryAxisLetter(const PP_Mivo_MACH_INFOS& machine, int axis);

// The rotary axes' words of a rotary-table record (kind 26): for each active axis of the machine,
// in order, the record's angle in degrees (the first for the first axis, the second for the
// second) put in a, b or c by the axis letter, and "[#var_a]", "[#var_b]" or "[#var_c]"
// appended. Empty when the machine has no active rotary axis.
CString Pps_RotaryTableWords(const PP_Mivo_MACH_INFOS& machine, const PP_Mivo_ELEMENT_INFOS& record, double& a,
                             double& b, double& c);
// The stop of a rotary-table record that the machine has no rotary axis for.
CString Pps_NoRotaryAxisMessage();

// The body of the subprogram whose record is the current element (CPp::Elem_Num) holds
// vertical straight moves alone, read ahead up to its end record.
bool Pps_SubBodyIsVertical();
