// Progress weights: a file weighs 0 to 50 by its size, any other action 1.
// (GetLocationSize of other descriptions is GetLocationWeight.)
#pragma once

#include <cstdint>
#include <string>

int GetFileSizeWeight(int32_t size);
int GetLocationWeight(const std::u16string& path);
// Rollback actions by kind: 0 a file or folder location, 1, 2 and 3 other actions.
int GetRollbackActionWeight(int kind, const std::u16string& location);
// Restore actions by kind: 0 copy (its first location), 1 delete, 2 registry, 3 unregister.
int GetRestoreActionWeight(int kind, const std::u16string& firstLocation);
