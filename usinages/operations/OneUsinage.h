// The base of every object of the machining document's operation list: the geometry pool,
// the geometry items the user places (profiles, shapes, texts, images, facet models, holes...)
// and the machinings made on them. One class carries both roles; the strategy byte tells
// them apart:
// - a geometry item (strategy -1) owns its geometry lists, draft arrays, swept section, tabs
//   and parameter record;
// - a machining (strategy 0 or more) is made with the sharing constructor on an item's lists,
//   which it never owns, and owns its tool path and its machining definition;
// - a dependent machining (dependence not 0) repeats another machining of its group: it shares
//   that machining's path and definition and owns only its placement and its opening moves.
// Operations are reached through the virtual protocol below; kinds are told apart by GetKind
// (every kind reports the run-time class "COneUsinage").
#pragma once

#include "base/CArray.h"
#include "base/CObject.h"
#include "base/CString.h"
#include "base/collections.h"
#include "base/wintypes.h"
#include "geometry/Attributes.h"
#include "geometry/GrElemTree.h"
#include "geometry/Matrix44.h"
#include "geometry/Vector.h"

class CCyclesUsi;
class CComboBox;
class CPercage_dialog;
class CDC;
class CDocDrawState;
class CDefUsi;
class CDoubleArray;
class CFacetGroup;
class CGeometrie;
class COneAttache;
class CProfile;
class CReferentiel;
class CTransformation;
class ElPick;
struct PP_Mivo_SHAPE_INFOS;

// An operation's tab list.
typedef CTypedPtrList<CPtrList, COneAttache*> CAttacheList;
// The machining definitions applied to a geometry item, one entry per machining.
typedef CTypedPtrList<CPtrList, CDefUsi*> CDefUsiList;
// Picked-element records handed to the caller, who owns the list and its records.
typedef CTypedPtrList<CPtrList, ElPick*> CElPickList;
// A list of contours (defined with the contours).
typedef CTypedPtrList<CObList, CProfile*> CProfileList;
// The document's operation lists.
typedef CTypedPtrList<CObList, class COneUsinage*> CUsinageList;

// Operation kinds (GetKind).
enum {
    KIND_POCKET = 1,           // rectangular shape
    KIND_HOLES = 3,
    KIND_ENGRAVING = 4,        // engraved text
    KIND_USER_PROFILE = 5,
    KIND_BUILT_PROFILE = 6,
    KIND_GEOMETRY_POOL = 7,
    KIND_IMAGE_ENGRAVING = 8,
    KIND_PARTING_OFF = 11,
    KIND_AUX_FUNCTION = 12,
    KIND_FACET_MODEL = 13,
    KIND_GEAR = 14,            // gear or radial rectangle
};

// Operation states.
enum {
    USI_STATE_NORMAL = 0,
    USI_STATE_DISABLED = 1,
    USI_STATE_PARTIAL = 2,     // simulated, or its definition open on a working copy
};

// The argument record of the opening sequence (BuildToolpath).
struct ToolpathStartArgs {
    CGrElemTree* list;         // receives the sequence at its end
    CVector* start;            // in and out: the tool's start, at the end the first point
    BYTE mode;                 // 0 milling paths, 4 the turning form
    CVector firstPoint;        // first point of the passes, in the operation's work plane
    CVector toolAxis;          // tool axis of the passes
};

class COneUsinage : public CObject {
    DECLARE_DYNAMIC(COneUsinage)
public:
    // Geometry items and operations that own every list: new empty path, second contour,
    // geometry and walls, the machined lists pointing at the geometry and the second
    // contour, three empty draft arrays, time -1, identity placement.
    explicit COneUsinage(int group);
    // The sharing constructor of machinings: takes the item's lists as they are (never
    // copied, never deleted) and makes only its own empty path.
    COneUsinage(int group, int orderNumber, CGrElemTree* geometryList, CGrElemTree* wallList,
                CGrElemTree* secondContourList, CGrElemTree* machinedGeometryList,
                CGrElemTree* machinedSecondContourList, CGrElemTree* sweptSectionList,
                CDoubleArray* angles, CByteArray* types, CStringArray* overlaps, CAttacheList* tabList);
    // Releases what the operation owns: a machining never frees what it shares.
    ~COneUsinage() override;
    COneUsinage(const COneUsinage&) = delete;
    COneUsinage& operator=(const COneUsinage&) = delete;

