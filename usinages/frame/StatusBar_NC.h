// Mivo's main status bar: pane 0 for messages, pane 1 the machining time, pane 2 (30502) the
// position of the mouse over the view or, while a simulation runs, of the simulated tool with
// its feed; on a lathe the tool position may be shown at the tool's imaginary tip (command
// 30924 "Cotes pointe fictive" of the bar's right-button menu 649).
#pragma once

#include "geometry/Vector.h"
#include "ui/DocView.h"

class CMenu;

enum {
    ID_INDICATOR_TIME = 30503,
    ID_INDICATOR_XYZ = 30502,
    ID_INDICATOR_NUM = 59138,
    ID_IMAGINARY_TIP = 30924,
    IDR_STATUS_MENU = 649,
};

class CStatusBar_NC : public CStatusBar {
public:
    CStatusBar_NC();
    ~CStatusBar_NC() override;

    // Pane 1: "Temps: HHhMM' SS''" for a time in minutes.
    void ShowMachiningTime(double minutes);
    // The mouse position, unless the simulated tool is shown.
    void ShowPosition(double x, double y, double z, int inch, int unused = 0);
    // Pane 2 as wide as the three coordinates, the simulated tool no longer shown, no tooltip.
    void FitPositionPane();
    // Pane 2 as wide as the coordinates and the feed; the simulated tool is shown.
    void FitSimulationPane();
    // The offset from the simulated tool's path point to its imaginary tip.
    void SetRelativeOrigin(const CVector& offset);
    // The simulated tool's position (at its imaginary tip when that display is on) and feed,
    // its description as the pane's tooltip.
    void ShowToolPosition(const CString& toolDescription, int inch, const CVector& position, double feed);
    // Command 30924: the imaginary-tip display toggled, the stored position shown again.
    void OnImaginaryTip();
    // The width in the bar's font of a pane text.
    int TextWidth(const char* text);
    // The right button's menu (the first pop-up of menu 649), its item checked while the
    // imaginary-tip display is on; none unless a lathe's simulation runs.
    CMenu* LoadOptionsMenu(CMenu& menu);

    void RegisterHandlers(CHandlerTable& table) override;

    bool IsSimulationDisplay() const { return m_SimulationDisplay != 0; }
    // The simulated tool's description (empty once the position pane is back).
    const CString& GetToolText() const { return m_ToolText; }
    const CVector& GetToolPosition() const { return m_ToolPosition; }
    void SetImaginaryTip(bool on) { m_ImaginaryTip = on ? 1 : 0; }

    int m_SimulationDisplay = 0;
    CVector m_TipOffset{0, 0, 0};
    CVector m_ToolPosition{0, 0, 0};
    BYTE m_ImaginaryTip = 0;

private:
    CString m_ToolText;
    void SetPositionText(const CString& text);
    void OnRightButton(CPoint point);
};

// The pane texts, as the bar shows them.
CString StatusBar_PositionText(double x, double y, double z, int inch);
CString StatusBar_ToolText(const CVector& p, int inch, double feed);
CString StatusBar_TimeText(double minutes);
