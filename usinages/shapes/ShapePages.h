// The built-in geometry pages of the profile sheet, as records: the values that each shape
// page holds, their defaults on a new page, their copy and their lines inside the sheet's
// block. "**1**" image engraving, "**2**" parting-off, "**3**" facet model, "**4**" gear,
// "**5**" radial rectangle.
#pragma once

#include "shapes/BitmapEx.h"
#include "shapes/ImageElem.h"
#include "shapes/ProfilsPSheet.h"

// "**1**": the picture to engrave and its size.
class CDlgGravuresImages : public CGeomPage {
public:
    enum { IDD = 434 };
    CDlgGravuresImages(int unused, CPtrList* elements);
    void BuildTemplate(CDialogTemplate& t) override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void RegisterHandlers(CHandlerTable& table) override;
    void OnBrowse();
    void OnLengthX();
    void OnLengthY();
    void OnOK() override;
    // Takes the picture of the file; an unreadable file leaves an empty name.
    void LoadPicture(const CString& path);

    void CopyVars(const CGeomPage& other) override;
    // " <version = "2.0" />", the flags, the size and, with a picture, its BMP image inside
    // " <FILE_DATA version="1.0">"; reading ends with the first line of another kind.
    void Serialize(CArchive& ar) override;
    // Lengths X and Y set to the picture's size in pixels when one of them is 0, and the size
    // text; nothing without pixels.
    void UpdateSize();

    CString sizeText;
    CFormulaValue lengthX;
    CFormulaValue lengthY;
    CFormulaValue minDepth;
    int proportional = 1;
    int display3D = 1;
    CBitmapExMivo picture;
};

// "**2**": the lathe's parting-off cut.
class CDlgTurnTronconnage : public CGeomPage {
public:
    enum { IDD = 666 };
    CDlgTurnTronconnage(int unused, CPtrList* elements);
    void BuildTemplate(CDialogTemplate& t) override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void RegisterHandlers(CHandlerTable& table) override;
    // The corner values enabled by their kinds.
    void ApplyCornerRules();

    void CopyVars(const CGeomPage& other) override;
    // " <version = "1.0" />", " <PARAMS1 ...>", " <PARAMS2 ...>".
    void Serialize(CArchive& ar) override;

    CFormulaValue diamDebut;  // "diam_debut"
    CFormulaValue diamFin;    // "diam_fin"
    CFormulaValue partDiam;   // "partdiam"
    CFormulaValue zPos;       // "z_pos"
    CFormulaValue val1;
    CFormulaValue val2;
    int type1 = 0;  // 0 "Aucun", 1 "rayon", 2 "chanfrein"
    int type2 = 0;
};

// "**3**": the facet model's page (its placement, name and the facets' display).
class CDlgSTL : public CGeomPage {
public:
    enum { IDD = 30115 };
    CDlgSTL(int unused, CPtrList* elements);
    // The display flag from "Affichage facettes"; on cancel the flag the page opened with.
    void OnOK() override;
    void OnCancel() override;
    void BuildTemplate(CDialogTemplate& t) override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void RegisterHandlers(CHandlerTable& table) override;

    void CopyVars(const CGeomPage& other) override;
    // " <version = "1.0" />" and " <Facettes display= "%d"/>".
    void Serialize(CArchive& ar) override;

    int display = 1;
    int savedDisplay = 1;
    int displayCheck = 1;
    COneUsinage* model = nullptr;  // shown in the preview; not owned
};

// "**4**": spur gears (external, internal) and roller-chain sprockets.
class CDlgPignons : public CGeomPage {
public:
    enum { IDD = 30157 };
    CDlgPignons(int unused, CPtrList* elements);
    void BuildTemplate(CDialogTemplate& t) override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void RegisterHandlers(CHandlerTable& table) override;
    // OK refused (focus on the pressure angle) unless it lies in (0, 45] degrees.
    BOOL OnApply() override;
    void OnPointPicked(BOOL picked, double x, double y, double z) override;
    // Which of number of teeth, module or pitch and pitch diameter are given (the ticks).
    void OnTeethGiven();
    void OnModuleGiven();
    void OnPitchGiven();
    void OnPitchDiameterGiven();
    void OnTeethDrawnGiven();
    // The computed quantities from the given ones, then the preview.
    void UpdateDerived();
    void UpdateLayout();
    // The outline into the document's element tree, with its extrusion.
    void UpdatePreview();
    int shownType = -1;

    void CopyVars(const CGeomPage& other) override;
    void Serialize(CArchive& ar) override;

    CFormulaValue teeth;         // "nb_dents"
    CFormulaValue module;        // "module"; the chain pitch of a sprocket
    CFormulaValue tipDiameter;   // "dtete"
    CFormulaValue rootDiameter;  // "dpied"
    CFormulaValue tipRadius;     // "rtete"; "*" asks for the automatic fillet
    CFormulaValue rootRadius;    // "rpied"; a sprocket's roller diameter
    CFormulaValue pressureAngle; // "angpression", degrees
    CFormulaValue shift;         // "deport"
    CFormulaValue thickness;     // extra thickness (not written)
    CFormulaValue teethDrawn;    // "nb_dents_tracees"
    CFormulaValue pitch;         // "pas"
    CFormulaValue pitchDiameter; // "dprim"
    int type = 0;                // 0 "Externe", 1 "Interne", 2 "Chaines à rouleaux"
    int moduleGiven = 1;
    int pitchGiven = 0;
    int teethGiven = 1;
    int teethDrawnGiven = 0;
    int pitchDiameterGiven = 0;
};

// "**5**": a rectangle laid on, or wrapped onto, a cylinder.
class CDlgRectangRadial : public CGeomPage {
public:
    enum { IDD = 30162 };
    CDlgRectangRadial(int unused, CPtrList* elements);
    void BuildTemplate(CDialogTemplate& t) override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void RegisterHandlers(CHandlerTable& table) override;
    void UpdatePreview();

    void CopyVars(const CGeomPage& other) override;
    void Serialize(CArchive& ar) override;

    CFormulaValue length;    // B, "length"
    CFormulaValue width;     // A, "width"
    CFormulaValue depth;     // P, "depth"
    CFormulaValue radius;    // r, "radii"
    CFormulaValue tilt;      // "angle"
    CFormulaValue zPos;      // D, "z_pos"
    CFormulaValue diameter;  // E, "diam_enroulement"
    int mode = 1;            // 0 "XYZC", 1 "XCZ" (not written)
};

// The page that the sheet shows for a pseudo path; none for another path.
CGeomPage* Shape_NewBuiltInPage(const CString& path);
