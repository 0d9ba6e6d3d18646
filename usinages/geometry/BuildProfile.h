// The profile builder: the user clicks elements one after the other; each click trims the
// profile's last piece and the new piece to their intersection, and clicking the first
// element again closes the profile and creates the machining profile from it.
#pragma once

#include "base/CObject.h"
#include "base/wintypes.h"
#include "expressions/FormulaValue.h"
#include "geometry/GrElemTree.h"

class CBuildProfile;
class CMatrix44;
class CReferentiel;

// The geometry values of the profile property sheet that the builder fills.
struct CProfileSheetData {
    // 0 valid, 2 not continuous or not flat, 5 not usable.
    BYTE state = 0;
    // Position values: angle A, depth D, X, Y and Z.
    CFormulaValue a, d, x, y, z;
    // 1 turning profile, 2 not usable; 0 otherwise.
    int kind = 0;
};

// What the builder needs of its document, the graphic view and the main frame; the
// machining document implements it.
class CBuildProfileHost {
public:
    virtual ~CBuildProfileHost();
    // False while there is no main window.
    virtual bool HasMainWindow() const = 0;
    // The model-to-window matrix of the document's view.
    virtual void GetScreenMatrix(CMatrix44& m) = 0;
    // The element search of every operation of the document (cursor position, screen
    // matrix, pick distance): the elements found are appended (they stay the document's).
    virtual void FindElements(CPoint point, const CMatrix44& screen, int pickDistance,
                              CGraphicElemList& found) = 0;
    // The status bar's time pane.
    virtual void ShowMachiningTime(double minutes) = 0;
    // Draws one element in the active view: pen 1 highlighted, 0 normal.
    virtual void DrawElemInActiveView(CGraphicElem* e, int pen) = 0;
    // The main menu's command 30159 ("Construction profil de tournage") is checked.
    virtual bool IsTurningProfileMode() const = 0;
    // The document's current frame (none: world coordinates).
    virtual CReferentiel* GetCurrentFrame() = 0;
    // Makes the machining profile from the merged elements (taken over) and the filled
    // sheet values: the sheet's answer (1 OK, 2 cancel, -1 failure).
    virtual int CreateMachiningProfile(CGrElemTree* elements, const CProfileSheetData& sheet) = 0;
    // The builder is done with (CreateProfile has copied what it needs): the host deletes it
    // when it holds it; nothing by default.
    virtual void ReleaseProfileBuilder(CBuildProfile* builder) { (void)builder; }
};

class CBuildProfile : public CObject {
    DECLARE_DYNAMIC(CBuildProfile)
public:
    explicit CBuildProfile(CBuildProfileHost* owner);
    // Deletes the chain's copies; the picked document elements stay alive.
    ~CBuildProfile() override;
    CBuildProfile(const CBuildProfile&) = delete;
    CBuildProfile& operator=(const CBuildProfile&) = delete;

    // One pick at the cursor position.
    void OnLButtonDown(UINT flags, CPoint point);
    // Creates the machining profile from copies of the elements (else of the chain), hands
    // the builder back to its host (which may delete it) and answers the profile sheet's
    // result (1 OK).
    int CreateProfile();
    // Checks the chain and fills the sheet's geometry values. Not flat chains of a turning
    // profile are laid flat in place.
    void FillProfile(CGrElemTree& chain, CProfileSheetData& sheet);

    // The contour elements handed over by the contour construction, owned.
    CGrElemTree& GetElements() { return m_Elements; }
    const CGrElemTree& GetChain() const { return m_Chain; }
    const CGrElemTree& GetPicked() const { return m_Picked; }
    CGraphicElem* GetFirst() const { return m_First; }

private:
    CBuildProfileHost* m_Owner;
    CGrElemTree m_Candidates;  // not owned
    CGraphicElem* m_First = nullptr;
    int m_State = 0;
    CGrElemTree m_Chain;   // owned copies
    CGrElemTree m_Picked;  // not owned
    CGrElemTree m_Elements;  // owned
};
