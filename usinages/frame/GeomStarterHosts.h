// What the geometry starters open but other subsystems make: the side panel's edit pages
// of 30163, 30105 and 30160, the curve dialog of 29082 and the auxiliary-functions dialog and
// operation of 30804. Their owners install the makers; a command without its maker is grayed.
#pragma once

#include "base/wintypes.h"

class CDialog;
class COneUsinage;
class CUviewPageEdit;

typedef CUviewPageEdit* (*EditPageMaker)();
// Whether an open page is of the command's own class.
typedef bool (*EditPageTest)(CUviewPageEdit* page);
void EditPages_Register(UINT id, EditPageMaker make, EditPageTest isOwn);

struct CGeomDialogHosts {
    // The curve-from-function dialog, made once at the first use of 29082.
    CDialog* (*makeMathDialog)() = nullptr;
    // A new auxiliary-functions dialog without parent window.
    CDialog* (*makeAuxDialog)() = nullptr;
    // The auxiliary-function operation on the confirmed dialog (its parameter record, owned
    // from then on) with a group number; its definition list gives the machinings.
    COneUsinage* (*makeAuxOperation)(CDialog* dialog, int group) = nullptr;
};
CGeomDialogHosts& GeomDialogHosts();
// The one curve dialog, none before the first use; destroyed when the program ends.
CDialog* MathFunctionDialog();
void MathFunctionDialog_Destroy();
