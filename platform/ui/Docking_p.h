// The frame's docked and floating control bars (CFrameWnd's docking state).
#pragma once

#include "ui/ToolBar.h"

#include <memory>
#include <vector>

struct CFrameDock {
    struct Docked {
        HWND bar;
        int side;   // 0 top, 1 bottom, 2 left, 3 right
        int row;    // 0 the outermost row (column) of the side
        int pos;    // the leading edge asked for, in the frame's client coordinates
    };
    struct Row {
        int side;
        int row;
        int from, to;   // the band the row covered at the last layout (client coordinates)
    };
    DWORD sides = 0;
    std::vector<Docked> docked;
    std::vector<Row> rows;
    std::vector<std::unique_ptr<CWnd>> floating;   // the small frames of floating bars
    // Frames of bars docked again, kept until the event that docked them is over (the
    // frame's own mouse handler may be the one docking).
    std::vector<std::unique_ptr<CWnd>> retired;
    std::shared_ptr<int> token = std::make_shared<int>(0);   // alive while the dock is
    CRect outer{0, 0, 0, 0}, inner{0, 0, 0, 0};   // the area given to the last layout, and what the bars left of it

    // Lays the visible docked bars out along the sides of 'area', which keeps the rest.
    void Layout(CRect& area);
    void Forget(HWND bar);
    CWnd* FloatingFrameOf(HWND bar) const;
    // The bar a floating frame holds.
    static HWND BarOfFloatingFrame(const CWnd* frame);
    void DropFloatingFrame(HWND bar);
};
