// The engraved text (kind 4): a text of the record laid out in a stroke font of the FontSyst
// folder at the record's reference point, with its copy at the depth. The geometry item owns
// the record; its machinings follow the strokes.
#pragma once

#include <utility>
#include <vector>

#include "operations/ShapeOperation.h"

class CGravure_dialog;

class CGravures : public CShapeOperation {
public:
    // The geometry item on the record (taken over); its geometry is built at once.
    CGravures(CGravure_dialog* record, int group);
    using CShapeOperation::CShapeOperation;

    int GetKind() const override { return KIND_ENGRAVING; }
    CString GetListText() override;
    int GetTreeInfo(PP_Mivo_SHAPE_INFOS* record) override;
    void GetFingerprint(int* first, int* second) override;
    void ApplyPatternStep(CTransformation* record, int i, int j) override;
    // The geometry item moves its reference point (angle and depth kept); a machining or a
    // dependent operation moves as every operation does.
    void MoveBy(const CMatrix44& m) override;
    void RotateTo(const CMatrix44& m) override;
    void Mirror(const CMatrix44& m) override;
    void Transform(const CMatrix44& m) override { COneUsinage::Transform(m); }
    void BuildGeometry() override;
    void ComputeToolpath() override;

    CGravure_dialog* GetRecord() const;

protected:
    const BlockForm& Form() const override;
    CPocket_dialog* NewRecord() override;
    void CopyRecord(CPocket_dialog& to, const CPocket_dialog& from) override;
    CShapeOperation* MakeItem(CPocket_dialog* record, int group) override;
    CShapeOperation* MakeMachining(CPocket_dialog* record, CDefUsi* definition, int group, int order,
                                   COneUsinage& item) override;
    double DuplicateZ() override { return 0.0; }

private:
    void MoveReference(const CMatrix44& m);
};

// The closed contours of an outline tree, in order: a contour begins with an element and
// ends with the first later element that comes back to its start (within 0.0005); elements
// after the last such one belong to none. Each as (index of its first element, count).
std::vector<std::pair<int, int>> Outline_Closed_Contours(const CGrElemTree& outlines);
