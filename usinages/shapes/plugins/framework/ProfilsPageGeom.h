// The page class of the profile plug-ins: the placement every shape has (angle A, depth,
// centre X Y Z, the machining frame) on the dialog 129 of the plug-in, and the description
// and element records that its shape page builds on OK. Built into each plug-in library;
// the program's geometry page below it resolves against the program that loads the library.
#pragma once

#include "shapes/ProfilsPSheet.h"
#include "shapes/ProfilsUserElement.h"

#include <utility>
#include <vector>

#define PROFILS_PLUGIN_EXPORT extern "C" __attribute__((visibility("default")))

// The library's own strings: 134 the menu text (the first word of every description), 135
// its one-line description. Each plug-in defines it.
const char* ProfilsPlugin_String(unsigned id);

// The library's menu entry (exported, plain name): strings 134 and 135.
PROFILS_PLUGIN_EXPORT void GetMenuName(char* menuText, char* description);

class CProfils_Page_Geom : public CGeomPage {
public:
    enum { IDD = 129 };
    // Dynamic creation: empty texts, every number 0, no list.
    CProfils_Page_Geom();
    CProfils_Page_Geom(int unused, CPtrList* list);
    ~CProfils_Page_Geom() override;
    // What CopyVars copies, and the list.
    CProfils_Page_Geom& operator=(CProfils_Page_Geom& other);

    // The angle, the centre and the depth (texts and numbers), the description, the extra
    // text, the depth lock and the two options; not the machining frame nor the list.
    void CopyVars(const CGeomPage& other) override;
    void OnOK() override;
    void Serialize(CArchive& ar) override;

    CString extraText;
    int depthLocked = 0;
    CPtrList* elementList = nullptr;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;

    // Dialog units of the common fields on a shape's template.
    struct Places {
        int angleX, angleY;
        int centreX, centreY, centreLabelX, centreLabelY;  // the three edits 44/45 apart
        int depthX, depthY, depthLabelX, depthLabelY;
        int comboX, comboY, comboWidth, comboLabelX, comboLabelY;
    };
    // The caption, the size, the common fields at their places.
    static void BuildCommon(CDialogTemplate& t, const char* caption, int cx, int cy, const Places& p);
    // An edit of a shape value, 40 x 14 dialog units.
    static void PlaceEdit(CDialogTemplate& t, UINT id, int x, int y);
    // The description: string 134, " P" with the depth, then the pairs added.
    void BeginDescription();
    void AddToDescription(const char* tag, double value);
    void Append(CPROFILS_USER_ELEMENT* record);

    // The drawing of the shape (bitmap 130): its outline and its dimension lines in the
    // shape's coordinates, fitted into the picture at 7, 7 dialog units of the given pixel
    // size, which the shape's edit fields sit over.
    typedef std::vector<std::pair<double, double>> Polyline;
    virtual void Picture(std::vector<Polyline>& /*outline*/, std::vector<Polyline>& /*dimensions*/) const {}
    void SetPictureSize(int width, int height) { m_PictureWidth = width, m_PictureHeight = height; }
    void RegisterHandlers(CHandlerTable& table) override;
    static Polyline ArcPoints(double cx, double cy, double r, double from, double to);

private:
    void DrawPicture();
    int m_PictureWidth = 0;
    int m_PictureHeight = 0;
};
