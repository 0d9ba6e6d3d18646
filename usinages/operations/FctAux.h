// The auxiliary-function operation (kind 12): machine functions that cut nothing placed in the
// machining order. A group head (strategy -1) owns the list record; each function is a
// machining carrying its function page in its definition, and its path is one technology
// record (and one move for a move function) that the post-processor receives in order.
#pragma once

#include "operations/OneUsinage.h"

class CDialog;
class CFonctionsAuxiliairesDlg;
class CCycleFctAuxiliaire;

class CFctAux : public COneUsinage {
public:
    // A group head on the record (owned from now on).
    CFctAux(CFonctionsAuxiliairesDlg* record, int group);
    // A function on the head's record (shared) with its definition (owned), sharing the
    // source's lists; its strategy byte comes from the definition's page.
    CFctAux(CFonctionsAuxiliairesDlg* record, CDefUsi* definition, int group, int order, COneUsinage& source);
    ~CFctAux() override;

    int GetKind() const override { return KIND_AUX_FUNCTION; }
    void Draw(CDocDrawState*, CDC*, CMatrix44*, int) override {}
    void DrawGeometry(CGrElemTree*, const CMatrix44*) override {}
    CString GetListText() override;
    CString GetCycleText(int markFlag) override;
    void Rebuild(double, double, double, double, double) override {}
    void PrepareLists() override {}
    bool ApplyReferences(double, double, double, double, double) override { return true; }
    BYTE EditInSketcher() override { return 0; }
    bool LoadParametricsData(CString) override { return false; }
    COneUsinage* Clone() override;
    int GetTreeInfo(PP_Mivo_SHAPE_INFOS* record) override;
    // The list dialog on the record (head), restored unless OK; on OK the group's functions
    // follow the list: removed ones are deleted, new ones made, all renumbered.
    int Edit() override;
    // The function's page edited on a copy, copied back on OK.
    int MakeWorkingCopy() override;
    CDefUsiList* GetDefUsiList() override;
    COneUsinage* NewMachining(CDefUsi* definition, int order) override;
    void GetFingerprint(int* first, int* second) override;
    void ApplyPatternStep(CTransformation* record, int i, int j) override;
    void MoveBy(const CMatrix44& m) override { COneUsinage::MoveBy(m); }
    void RotateTo(const CMatrix44& m) override { COneUsinage::RotateTo(m); }
    void Mirror(const CMatrix44& m) override { COneUsinage::Mirror(m); }
    // The matrix operation: a dependent function's placement, a head's references set to 0,
    // a move function's target.
    void Transform(const CMatrix44& m) override;
    void GetOriginName(CString* name) override;
    void SetOriginName(const CString& name) override;
    void GetReferences(double* a, double* x, double* y, double* z, double* d) override;
    void SetReferences(double a, double x, double y, double z, double d) override;
    void GetMatrix(CMatrix44* out) override;
    void BuildGeometry() override {}
    void ComputeToolpath() override;

    // The "<Fct_Aux>" block; loading starts after its opening line. A function whose head is
    // not in the document is left out (ReadKept false, the reason in ReadProblem).
    void Serialize(CArchive& ar) override;
    bool ReadKept() const;
    const CString& ReadProblem() const { return m_ReadProblem; }

    CFonctionsAuxiliairesDlg* GetRecord() const { return m_Record; }
    CCycleFctAuxiliaire* GetPage() const;

private:
    CFonctionsAuxiliairesDlg* m_Record = nullptr;
    bool m_OwnsRecord = false;
    CString m_ReadProblem;
};

// The makers that the frame's command 30804 uses: a new list record, a group head on it.
CDialog* FctAux_MakeDialog();
COneUsinage* FctAux_MakeOperation(CDialog* dialog, int group);
