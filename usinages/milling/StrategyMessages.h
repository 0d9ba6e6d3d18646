// The messages of the milling strategies shown in a message box while a path is computed.
#pragma once

#include "base/wintypes.h"

class CString;
class CPathContext;
class CVector;

// String numbers of the messages.
constexpr UINT IDS_APPROACH_TOO_FAR = 12;  // "Distance d'approche Trop Grande !"
constexpr UINT IDS_RETRACT_TOO_FAR = 17;   // "Distance de retraction Trop Grande !"

// Shows the string in a message box with an OK button; text is the string's wording, used
// when the string table does not hold it yet.
void Strategy_Show_Message(UINT id, const char* text);
// Shows a text (Windows-1252) made while the path is computed in a message box with an OK
// button (or gathers it, below).
void Strategy_Show_Text(const CString& text);

// While one lives, the texts of Strategy_Show_Text are gathered instead of shown, each once;
// the last one to go shows them together in one box (reading a document computes the paths
// of many machinings: one box, not one each).
class CStrategyMessagesGathered {
public:
    CStrategyMessagesGathered();
    ~CStrategyMessagesGathered();
    CStrategyMessagesGathered(const CStrategyMessagesGathered&) = delete;
    CStrategyMessagesGathered& operator=(const CStrategyMessagesGathered&) = delete;
};

// The plunge point of the cycle's fixed position (or its retract point) lies where the tool
// must not go: the user is told which machining and why, once per computation for each of the
// two points; retract is true for the retract point. Why: 0 outside the room (in the part, on
// an island), 1 in material that the level above did not take off, 2 its way to the pass
// crosses the part or an island, 3 over the material that facing takes off.
void Plunge_Point_Refused(CPathContext& c, const CVector& P, int why, bool retract = false);

// The tool's work feed is nothing: the user is told which machining gets no path.
void Tool_Feed_Refused(CPathContext& c);
