// The docking layout of a frame's control bars, kept in the profile under a name: for each
// bar its identifier, whether it shows, whether it floats, its side, row and place when
// docked, the corner of its floating frame, and the bars of its floating frame.
#pragma once

#include <vector>

#include "base/wintypes.h"

struct CControlBarInfo {
    UINT m_nBarID = 0;
    BOOL m_bVisible = TRUE;
    BOOL m_bFloating = FALSE;
    int m_nSide = 0;    // 0 top, 1 bottom, 2 left, 3 right
    int m_nRow = 0;     // 0 the outermost row of the side
    int m_nPos = 0;     // the leading edge in the frame's client coordinates
    POINT m_pointPos{0, 0};           // the floating frame's corner (screen)
    std::vector<UINT> m_arrBarID;     // the bars of the floating frame
};

class CDockState {
public:
    std::vector<CControlBarInfo> m_arrBarInfo;
    // Sections "<name>-Summary" (value "Bars") and "<name>-Bar<n>" of the profile. Loading
    // a name never stored gives no entry.
    void LoadState(LPCTSTR profileName);
    void SaveState(LPCTSTR profileName) const;
    void Clear() { m_arrBarInfo.clear(); }
};