    // ---- virtual protocol ----
    // (Serialize, AssertValid and Dump keep their CObject slots.)
    virtual int GetKind() const = 0;
    // A geometry item's own geometry in a view, with the document's drawing state (the path is
    // drawn by DrawOnDC).
    virtual void Draw(CDocDrawState* doc, CDC* dc, CMatrix44* view, int drawType);
    // The operation's box, stored and copied out (through the frame when given).
    virtual void ComputeBox(CVector* min, CVector* max, const CMatrix44* frame = nullptr);
    // Extents of a machinable geometry item measured along two directions.
    virtual void GetExtentsInFrame(CVector* min, CVector* max, CVector dirX, CVector dirY);
    // Appends transformed copies of a geometry item's lists to the target.
    virtual void DrawGeometry(CGrElemTree* target, const CMatrix44* matrix);
    virtual CString GetListText() = 0;
    // The cycle page's description with the pocket number of the definition's own tool;
    // empty without a definition or a cycle page.
    virtual CString GetCycleText(int markFlag);
    // Rebuilds the computed lists after the references changed from the given values.
    virtual void Rebuild(double a0, double x0, double y0, double z0, double d0);
    // The drafted second contour from the draft arrays.
    virtual void PrepareLists();
    // Moves the geometry from the previous references to the current ones and rebuilds the
    // second contour and the walls.
    virtual bool ApplyReferences(double a0, double x0, double y0, double z0, double d0);
    // The open or closed state of a profile's contour and the lists made from it, found again
    // (the base does nothing).
    virtual void AnalyseProfile() {}
    // The swept-section lists; false without a swept section.
    virtual bool BuildSweep(double a0, double x0, double y0);
    // Edits the profile in the sketcher and takes back the sketch and the geometry; 0 when
    // the operation cannot be edited this way.
    virtual BYTE EditInSketcher();
    // Replaces the parametric data by the bytes of the file; false when it cannot be read.
    virtual bool LoadParametricsData(CString path);
    // A full copy with its parameter record and machining definitions.
    virtual COneUsinage* Clone() = 0;
    // The copy of the transformation commands; the base returns Clone.
    virtual COneUsinage* Duplicate();
    // Point pick: a new list of records for the caller, or none.
    virtual CElPickList* BuildPathList(const int pick[2], const CMatrix44& view, int tolerance);
    // Region pick (selection type 2 to 5, two corners): a new list or none.
    virtual CElPickList* PickElements(int selType, const CVector corners[2], const CMatrix44& view);
    // A profile made by a profile plug-in loses its plug-in: a plain page with the same
    // references in its place (the base does nothing).
    virtual void ReleaseShapePage();
    // Fills the post-processor's shape record; 0.
    virtual int GetTreeInfo(PP_Mivo_SHAPE_INFOS* record) = 0;
    // The parameter dialog on the record, the record restored on cancel; the dialog result.
    virtual int Edit() = 0;
    // The machining definition edited on a working copy; the dialog result (1 OK).
    virtual int MakeWorkingCopy();
    virtual CDefUsiList* GetDefUsiList() = 0;
    // A new machining of the same kind on this item, made with the sharing constructor.
    virtual COneUsinage* NewMachining(CDefUsi* definition, int order) = 0;
    virtual CCyclesUsi* GetCycle() const;
    // Replaces the definition's cycle page reference (the previous page is the caller's).
    virtual void SetCycle(CCyclesUsi* page);
    virtual CDefUsi* GetDefUsi() const { return defUsi; }
    // Stores the reference; the previous definition is left to the caller.
    virtual void SetDefUsi(CDefUsi* definition) { defUsi = definition; }
    virtual void GetFingerprint(int* first, int* second) = 0;
    // Step (i, j) of the duplicate command's transformation record.
    virtual void ApplyPatternStep(CTransformation* record, int i, int j) = 0;
    // The four placements are pure; their base routines are their definitions here, which
    // the kinds call as COneUsinage::MoveBy and so on.
    virtual void MoveBy(const CMatrix44& m) = 0;
    virtual void RotateTo(const CMatrix44& m) = 0;
    // m reverses orientation: the geometry's loops are reversed with it.
    virtual void Mirror(const CMatrix44& m) = 0;
    virtual void Transform(const CMatrix44& m) = 0;
    virtual void GetOriginName(CString* name) = 0;
    virtual void SetOriginName(const CString& name) = 0;
    // Angle (degrees), X, Y, Z and depth D of the parameter record.
    virtual void GetReferences(double* a, double* x, double* y, double* z, double* d) = 0;
    virtual void SetReferences(double a, double x, double y, double z, double d) = 0;
    // Makes this freshly made machining repeat the other; returns this operation.
    virtual COneUsinage* CopyAsDependent(COneUsinage* repeated);
    // The end of a block's reading. A dependent machining shares its definition and never
    // frees it: one the block carried that nothing replaced stays its own when the machining
    // is kept (no longer dependent), or goes with the block.
    void SettleReadDefinition(CDefUsi* read, bool kept);
    // The base gives the identity.
    virtual void GetMatrix(CMatrix44* out);
    // Removes (and deletes) an element of a geometry item's lists; true when found.
    virtual bool DeletePathElem(CGraphicElem* elem);
    virtual bool RemovePathElem(CGraphicElem* elem);
    virtual bool HasPathElem(CGraphicElem* elem);
    // The definition's cycle page renumbers its references after a renumbering.
    virtual void NotifyCycle();
    virtual void BuildGeometry() = 0;
    // Deletes the computed lists; the swept section too unless kept.
    virtual void ClearPaths(bool keepSweptSection);
    virtual void ComputeToolpath() = 0;

