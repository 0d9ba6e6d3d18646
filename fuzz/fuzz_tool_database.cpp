// The tool database file of a machine: read into the database list, listed and sorted.
#include <vector>

#include "FuzzCycles.h"

MIVO_FUZZ_TARGET(tool_database)
{
    mivofuzz::QuietMachiningDocument doc;
    const std::string path = mivofuzz::WriteScratchFile("machine.tls", data, size);
    // The path belongs to the page class and not to one page, so it is set before Load and emptied
    // at the end; otherwise it would outlast this input and still be set for the next.
    CToolListPage::SetToolFilePath(path.c_str());
    CToolListPage page(CToolListPage::IDD_DATABASE);
    page.DeleteAll();
    page.Load(FALSE);
    std::vector<CTool*> rows;
    // Entries after SORT_END are zero, and the filters are default strings.
    const signed char keys[CToolListPage::COLUMN_COUNT] = {1, -2, 3, CToolListPage::SORT_END};
    const CString filters[CToolListPage::COLUMN_COUNT];
    page.GetRows(rows, keys, filters);
    for (CTool* t : rows)
        for (int column = 1; column <= CToolListPage::COLUMN_COUNT; ++column)
            CToolListPage::GetCellText(*t, column);
    page.DeleteAll();
    CToolListPage::SetToolFilePath("");
    return 0;
}
