// The file, feed-modulation and extra-axes settings of a machine: the
// records behind the "Dossier", "Modulation des Avances" and "Axes
// Supplémentaires" pages of the machine database dialog.
#pragma once

#include "base/CString.h"
#include "expressions/FormulaValue.h"

class CWnd;

class CFilesPage {
public:
    enum { IDD = 1505 };
    explicit CFilesPage(CWnd* parent = nullptr);
    CFilesPage(const CFilesPage&) = default;
    CFilesPage& operator=(const CFilesPage&) = default;
    virtual ~CFilesPage();

    CString m_strDefaultDir;
    CString m_strExtension;
};

class CFeedPage {
public:
    enum { IDD = 1506 };
    explicit CFeedPage(CWnd* parent = nullptr);
    CFeedPage(const CFeedPage&) = default;
    CFeedPage& operator=(const CFeedPage&) = default;
    virtual ~CFeedPage();

    CFormulaValue m_FeedMin;
    CFormulaValue m_FeedMax;
    CFormulaValue m_RadiusMin;
    CFormulaValue m_RadiusMax;
    // May name $RC (radius travelled by the tool centre), $RT (tool radius)
    // and $RB (radius of the contour); Mivo evaluates it.
    CFormulaValue m_Factor;
};

// One rotary axis of the extra-axes settings.
struct CExtraAxis {
    CExtraAxis();
    int m_bActive = 0;
    int m_bSpindleAxis = 0;      // the axis carries the spindle rather than the table
    int m_nRotationSense = 0;    // 0 any, 1 clockwise, 2 counter-clockwise
    CString m_strName;
    CFormulaValue m_DirX, m_DirY, m_DirZ;
    CFormulaValue m_OrgX, m_OrgY, m_OrgZ;
    CFormulaValue m_FreqMin, m_FreqMax, m_FreqRapid;
    CFormulaValue m_LimitMinus, m_LimitPlus;
    int m_nDirectionChoice = 0;  // 0 X, 1 Y, 2 Z, 3 free; derived, not stored in the file
};

class CAxisPage {
public:
    enum { IDD = 1507 };
    explicit CAxisPage(CWnd* parent = nullptr);
    CAxisPage(const CAxisPage&) = default;
    CAxisPage& operator=(const CAxisPage&) = default;
    virtual ~CAxisPage();

    CExtraAxis m_Axis[2];  // 0 the fourth axis, 1 the fifth
    int m_nCurrentAxis = 0;
};
