// The island pick: the islands of a pocket, the contours inside it that the tool goes around,
// clicked in or out one by one or found all at once. Its picks stand for whole operations.
#pragma once

#include "picking/Pick.h"

class CPickIsland : public CPick {
public:
    // pocket: the contour operation whose islands are picked (not owned, may be none).
    CPickIsland(CUsinagesDoc* doc, DWORD flags, UINT minCount, UINT maxCount, COneUsinage* pocket,
                const WORD* prompts);
    ~CPickIsland() override;

    int GetKind() override { return PICK_KIND_ISLANDS; }
    void ShowBar(bool show) override;
    void Draw(CDC* dc, const CMatrix44& screen, int mode) override;
    void OnLButtonDown(UINT flags, int x, int y) override;
    void OnLButtonDblClk(UINT flags, int x, int y) override { OnLButtonDown(flags, x, y); }
    void Validate(UINT flags, int x, int y) override;
    void OnRButtonDown(UINT flags, int x, int y) override;
    void OnRButtonDblClk(UINT flags, int x, int y) override { OnRButtonDown(flags, x, y); }
    void OnMouseMove(UINT, int, int) override {}
    bool AddOperationPick(COneUsinage* op, bool select) override;
    // 29039 manual picking; 29038 finds every island of the pocket at once.
    void SetFlags(int value) override;

    COneUsinage* GetPocket() const { return m_Pocket; }

private:
    void FindIslands();

    COneUsinage* m_Pocket;
};
