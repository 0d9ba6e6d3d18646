/*
 * Texts for the user pass through here on their way to a message box. A message with a string
 * number goes straight to its box, while the two refusals build a text around the machining's name
 * and hand it to Strategy_Show_Text. That function shows it at once, or stores it while a
 * CStrategyMessagesGathered is alive; the counter and the list behind this choice are shared by
 * the whole program.
 */
#include "milling/StrategyMessages.h"

#include <algorithm>
#include <string>
#include <vector>

#include "base/CString.h"
#include "base/msgbox.h"
#include "base/strtable.h"
#include "geometry/Vector.h"
#include "milling/MillingDocument.h"
#include "milling/PathContext.h"
#include "operations/OneUsinage.h"

void Strategy_Show_Message(UINT id, const char* utf8)
{
    CString text;
    if (!AfxLoadString(id, text)) {
        // The table lacks the id: the given wording is registered as a row, so that the second
        // load finds it.
        const StringTableRow row = {id, utf8};
        RegisterStringTableUtf8(nullptr, &row, 1);
        AfxLoadString(id, text);
    }
    AfxMessageBox(text.GetString(), MB_OK);
}

namespace {

// A count and not a flag, so that a nested gatherer that goes leaves the outer one still
// gathering.
int g_gathering = 0;
std::vector<std::string> g_gathered;

}  // namespace

void Strategy_Show_Text(const CString& text)
{
    if (g_gathering > 0) {
        if (std::find(g_gathered.begin(), g_gathered.end(), text.GetString()) == g_gathered.end())
            g_gathered.push_back(text.GetString());
        return;
    }
    AfxMessageBox(text.GetString(), MB_OK);
}

CStrategyMessagesGathered::CStrategyMessagesGathered()
{
    ++g_gathering;
}

CStrategyMessagesGathered::~CStrategyMessagesGathered()
{
    // With two alive, the inner one takes the count from 2 to 1 and leaves the texts to the outer
    // one.
    if (--g_gathering > 0 || g_gathered.empty())
        return;
    std::string all;
    for (const std::string& t : g_gathered)
        all += (all.empty() ? "" : "\n\n") + t;
    g_gathered.clear();
    AfxMessageBox(all.c_str(), MB_OK);
}

namespace {

// The machining as the tree names it, with its shape.
CString MachiningName(CPathContext& c)
{
    CString name;
    // Without an operation the name stays empty.
    if (c.operation) {
        name = c.operation->GetCycleText(0);
        name.Trim();
        if (COneUsinage* head = Milling_FindGroupHead(c.operation->group)) {
            CString shape = head->GetListText();
            shape.Trim();
            if (!shape.IsEmpty())
                name += " (" + shape + ")";
        }
    }
    return name;
}

}  // namespace

void Tool_Feed_Refused(CPathContext& c)
{
    CString text;
    // The literals are split after some escapes because a hex escape takes in every hex digit
    // behind it, and the letter e is one.
    text.Format("Usinage \xAB %s \xBB :\nl'avance de travail de l'outil est nulle : aucune trajectoire n'est "
                "calcul\xE9" "e (ses d\xE9placements partiraient en rapide dans la mati\xE8re).",
                MachiningName(c).GetString());
    Strategy_Show_Text(text);
}

void Plunge_Point_Refused(CPathContext& c, const CVector& P, int why, bool retract)
{
    // The flags live in the context, one for each point, so a refused plunge point does not
    // silence the retract point.
    bool& shown = retract ? c.retractRefusalShown : c.plungeRefusalShown;
    if (shown)
        return;
    shown = true;
    const CString name = MachiningName(c);
    CString text;
    text.Format("Usinage \xAB %s \xBB :\nle point %s fixe (X %.3f Y %.3f) %s.\n"
                "L'outil %s en position automatique.",
                name.GetString(), retract ? "de d\xE9gagement" : "de plong\xE9" "e", P.x, P.y,
                why == 0   ? "est hors de la zone que l'outil peut usiner (dans la pi\xE8" "ce ou sur un \xEElot)"
                : why == 1 ? "est dans la mati\xE8re que la passe pr\xE9" "c\xE9" "dente n'a pas enlev\xE9" "e"
                : why == 3 ? "est au-dessus de la mati\xE8re \xE0 surfacer (l'outil y plongerait dans le brut)"
                           : "m\xE8ne \xE0 la passe en traversant la pi\xE8" "ce ou un \xEElot",
                retract ? "se d\xE9gage" : "plonge");
    Strategy_Show_Text(text);
}
