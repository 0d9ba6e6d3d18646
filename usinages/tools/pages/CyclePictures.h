// The pictures of the cycle pages and of the cutting-conditions page, drawn in code and
// registered by number: the pick, entry, exit, direction, lock and ramp-shape icons, the
// corner pictures of the milling page, the feed pictures and the transitions tab icon.
#pragma once

#include "base/wintypes.h"

enum : UINT {
    IDI_TAB_TRANSITIONS = 365,
    IDI_PICK = 9811, IDI_PERPENDICULAR = 9812, IDI_DIRECT = 9813,
    IDI_DIRECTION_CONVENTIONAL = 9814, IDI_DIRECTION_CLIMB = 9815, IDI_DIRECTION_ANY = 9816,
    IDI_LOCKED = 524, IDI_UNLOCKED = 525, IDI_SHAPE_LINE = 572, IDI_SHAPE_ARC = 573,
    IDI_ENTRY_TYPE1 = 526, IDI_ENTRY_TYPE2 = 527,
};

// The feed pictures: feeds 0 to 9 of drilling tools and cutters, and of turning tools.
extern const UINT kFeedBitmapsMill[10];
extern const UINT kFeedBitmapsTurn[10];

// Once; later calls do nothing.
void CyclePictures_Register();
