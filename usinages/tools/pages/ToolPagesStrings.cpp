/*
 * Pairs each string id of the tool pages with its French text and hands the whole table to the
 * string table in one call.
 */
#include "tools/pages/ToolPagesStrings.h"

#include <mutex>

#include "base/strtable.h"

namespace {

const StringTableRow kStrings[] = {
    {IDS_TAB_PARAMETERS, "Parametres"},
    {IDS_TAB_TOOL, "Outil"},
    {IDS_TAB_CONDITIONS, "Cond.Coupe"},
    {IDS_TAB_DATABASE, "Bd Outils"},
    {IDS_TAB_USED_TOOLS, "Outils Utilisés"},
    {4890, "Outil Symmetrique"},
    {4891, "Broche fixe"},
    {29048, "Diametre"},
    {29056, "Rayon"},
    {29060, "Angle d'orientation"},
    {29062, "(B) Angl De-talonnage"},
    {29063, "(A) Angle de Pointe"},
    {29065, "Angle de la pointe"},
    {29066, "Retraction laterale"},
    {29074, "(L1) Lg Coupe"},
    {29081, "Valeur du pas"},
    {29083, "Epaisseur plaquette"},
    {29088, "(A) Angle"},
    {29407, "(R) Rayon en bout"},
    {29408, "(D2) Petit Diamêtre"},
};

} // namespace

void ToolPages_RegisterStrings()
{
    static std::once_flag once;
    // Several constructors ask for this, so call_once lets the first do the work; kStrings is
    // static and outlives them all.
    std::call_once(once, [] { RegisterStringTableUtf8(nullptr, kStrings, sizeof kStrings / sizeof kStrings[0]); });
}
