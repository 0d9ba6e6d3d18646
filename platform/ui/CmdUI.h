// Command-update requests: before a pop-up menu shows, each item's update handler may enable,
// gray or check it through this object.
#pragma once

#include "ui/Menu.h"

class CCmdUI
{
public:
    UINT m_nID = 0;
    UINT m_nIndex = 0;          // position in the menu
    CMenu* m_pMenu = nullptr;   // the menu of the item, none for other targets
    BOOL m_bEnabled = TRUE;
    int m_nCheck = -1;          // -1 unchanged
    virtual ~CCmdUI() = default;

    virtual void Enable(BOOL on = TRUE)
    {
        m_bEnabled = on;
        if (m_pMenu)
            m_pMenu->EnableMenuItem(m_nIndex, MF_BYPOSITION | (on ? MF_ENABLED : MF_GRAYED));
    }
    virtual void SetCheck(int check = 1)
    {
        m_nCheck = check;
        if (m_pMenu)
            m_pMenu->CheckMenuItem(m_nIndex, MF_BYPOSITION | (check ? MF_CHECKED : MF_UNCHECKED));
    }
};