    // ---- what the base asks of the kinds' parameter records ----
    // The facet model of the facet-model and image-engraving kinds; none in the base.
    virtual CFacetGroup* GetFacets() { return nullptr; }
    // The facet-model kinds take the store (owned, or the head's shared); the base deletes an
    // owned one.
    virtual void SetFacets(CFacetGroup* store, bool owned = true);
    // The hole record's mode word (CPercage_dialog::GetModeFlag) of a hole operation: 1 makes
    // its opening use the turning form. 0 in the base.
    virtual int GetHoleModeFlag() { return 0; }
    // The hole record of a hole operation (its positions, reference and radial flag, read by
    // the post-processing host); none in the base.
    virtual CPercage_dialog* GetHoleSet() const { return nullptr; }
    // The profile family's machining type ("MACH_TYPE": 0 milling, 1 turning, 2 3D profile)
    // and whether its record names a shape-page plug-in; 0 and false in the base.
    virtual int GetProfileMachType() { return 0; }
    // The profile family's shape-page path (empty without a plug-in, "**n**" for a built-in
    // page); empty in the base.
    virtual CString GetSourceFileName() const { return CString(); }
    // The display switch of the image-engraving kind ("Affiche Image 3D") and of the
    // facet-model kind ("Affiche facettes"); none in the base.
    virtual BYTE* GetDisplaySwitch() { return nullptr; }
    bool HasShapePlugin() const;
    // The profile family's turning display (the profile turned about Z); nothing in the base.
    virtual void BuildTurnDisplay() {}

    // The " <common_parameters>" block of every kind's record. Loading starts at the block
    // (its opening line may have been read) and ends with its closing line, or for a
    // geometry item with the line that closes the draft block.
    void Serialize(CArchive& ar) override;

    // ---- drawing and selection ----
    // The tool path: the link moves (shown with their layer; the current position follows
    // them either way), then the passes; in partial display up to the shown count, then the
    // element in progress.
    void DrawOnDC(CDocDrawState* doc, CDC* dc, CMatrix44* view, int drawType);
    // Widens the box by the cutting moves that DrawOnDC draws (the path's contour elements,
    // placed as drawn, in world coordinates), dependent or not: the view's fit takes it.
    void WidenByDrawnPath(CVector& min, CVector& max);
    // The shaded solid of a geometry item in the OpenGL view (its display list, built on the
    // first draw), when the view or the item calls for one; whether it stands for the lines.
    bool DrawShadedSolid(const CMatrix44& m, int drawType);
    // Transformed copies of the path's elements into the target, as DrawOnDC walks them.
    void ForEachElemTransformed(CGrElemTree* target, const CMatrix44* matrix);
    // The geometry pool's recent elements are refreshed; nothing in the other kinds.
    void CollectSelected();
    // A geometry item takes the element at its Z reference (a dimension as it is) into its
    // geometry; nothing is recorded for undo.
    void AddElem(CGraphicElem* elem);
    // Empties the lists (the pool's drawing too) and refreshes the recent elements.
    void ClearAndReselect();

    // Deletes the picture's texture of an image engraving and the display list (glList 0
    // afterwards).
    void FreeGlResources();

