/*
 * Keeps a tab list free of coinciding tabs and in order along the contour. The list holds
 * pointers, and removing a duplicate also destroys the tab.
 */
#include "contours/TabsClean.h"

#include <cmath>

#include "contours/Attache.h"

void Tabs_Remove_Duplicates(CTypedPtrList<CPtrList, COneAttache*>* tabs)
{
    if (!tabs)
        return;
    for (POSITION a = tabs->GetHeadPosition(); a;) {
        const POSITION atA = a;
        COneAttache* A = tabs->GetNext(a);
        bool removedA = false;
        for (POSITION b = a; b && !removedA;) {
            const POSITION atB = b;
            COneAttache* B = tabs->GetNext(b);
            if (std::fabs(A->GetParam() - B->GetParam()) > 5e-7 || std::fabs(A->GetWidth() - B->GetWidth()) > 0.0005)
                continue;
            if (A->GetHeight() > B->GetHeight()) {
                tabs->RemoveAt(atB);
                delete B;
            } else {
                // Equal heights come here too, so of two identical tabs the later one stays.
                tabs->RemoveAt(atA);
                delete A;
                // Ends the inner loop before the deleted A is read again.
                removedA = true;
            }
        }
    }
}

void Tabs_Insert_Sorted(CTypedPtrList<CPtrList, COneAttache*>* tabs, COneAttache* tab)
{
    if (!tabs || !tab)
        return;
    for (POSITION pos = tabs->GetHeadPosition(); pos;) {
        const POSITION at = pos;
        COneAttache* t = tabs->GetNext(pos);
        // Expects a list already sorted by elnum, then param: (1, 0.5) goes between (1, 0.2) and
        // (2, 0.1).
        if (t->GetElnum() > tab->GetElnum() || (t->GetElnum() == tab->GetElnum() && t->GetParam() >= tab->GetParam())) {
            tabs->InsertBefore(at, tab);
            return;
        }
    }
    tabs->AddTail(tab);
}
