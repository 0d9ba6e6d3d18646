// A profile plug-in on the framework of the shipped ones whose menu texts hold "%" and
// format directives: its menu entry must come out as written.
#include "shapes/plugins/framework/ProfilsPageGeom.h"

const char* ProfilsPlugin_String(unsigned id)
{
    switch (id) {
    case 134: return "Rainure 100% %s %d %n";
    case 135: return "Remise 5 % %%x %p";
    default: return "";
    }
}

PROFILS_PLUGIN_EXPORT CProfils_Page_Geom* Create_Profils_Page_Geom(CPtrList* list)
{
    return new CProfils_Page_Geom(CProfils_Page_Geom::IDD, list);
}
