// The material-side pick: arrows on contours that the left button flips until the middle
// button accepts, over the contours of a list (the contour construction) or over one operation
// (its material side, or the direction of a swept profile).
#pragma once

#include "picking/Pick.h"

class CPtrList;
struct ProfileNestNode;

class CPickMaterialSide : public CPick {
public:
    // Variants: 0 material-side arrows, 1 one direction arrow at an end of the operation's
    // contour, 2 contours lying in their own plane.
    enum { VARIANT_SIDE = 0, VARIANT_DIRECTION = 1, VARIANT_OWN_PLANE = 2 };

    // List form: the nesting records (ProfileNestNode*) of the contours, not owned.
    CPickMaterialSide(CUsinagesDoc* doc, CPtrList* contours, const WORD* prompts, BYTE variant);
    // Operation form: the operation (not owned) takes the side when the completion applies it.
    CPickMaterialSide(CUsinagesDoc* doc, COneUsinage* op, const WORD* prompts, BYTE variant);
    ~CPickMaterialSide() override;

    int GetKind() override { return PICK_KIND_MATERIAL_SIDE; }
    void ShowBar(bool show) override;
    void Draw(CDC* dc, const CMatrix44& screen, int mode) override;
    // Inverts the side (the key flags and the position are not used).
    void OnLButtonDown(UINT flags, int x, int y) override;
    void OnLButtonDblClk(UINT flags, int x, int y) override { OnLButtonDown(flags, x, y); }
    // Accepts the current contour and moves on; completes after the last one.
    void Validate(UINT flags, int x, int y) override;
    void OnRButtonDown(UINT, int, int) override {}
    void OnRButtonDblClk(UINT, int, int) override {}
    void OnMouseMove(UINT, int, int) override {}
    // 30727 inverts, 30729 validates.
    void SetFlags(int value) override;

    CPtrList* GetContours() const { return m_Contours; }
    COneUsinage* GetOperation() const { return m_Operation; }
    int GetCurrentIndex() const { return m_Current; }
    signed char GetSide() const { return m_Side; }
    BYTE GetVariant() const { return m_Variant; }

private:
    void Start(BYTE variant);
    ProfileNestNode* Record(int index) const;
    int RecordCount() const;
    void RepaintNow();
    void DrawOperationArrows(CDC* dc, const CMatrix44& screen, int mode);
    void DrawListArrows(CDC* dc, const CMatrix44& screen, int mode);

    CPtrList* m_Contours = nullptr;
    COneUsinage* m_Operation = nullptr;
    int m_Current = 0;
    signed char m_Side = 0;
    BYTE m_Variant = 0;
    bool m_CompletionPosted = false;
};
