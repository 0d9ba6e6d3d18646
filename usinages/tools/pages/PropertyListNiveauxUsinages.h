// The levels list of the milling page: one row per Z level of the pass mode "Niveaux", its
// number on the left and the level's Z as text on the right, edited in place.
#pragma once

#include "controls/PropertyList.h"

class CPropertyListNiveauxUsinages : public CPropertyList {
public:
    // Appends a row with an empty value (none: the number of its position).
    int AppendLevel(const CString& value);
    // "+": after the current row (none: the last), a copy of its value; the new row current.
    void AddLevel();
    // "-": the current row (none: the last); nothing with fewer than two rows.
    void RemoveLevel();
    // Descending order of the values, empty ones last; the row numbers stay.
    void SortLevels();
    // The current row, -1 for none (or a list without rows).
    int GetCurrentLevel() const;
    // Makes a row current and selects it (-1: none).
    void SetCurrentLevel(int row);
    // The number at the start of a row's value, 0 when there is none.
    double LevelValue(int row) const;
    void DeleteAllRows();

    BOOL PreTranslateMessage(MSG* msg) override;
    void RegisterHandlers(CHandlerTable& table) override;

private:
    void Renumber(int from);
};
