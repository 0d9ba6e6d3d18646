// A profile plug-in as the shape plug-ins are made: its page derives from the program's
// geometry page, and in its OK step it hands the shape to the sheet as element records (an
// oblong slot of a given length and width: two segments and two half circles).
#include <cstdio>

#include "base/CArchive.h"
#include "shapes/ProfilsPSheet.h"
#include "shapes/ProfilsUserElement.h"

#define PLUGIN_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

class CSlotPage : public CGeomPage {
public:
    explicit CSlotPage(CPtrList* list) : CGeomPage(4000), m_List(list) { name = "Oblong"; }

    void CopyVars(const CGeomPage& other) override
    {
        CopyParams(other);
        if (auto* o = dynamic_cast<const CSlotPage*>(&other)) {
            length = o->length;
            width = o->width;
        }
    }

    // One line of its own inside the sheet's block.
    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring()) {
            char line[128];
            std::snprintf(line, sizeof line, "  <SLOT L=\"%g\" W=\"%g\" />\n", length, width);
            ar.WriteString(line);
            return;
        }
        CString l;
        if (ar.ReadString(l))
            std::sscanf(l.GetString(), "  <SLOT L=\"%lf\" W=\"%lf\"", &length, &width);
    }

    void OnOK() override
    {
        const double r = width / 2, h = length / 2;
        auto add = [&](signed char type, double x1, double y1, double x2, double y2, double x3, double y3) {
            auto* e = new CPROFILS_USER_ELEMENT;
            e->type = type;
            e->x1 = x1;
            e->y1 = y1;
            e->x2 = x2;
            e->y2 = y2;
            e->x3 = x3;
            e->y3 = y3;
            m_List->AddTail(e);
        };
        add(PUE_SEGMENT, -h, -r, h, -r, 0, 0);
        add(PUE_ARC, h, -r, h, r, h + r, 0);
        add(PUE_SEGMENT, h, r, -h, r, 0, 0);
        add(PUE_ARC, -h, r, -h, -r, -h - r, 0);
    }

    double length = 40;
    double width = 10;

private:
    CPtrList* m_List;
};

}  // namespace

PLUGIN_EXPORT void GetMenuName(char* menuText, char* prompt)
{
    std::snprintf(menuText, 32, "Oblong");
    std::snprintf(prompt, 64, "Rainure oblongue");
}

#ifndef MIVO_PLUGIN_WITHOUT_PAGE
PLUGIN_EXPORT CGeomPage* Create_Profils_Page_Geom(CPtrList* elements)
{
    return new CSlotPage(elements);
}
#endif
