// The commands that the configuration windows of the plug-ins keeping their own .dpp file
// share: the file dialogs of a configuration file and of the editor program, and a sub-dialog
// run once the window's fields are read back.
#pragma once

#include "base/CString.h"

class CDialog;
class CWnd;

// The .dpp file to read (open) or to write (with the overwrite question), chosen in the file
// dialog that proposes "My_machine_def"; empty when the dialog is cancelled.
CString Pps_ChooseConfigFile(CWnd* owner, bool open);

// The editor program chosen in the file dialog of "*.exe" files with the dialog flags given;
// empty when the dialog is cancelled.
CString Pps_ChooseEditor(CWnd* owner, unsigned long flags);

// Reads the window's fields back and, when they hold, shows the sub-dialog over it.
void Pps_RunSubDialog(CWnd& owner, CDialog& dialog);
