/*
 * Supplies the defaults that make the shared configuration engine produce a Grisolde panel
 * program. Grisolde_Profile hands out one record of revisions, reading rules and sequence names,
 * and that record carries GrisoldeDefaults as a function pointer. Through it the header text, the
 * drilling block and the word formats reach the configuration pages. The run later expands the
 * bracketed groups in those texts, so their $ names must match the values the engine sets.
 */
#include "GrisoldeConfig.h"

#include "PpConfigDlg.h"

// The doubled bracket keeps the literal "[H" out of Grisolde_Pp_Begin_Prog's search for "[...]"
// groups. The box values are widened first: an X extent of 0 to 600 becomes -1 to 601, so LA
// receives 602.
const char kGrisoldeStartProg[] =
    "[[H\r\n"
    "VERSION=\"4.0 Tornvale\"\r\n"
    "OP=\"2\"\r\n"
    "FM=\"1\"\r\n"
    "FW=\"2000\"\r\n"
    "GP=\"0\"\r\n"
    "UP=\"0\"\r\n"
    "DW=\"0\"\r\n"
    "['ZS=\"'4.3$zmax]\"\r\n"
    "<100 \\Dimension Panneau\\\r\n"
    "['LA=\"'4.3$xmax-$xmin]\"\r\n"
    "['BR=\"'4.3$ymax-$ymin]\"\r\n"
    "['DI=\"'4.3$zmax-$zmin]\"\r\n"
    "FNX=\"0\"\r\n"
    "FNY=\"0\"\r\n"
    "RNX=\"0\"\r\n"
    "RNY=\"0\"\r\n"
    "RNZ=\"0\"\r\n"
    "AX=\"0\"\r\n"
    "AY=\"0\"\r\n"
    "<101 \\Commentaire\\\r\n"
    "KM=\"Time\"";

const char kGrisoldeDrillBlock[] =
    "<102 \\Per\xE7" "age vertical\\\r\n"
    "['XA=\"'4.3$xcur]\"\r\n"
    "['YA=\"'4.3$ycur]\"\r\n"
    "BM=\"SS\"\r\n"
    "['TI=\"'4.3$depth]\"\r\n"
    "['TNO=\"'3$tool_num]\"\r\n"
    "AN=\"1\"\r\n"
    "MI=\"1\"\r\n"
    "AB=\"0.\"\r\n"
    "WI=\"0.\"\r\n"
    "XR=\"0.\"\r\n"
    "YR=\"0.\"\r\n"
    "['F_=\"'4$feed_value]\"\r\n"
    "S_=\"1\"\r\n";

namespace {

const char* const kHoleKinds[] = {
    "Pointage", "Percage", "Percage profond", "Lamage", "Alesage", "Alesage Barre", "Taraudage droite flexible",
    "Taraudage droite Rigide", "Taraudage gauche flexible", "Taraudage gauche Rigide", "Filets \xE0 la Fraise",
    "Cycle Utilisateur", "Contournage",
};
const char* const kMillKinds[] = {
    "Escargot", "Escargot Sens Inverse", "Treflage", "Balayage", "Surfacage", "Piquage coins", "Contournage",
    "Suivi Trajectoire", "Reprise d'Ebauche", "Contournage d'Ilots", "Contournage d'Ilots sens inverse",
    "Balayage Plans Paralleles", "Contournage de Surfaces", "Suivi de trajectoire 3D", "Contournage 3D",
};
const char* const kTurnKinds[] = {
    "Ebauche Balayage", "Ebauche Copiage", "Ebauche mixte", "Finition profil", "Suivi de trajectoire", "Filetage",
    "Gorge", "Tronconnage",
};

struct WordDefault {
    const char* word;
    const char* format;
    int forced;
};
// In the order of the word table, "ABCDFGHIJKMNOPQRSTXYZ".
const WordDefault kWords[PP_WORD_COUNT] = {
    {"A", "4.03", 1},  {"B", "4.03", 1},  {"C", "4.03", 1},  {"D", "2", 0},  {"F", "4", 0},    {"G", "02", 0},
    {"H", "2", 0},     {"I=", "4.03", 1}, {"J=", "4.03", 1}, {"K=", "4.03", 1}, {"M", "02", 0}, {"N", "04", 0},
    {"O", "4", 0},     {"P", "4.03", 0},  {"Q", "4.03", 0},  {"R=", "4.03", 0}, {"S", "4.", 1},  {"T", "2", 0},
    {"X=", "4.03", 1}, {"Y=", "4.03", 1}, {"Z=", "4.03", 1},
};

void GrisoldeDefaults(CPpConfigDlg& c)
{
    c.m_General.Start_Prog = kGrisoldeStartProg;
    c.m_General.End_Prog = "!\r\n";
    c.m_General.End_File.Empty();

    CDrillCyclesPage& d = c.m_DrillCycles;
    d.m_Cycles[0].Template = kGrisoldeDrillBlock;
    d.m_Cycles[0].Recall = kGrisoldeDrillBlock;
    // With the flag set, HoleCycle writes the whole block again for each following hole; without
    // it only axis words would go out.
    d.m_Cycles[0].RecallFlag = 1;
    // MachineCycleUsable accepts a cycle only in mode 0; otherwise the holes are left to the
    // host's moves.
    d.m_Cycles[0].Mode = 0;
    // The second row serves tools with broche_fixe set. Clear it before the copy below, which
    // would otherwise be wiped.
    for (int i = PP_DRILL_TYPES; i < PP_DRILL_ENTRIES; ++i)
        d.m_Cycles[i] = CDrillCycleEntry();
    d.m_Cycles[PP_DRILL_TYPES + 9] = d.m_Cycles[9];
    d.cycle_cancel.Empty();
    // Makes Grisolde_Pp_Segment drop a move that doesn't rise above the last Z before a hole the
    // cycle will write.
    d.z_approach_managed_by_cycle = 1;
    d.LoadCurrent();

    CWordFormatsPage& w = c.m_WordFormats;
    for (int i = 0; i < PP_WORD_COUNT; ++i) {
        w.Word[i] = kWords[i].word;
        w.Format[i] = kWords[i].format;
        w.Decim_Forced[i] = kWords[i].forced;
    }
    w.RecomputePreviews();
}

} // namespace

const CPpProfile& Grisolde_Profile()
{
    // Built once, on the first call; the returned reference stays valid for later runs.
    static const CPpProfile profile = [] {
        CPpProfile p{};
        p.DrillVersion = "8.0";
        p.DrillRows = 2;
        p.MillTurnVersion = "2.0";
        p.LaserVersion = "3.0";
        p.LaserOldTurningOrder = false;
        p.TrimTemplates = false;
        p.DefaultDirAlways = true;
        p.EndBlockChars = 1;
        // Only pointers are stored, so the name tables must have static storage.
        p.SequenceKinds[0] = kHoleKinds;
        p.SequenceKindCounts[0] = static_cast<int>(sizeof kHoleKinds / sizeof kHoleKinds[0]);
        p.SequenceKinds[1] = kMillKinds;
        p.SequenceKindCounts[1] = static_cast<int>(sizeof kMillKinds / sizeof kMillKinds[0]);
        p.SequenceKinds[2] = kTurnKinds;
        p.SequenceKindCounts[2] = static_cast<int>(sizeof kTurnKinds / sizeof kTurnKinds[0]);
        p.Defaults = GrisoldeDefaults;
        return p;
    }();
    return profile;
}
