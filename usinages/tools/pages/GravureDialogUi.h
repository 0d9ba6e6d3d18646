// The text-engraving dialog's routine: the reference point's pick completion enters the
// frame's routine table (its kind lets the point pick move the engraving with the cursor).
#pragma once

void Gravure_InstallRoutines();
