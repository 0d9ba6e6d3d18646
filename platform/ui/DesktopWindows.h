// Top-level windows of any program on the desktop, found by their title.
#pragma once

// True when a top-level window titled exactly so exists: one of this program's, or, when an X
// display is reachable, one of another program's (the X server's top-level windows and their
// frames' children). False without a display for other programs' windows.
bool DesktopWindowExists(const char* title);