    // ---- lifecycle ----
    BYTE GetState() const { return static_cast<BYTE>(state); }
    // Partial display of the first count path elements; the solid tool is switched off.
    void SetShownCount(UINT count);
    // Empties the link moves; an independent operation also its path and second path.
    void ClearToolpath();
    // Every tab finds its element and position again on the rebuilt geometry.
    void ReattachTabs();
    // After a parameter change: a dependent machining rebuilds its opening through its
    // placement; any other takes the strategy of its cycle page, computes its path and its
    // time becomes unknown.
    bool UpdateAfterEdit();
    // Widens the stored box by the given corners.
    void UpdateBox(const CVector& min, const CVector& max);
    // The machining time in minutes of the link moves and the path, stored in the time field.
    double GetMachiningTime();
    // -1 for a geometry item or without a definition; else the definition's tool index.
    int GetToolIndex(int* out = nullptr) const;

    // ---- path queries ----
    // The first move of the passes in world coordinates (the asked axis starts as (0, 0, 1));
    // 1 when the path has a move, else 0 with x, y, z untouched.
    int GetPathStart(double* x, double* y, double* z, CVector* axis = nullptr);
    // The last move's end in world coordinates, its tool axis and the frame in force there.
    int GetPathEnd(double* x, double* y, double* z, CVector* axis = nullptr, CReferentiel** frame = nullptr);
    // Appends the opening sequence of the path to args.list.
    int BuildToolpath(ToolpathStartArgs args);
    // Rebuilds the link moves of an operation whose passes are in its path.
    void RebuildOpening();
    // A machining read before it knew its item: frees the lists it made and shares the
    // item's from now on (never freeing them).
    void ShareItemLists(COneUsinage& item);

    // ---- sections ----
    // The tool-centre section profiles of a side (1 or -1) and mode.
    void BuildSections(signed char side, int mode, CDefUsi* definition, double c, double d, double e);
    void DeleteProfiles();
    // The frame at fraction t of the profile; with a list, a copy of the current section is
    // appended to it.
    void Profile_Frame_At_Ratio(CProfileList* list, CProfile* profile, CMatrix44* out, double t, double depth);

    // ---- placement ----
    // Attaches the operation to the origin (none: the default origin); with the flag the
    // independent machinings of a geometry item's group are updated too.
    void SetReferentiel(CReferentiel* origin, bool updateGroup);

    // ---- element queries ----
    // Elements of the geometry and second contour touching the element's start (0) or end.
    CElPickList* FindTouchingElems(CGraphicElem* elem, int atEnd);
    // Whether the segment crosses a machinable geometry item's geometry.
    bool SegmentHitsGeometry(const CVector& a, const CVector& b);
    bool IsFlat();
    bool AllElemsGeometric();
    bool IsClosedProfile();
    // *open: an element's wall is open (type 127); *drafted: swept section or draft angle.
    void GetDraftFlags(BYTE* open, BYTE* drafted);

    // ---- level contours ----
    // The item's contour at a level, offset piece by piece; the profiles go to the caller.
    void Chain_Offset_Contour(CProfileList* out, BYTE keepDegenerate, int first, int last, signed char side,
                              int mode, CDefUsi* definition, double level, double offsetDiameter,
                              double cornerRadius, double toolDiameter);

    // ---- fields, in the order of the class's record ----
    CProfileList* sectionProfiles = nullptr;  // owned; freed by DeleteProfiles
    CProfile* currentSection = nullptr;       // first section profile, not owned
    int sectionIndex = 0;                     // section walk values, reset by every build
    double sectionParam = 0.0;
    int group;
    int orderNumber = 0;
    int dependence = 0;                       // order number of the machining repeated, 0 none
    signed char strategy = -1;                // -1 geometry item, else the cycle page's index
    BYTE solidTool = 0;                       // simulation: "Active/Désactive Fraise Pleine"
    CGrElemTree* path;                        // owned unless dependent
    CGrElemTree linkMoves;                    // the opening sequence, owned
    CGrElemTree* secondPath = nullptr;        // none, the path itself, or owned
    // The optional part profile that post-processing reads in place of the second path; not owned.
    CGrElemTree* partProfilePath = nullptr;
    CGrElemTree* secondContour;               // owned by the geometry item
    CGrElemTree* geometry;                    // owned by the geometry item
    CGrElemTree* walls;                       // owned by the geometry item
    CGrElemTree* machinedGeometry;            // the geometry itself or an owned copy
    CGrElemTree* machinedSecondContour;       // the second contour itself or an owned copy
    CGrElemTree* sweptSection = nullptr;      // owned by the geometry item
    CDoubleArray* draftAngles;                // radians, one per geometry element
    CByteArray* draftTypes;                   // 127: open wall
    CStringArray* draftOverlaps;
    UINT shownCount = 0;                      // partial display: elements before it are shown
    CGraphicElem* simulation = nullptr;       // copy of the element being simulated, owned
    CMatrix44 placement;                      // of a dependent machining
    UINT glList = 0;                          // OpenGL display list, 0 none
    signed char colour = 0;                   // 2: drawn as plain geometry
    BYTE machinable = 1;                      // a profile (1) or plain geometry (0)
    double time = -1.0;                       // minutes, -1 not computed
    CVector boxMin;
    CVector boxMax;
    signed char state = USI_STATE_NORMAL;
    signed char materialSide = 1;
    CDefUsi* defUsi = nullptr;                // owned unless dependent
    BYTE* parametricsData = nullptr;          // C heap, owned
    UINT parametricsSize = 0;
    BYTE ToBeReversed = 0;
    CAttributes attributes;                   // their frame is the operation's work plane
    CAttacheList* tabs = nullptr;             // owned by the geometry item

