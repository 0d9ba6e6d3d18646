// The pick filter: the dialog in which the user chooses the kinds of items that the element
// pick and the window selection take while the selection bar's filter button is down, and the
// filter's state. One instance lives for the whole run, so its boxes keep their state.
#pragma once

#include "ui/Dialog.h"

class CPickFilter : public CDialog {
public:
    enum { IDD = 345 };
    enum {
        IDC_POINTS = 1445, IDC_CONTOURS = 1447, IDC_ARCS = 1448, IDC_DIMENSIONS_TEXTS = 1449,
        IDC_SEGMENTS = 1450, IDC_MACHININGS = 1451, IDC_SPLINES = 1452, IDC_PICTURES = 1453,
        IDC_ALL = 3, IDC_NONE = 4, IDC_INVERT = 5,
    };

    explicit CPickFilter(CWnd* parent = nullptr);

    void BuildTemplate(CDialogTemplate& t) override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void RegisterHandlers(CHandlerTable& table) override;
    void OnShowWindow();
    void OnAll();
    void OnNone();
    void OnInvert();

    // 1 while the box is ticked; in the order of the class's record.
    int m_Arcs = 1;
    int m_Contours = 1;
    int m_Machinings = 1;
    int m_Points = 1;
    int m_Segments = 1;
    int m_DimensionsTexts = 1;
    int m_Splines = 1;
    int m_Pictures = 1;
    // Mode-flag bits of the kinds whose boxes are enabled.
    DWORD m_AllowedKinds = 0xFFFF;

    // Whether the box of that mode-flag bit may be ticked: the contours' box for 0x1 or 0x4.
    bool IsAllowed(DWORD kindBit) const;

private:
    struct Box {
        UINT id;
        DWORD kind;
        int CPickFilter::*value;
    };
    static const Box kBoxes[8];
};

// The one filter of the program.
CPickFilter& PickFilter();
// Registers the filter's icons (once).
void RegisterPickFilterIcons();
