// The test hook that stops a run at a named point: when MIVO_UPDATER_STOP_AT names the point,
// the process writes the point's name to the file MIVO_UPDATER_STOP_FILE (when set) and stops
// itself (SIGSTOP), so that a test can kill it there; "name:N" stops at the N-th pass of the
// point. Without the variable nothing happens.
#pragma once

// Points of the installation: "backup-done" (a file's backup saved and journalled),
// "before-rename" (a new file written and synced beside its target, not yet renamed),
// "file-done" (a file's actions done; "file-done-2" after the second file), "ini" (during the
// INI sub-task, before an item is written).
void UpdaterStopPoint(const char* name);
