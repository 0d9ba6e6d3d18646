// The tool record "<Tool>" with its parameter and cutting-conditions blocks: read, named,
// listed and written again.
#include "FuzzCycles.h"
#include "tools/ToolFile.h"

MIVO_FUZZ_TARGET(tool_record)
{
    mivofuzz::QuietMachiningDocument doc;
    CTool tool;
    mivofuzz::WithArchive(data, size, [&](CArchive& ar) { Tool_Serialize(tool, ar); });
    Tool_Description(&tool);
    CString name;
    Tool_Type_Name(name, tool);
    for (int column = 1; column <= CToolListPage::COLUMN_COUNT; ++column)
        CToolListPage::GetCellText(tool, column);
    mivofuzz::Stored([&](CArchive& ar) { Tool_Serialize(tool, ar); });
    return 0;
}
