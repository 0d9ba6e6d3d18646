// "Faces non verticales (balayage)" (30139): a swept profile attached to the contour of a
// machining in a chain of picks (the guide contour, the profile, the sweep direction of a
// horizontal profile, the material side), or removed on request.
#pragma once

#include "base/wintypes.h"

class CGrElemTree;
class COneUsinage;
class ElPick;

bool SweptFacesDone(DWORD);
bool SweptProfileDone(DWORD);
bool SweptDirectionDone(DWORD);
bool SweptSideDone(DWORD);
// Makes the list the operation's swept profile (the operations of its group that shared the
// old one take the new one at once) and rebuilds the operation.
void SetSweptProfile(COneUsinage* op, CGrElemTree* list);
// The chain's state between its routines.
ElPick& SweptPickRecord();
CGrElemTree*& PendingSweptChain();
void SweptFaces_Register();