    // The tab list, or none.
    CAttacheList* GetTabs() const { return tabs; }
    bool IsGeometryItem() const { return strategy == -1; }
    bool IsDependent() const { return dependence != 0; }
    // 1 when the operation depends on another (a negative dependence too), else 0.
    int HasDependence() const { return dependence != 0 ? 1 : 0; }

protected:
    // Frees the display list.
    void DeleteGlList();
    // The texture of the record's picture, for the kinds that show one.
    virtual void FreePictureTexture() {}
    // Whether the operation can be picked at all (normal state, visible, its layer and work
    // plane shown), and the working matrix: the work plane's local-to-world matrix, then view.
    bool PickGate(const CMatrix44& view, CMatrix44* working);
    // How a kind that draws its own picture draws now: DRAW_WITH_GL in OpenGL, DRAW_ON_DC in
    // GDI with a device context (*working: the work plane's local-to-world matrix, then the
    // view), else DRAW_NOTHING.
    enum DrawTarget { DRAW_NOTHING, DRAW_WITH_GL, DRAW_ON_DC };
    DrawTarget GetDrawTarget(CDC* dc, const CMatrix44* view, CMatrix44* working);
    // The mode of the opening sequence: 4 for a hole operation in its turning form and, when
    // asked, for a turning profile and a parting-off; else 0.
    BYTE OpeningMode(bool profilesToo);

private:
    // Made by the first constructor: the operation owns the geometry lists it made.
    bool m_OwnsLists;
    // Until it repeats another machining (CopyAsDependent) the operation owns its path, also
    // when its record names a dependence that was never linked.
    bool m_OwnsPath = true;
};

// The collision test of link order 3 from `from` to `to` (world coordinates): 2 straight, 1 Z
// first, 0 XY first; or, after appending a detour over, under or around the parts, the order
// given (3) or -1. The IJK form writes moves with the tool axis.
int Path_Link_Avoid(CGrElemTree* list, BYTE mode, int order, COneUsinage* op, CVector from, CVector to);
int Path_Link_Avoid_IJK(CGrElemTree* list, BYTE mode, int order, COneUsinage* op, CVector from, CVector to,
                        CVector axis);

// One more than the order number of the last operation of the document's list in the group;
// 0 when no operation has it.
int Group_Next_Order(int group);
// The origin of that exact name among the geometry pool's elements, or none.
CReferentiel* Find_Referentiel_By_Name(CString name);
// Fills an origin combo box: the default origin and the pool's origins (with an axis, those
// whose Z axis is parallel to it), and selects the given name (written back when not found).
void FillNamesList(CComboBox& combo, CString* name, CVector* axis);
// A shape's reference point after step (i, j) of the duplicate command's record: moved along
// the first vector (type 0), turned about its XY point (1), mirrored through it on the
// record's axes (2), moved along both vectors (3). False for another type (p kept).
bool Pattern_StepPoint(CTransformation& record, CVector* p, int i, int j);

class CArchive;
// The element that a record's definition line (cleaned) opens, ready for its Serialize to read
// the rest: segments, arcs, circles, points, splines, polylines (with tool axes too), moves
// and technology records; the header line is given back to the archive for the records
// that read their own. None for any other line.
CGraphicElem* Record_PathElement(CArchive& ar, const CString& line);
