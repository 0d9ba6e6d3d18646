// "Critères de tri": up to five criteria of the multi-criteria sort of the machining order,
// each with its direction. One object lives for the whole run, so that the dialog shows the
// last criteria again.
#pragma once

#include "ui/Dialog.h"

class CSortCriteria : public CDialog {
public:
    enum { IDD = 563 };
    enum {
        IDC_CRITERION1 = 1737, IDC_DIRECTION1 = 1700,
        IDC_CRITERION2 = 1701, IDC_CRITERION3 = 1702, IDC_CRITERION4 = 1705, IDC_CRITERION5 = 1707,
        IDC_DIRECTION2 = 1703, IDC_DIRECTION3 = 1704, IDC_DIRECTION4 = 1706, IDC_DIRECTION5 = 1708,
    };
    // Criterion codes (0 none, for the criteria 2 to 5).
    enum { SORT_NONE = 0, SORT_ORIGINS = 1, SORT_TOOL_TYPES = 2, SORT_TOOL_DIAMETERS = 3, SORT_SHAPES = 4, SORT_MACHINING_TYPES = 5 };

    // Every criterion and direction 0, then the first criterion "Posages".
    explicit CSortCriteria(CWnd* parent = nullptr);

    void BuildTemplate(CDialogTemplate& t) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void RegisterHandlers(CHandlerTable& table) override;

    // The criteria (1 to 5 for the first, 0 to 5 for the others) and their directions
    // (0 "Croissant", 1 "Decroissant").
    int m_Criteria[5];
    int m_Directions[5];

    static const UINT kCriterionIds[5];
    static const UINT kDirectionIds[5];

private:
    // The direction of the criteria 2 to 5 only while its criterion is not "Aucun".
    void ApplyEnabling();
};

// The sort object of the run.
CSortCriteria& SortCriteria();
