// "Informations sur Entitée" (template 244): one entity's type and measures (end points,
// length, and for arcs and circles radius, centre and angles; a segment's direction angle).
#pragma once

#include "Quillo/sketch.h"
#include "controls/ListCtrlEx.h"

#include "ui/Controls.h"
#include "ui/Dialog.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

class CGeometrie;

class CEntityInfoDialog : public CDialog {
public:
    enum { IDD = 244, IDC_TYPE = 1294, IDC_VALUES = 1607 };
    explicit CEntityInfoDialog(CWnd* parent = nullptr);
    ~CEntityInfoDialog() override;

    void SetEntity(const SketchEntity& entity);
    void BuildTemplate(CDialogTemplate& t) override;
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

    // The rows the list shows: label and value (also without a window).
    std::vector<std::pair<std::string, std::string>> Rows() const;

    CString typeName;
    CListCtrlEx valueList;
    CStatic m_type;
    CButton m_ok;

private:
    std::unique_ptr<CGeometrie> element;
};

// The name of an entity kind ("Type Inconu" for an unknown one).
const char* EntityTypeName(int kind);
