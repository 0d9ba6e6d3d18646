// The records in which fleetbank hands the active machine's settings to its
// callers (Mivo, Telvo, the post-processors). Plain structures filled by
// value; every deliverable that uses them includes this one header.
#pragma once

#include "base/CString.h"
#include "expressions/FormulaValue.h"

struct MachineProperties {
    CString name;
    CString description;
    int number = -1;
};

// Feed and spindle limits of 0 mean "no limit" (see MachMeca_LimitFeed).
struct MachMecaProperties {
    double tl_chge_X = 0.0;
    double start_X = 0.0;
    double tl_chge_Y = 0.0;
    double start_Y = 0.0;
    double tl_chge_Z = 0.0;
    double start_Z = 0.0;
    double h_mini = 0.0;  // on a lathe (type 2): the turret side, 0 "X+", 1 "X-"
    int tool_chge_time = 0;
    int rapid_feed = 0;
    int min_spindle = 0;
    int min_feed_rate = 0;
    int max_spindle = 0;
    int max_feed_rate = 0;
    CString pp_options;
    CString postprocessor;
    CString tool_file;
    int output_first_move = 0;
    int type = 0;  // 0 machining centre, 1 milling machine, 2 lathe, 3 laser cutting
};

// Index 0 the fourth axis, 1 the fifth.
struct MachAxisProperties {
    int axe[2] = {0, 0};         // active flags
    int axe_broche[2] = {0, 0};  // the axis carries the spindle (else the table)
    int sens_rotation[2] = {0, 0};
    CString m_name[2];
    double dx[2] = {0, 0};
    double dy[2] = {0, 0};
    double dz[2] = {0, 0};
    double ox[2] = {0, 0};
    double oy[2] = {0, 0};
    double oz[2] = {0, 0};
    double f_mini[2] = {0, 0};
    double fmaxi[2] = {0, 0};
    double frapid[2] = {0, 0};
    double limit_moins[2] = {0, 0};
    double limit_plus[2] = {0, 0};
};

// Text and value of each setting; the factor's text comes upper-cased.
struct MachFeedProperties {
    CFormulaValue f_mini;
    CFormulaValue f_maxi;
    CFormulaValue r_mini;
    CFormulaValue r_maxi;
    CFormulaValue factor;
};

struct MachFilesProperties {
    CString default_dir;
    CString ext_file;
};

struct MachPortsProperties {
    int baudrate = 0;
    int ctrlflux = 0;
    int databits = 0;
    int number = 0;
    int parity = 0;
    int stopbits = 0;
    int xoff = 0;  // the character itself
    int xon = 0;
    int Rts_on = 0;
    int Dtr_on = 0;
};

// Texts with their "\dd" escapes decoded.
struct MachSendProperties {
    CString endoflines;
    CString end_by;
    CString ignore_lines_with;
    CString ignore_those_car;
    CString start_after;
    CString close_tranfert_by;
    int remove_spaces = 0;
    int replace_tab = 0;
    int wait_for_xon = 0;
    int delay_before_next_line = 0;
};

struct MachReceiveProperties {
    CString endoflines;
    CString end_reception;
    CString ignorelinewith;
    CString reply_to_start;
    CString send_to_receive;
    CString start_receive_after;
    int remove_spaces = 0;
    int remove_empty_line = 0;
    int timeout = 0;
    int ignored_char = 0;
};

// A machine limit of 0 (or below) is no limit: a machine described without a
// maximum feed must not turn every feed into 0, which post-processors write
// as rapid moves. A feed within 0.0005 of 0 (rapid) is never limited.
// Maximum first, then minimum, as the post-processing run does.
double MachMeca_LimitFeed(const MachMecaProperties& meca, double feed);
// The same rule for a spindle speed (a speed not above 0.0005 is kept).
double MachMeca_LimitSpindle(const MachMecaProperties& meca, double speed);
