// The base of the machining document's operations: the geometry items the user places and
// the machinings made on them. Only the part of the class that the machining definitions,
// the cycle records and the tabs use exists so far: the group and order numbers, the
// strategy byte, the machining definition, the tool-path update after an edit, the cycle
// text, the optional boundary list, the geometry list, the second contour and the tabs.
#pragma once

#include "base/CObject.h"
#include "base/collections.h"
#include "base/CString.h"
#include "base/wintypes.h"
#include "geometry/Attributes.h"
#include "geometry/Matrix44.h"

class COneAttache;
class CPercage_dialog;
struct PP_Mivo_SHAPE_INFOS;
class CDefUsi;
class CCyclesUsi;
class CGrElemTree;
class CDC;
class CDocDrawState;
class CVector;
class CReferentiel;

// An operation's tab list.
typedef CTypedPtrList<CPtrList, COneAttache*> CAttacheList;
typedef CTypedPtrList<CPtrList, CDefUsi*> CDefUsiList;

class COneUsinage : public CObject {
    DECLARE_DYNAMIC(COneUsinage)
public:
    // Owns new empty geometry and second-contour trees and no tab list.
    explicit COneUsinage(int group);
    // An independent operation deletes its machining definition; a dependent one shares
    // the definition of the machining it repeats and deletes nothing of it. The geometry,
    // the second contour and the tabs are deleted with their elements.
    ~COneUsinage() override;
    COneUsinage(const COneUsinage&) = delete;
    COneUsinage& operator=(const COneUsinage&) = delete;

    // The kind code (1 rectangular shape, 3 holes, 4 engraved text, 5 user profile, ...).
    virtual int GetKind() const = 0;

    virtual CCyclesUsi* GetCycle() const;
    virtual CDefUsi* GetDefUsi() const { return defUsi; }
    // Stores the reference; the previous definition is left to the caller.
    virtual void SetDefUsi(CDefUsi* definition) { defUsi = definition; }
    // The description of the definition's cycle page with the pocket number of the
    // definition's own tool; empty without a definition or a cycle page.
    virtual CString GetCycleText(int markFlag);

    // The optional boundary list that some kinds carry; none by default.
    virtual CGrElemTree* GetBoundaryList() const { return nullptr; }

    // The tab list, or none.
    CAttacheList* GetTabs() const { return tabs; }
    // Places every tab again on the geometry (after a rebuild or a read).
    void ReattachTabs();

    // After an edit of the parameters: the strategy byte follows the definition's cycle
    // page, the tool path is computed again and the machining time becomes unknown.
    virtual void UpdateAfterEdit();
    // Computes the tool path from the definition.
    virtual void ComputeToolpath() = 0;

    // ---- The operation protocol that the document, its file, the chaining and the view use.
    // (Declared with its base behaviour by the document's side; the operation kinds refine it.)

    // 1 when the operation is a machining (its strategy is set), 0 for a geometry item.
    bool IsDependent() const { return strategy != -1; }
    // The index of its tool in the document tool table, -1 for none.
    virtual int GetToolIndex() const;
    // The work plane name of the operation; empty when none was read.
    virtual CString GetOriginName() const { return originName; }
    virtual void SetOriginName(const CString& name) { originName = name; }
    // The moves that lead to the start of its path and the path itself (none without).
    virtual CGrElemTree* GetLinkList() const { return nullptr; }
    virtual CGrElemTree* GetPathList() const { return nullptr; }
    // Deletes and builds again the link moves.
    virtual void PrepareChaining() {}
    // End of the path in world coordinates: 1 when the path has a move, 0 otherwise.
    virtual int GetPathEnd(double& x, double& y, double& z, CVector* toolAxis, CReferentiel** plane);
    // Computes and stores the machining time in minutes.
    virtual double GetMachiningTime();
    virtual void NotifyCycle() {}
    // Rebuilds the list of the recently selected elements.
    virtual void CollectSelected() {}
    // Draws the geometry (the elements of its geometry tree) and the tool path.
    virtual void Draw(CDocDrawState* doc, CDC* dc, CMatrix44* screen, int mode);
    virtual void DrawOnDC(CDocDrawState* doc, CDC* dc, CMatrix44* screen, int mode);
    // The box of the geometry and the paths; false when it has none.
    virtual bool ComputeBox(CVector& min, CVector& max);
    // Widens min and max by the extents in a frame (only machinable geometry items contribute).
    virtual void GetExtentsInFrame(CVector& min, CVector& max, const char* frame);
    // The segment test of link moves.
    virtual bool SegmentHits(const CVector& a, const CVector& b);
    // The source file name of a profile (empty without).
    virtual CString GetSourceFileName() const { return CString(); }

    BYTE state = 0;                // 0 normal, 1 disabled, 2 being simulated
    bool machiningFlag = true;     // false for items whose elements carry their own attributes
    BYTE displayClass = 0;         // 0 drawn with the profile pen, 2 with the geometry pen
    bool markedAsProfile = false;
    int refOrderNumber = 0;        // order number of the item it machines, 0 none
    CMatrix44 placement;           // used only when refOrderNumber is not 0
    CString originName;
    // ---- end of the protocol block

    // ---- What the post-processing host reads (the rest of the protocol completes it) ----
    signed char GetState() const { return static_cast<signed char>(state); }
    // The box of a geometry item's geometry and second contour, or of a dependent
    // machining's path, in the operation's frame (times the given matrix); an independent
    // or disabled machining leaves the outputs untouched.
    virtual void ComputeBox(CVector* min, CVector* max, const CMatrix44* frame = nullptr);
    // Widens the stored box.
    void UpdateBox(const CVector& min, const CVector& max);
    // The machining definitions applied to a geometry item; none by default.
    virtual CDefUsiList* GetDefUsiList() { return nullptr; }
    // Fills the kind's part of the post-processor's shape record; 0 (the host ignores it).
    // The base fills nothing.
    virtual int GetTreeInfo(PP_Mivo_SHAPE_INFOS* record);
    // The hole record of a hole operation; none for the other kinds.
    virtual CPercage_dialog* GetHoleSet() const { return nullptr; }

    CGrElemTree* path;                      // the tool path, owned unless dependent
    CGrElemTree* secondPath = nullptr;      // none, the path itself, or an owned tree
    CGrElemTree* partProfilePath = nullptr; // replaces the second path for post-processing, not owned
    CVector boxMin;
    CVector boxMax;

    int group;
    int orderNumber = 0;
    int dependence = 0;            // order number of the machining repeated, 0 none
    signed char strategy = -1;     // -1 geometry item, else the cycle page's strategy
    double time = -1.0;            // machining time, -1 not computed
    CDefUsi* defUsi = nullptr;
    CGrElemTree* secondContour;    // the contour at the other end of the walls
    CGrElemTree* geometry;         // the elements the operation works on, at the depth
    CAttacheList* tabs = nullptr;  // holding bridges on the geometry, none without tabs
    CAttributes attributes;        // display attributes and frame of the operation
    BYTE ownFrame = 0;             // set: picks made in the operation take the frame of its attributes
    BYTE glListFlag = 0;           // set: the operation keeps an OpenGL display list
    UINT glList = 0;               // its number, 0 none
};
