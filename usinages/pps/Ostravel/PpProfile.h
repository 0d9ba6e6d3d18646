// What distinguishes the plug-ins that share the configuration record, its file and its
// window: the revisions that the writers put into the file, the rows of the drilling table,
// a few reading rules, the kinds listed on the function-template page and the defaults.
#pragma once

class CPpConfigDlg;

struct CPpProfile {
    // Written version of <G_DRILL_CODES> and its number of rows (the record holds three).
    const char* DrillVersion;
    int DrillRows;
    // Written version of <FRAISAGE_TOURNAGE>; from 2.1 on the Output_XC line carries CREF.
    const char* MillTurnVersion;
    // Written version of <LASER>.
    const char* LaserVersion;
    // Function templates of a <LASER> older than 4.0 take the older order of turning kinds.
    bool LaserOldTurningOrder;
    // The <MainTAB> templates lose their trailing blanks and line breaks when read.
    bool TrimTemplates;
    // <Defaut_Dir> is written, and its row of "Divers" shown, even when no default folder is set.
    bool DefaultDirAlways;
    // The characters the end-of-block field of "Général" takes.
    int EndBlockChars;
    // The kinds of each row of the function-template page, in the list's order.
    const char* const* SequenceKinds[3];
    int SequenceKindCounts[3];
    // Replaces the defaults of the record built with the engine's own (null: none).
    void (*Defaults)(CPpConfigDlg& config);
};

// The configurable post-processor's own profile (Ostravel).
const CPpProfile& Pp_EngineProfile();
