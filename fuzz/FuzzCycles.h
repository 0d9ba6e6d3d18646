// What the cycle and phase targets share: a machining document that answers nothing, and
// a cycle page read from the bytes, then described, listed, copied and written again.
#pragma once

#include <cstddef>
#include <cstdint>

#include "FuzzTarget.h"
#include "base/CArchive.h"
#include "tools/CyclesUsi.h"
#include "tools/MachiningDocument.h"
#include "tools/Tool.h"
#include "tools/ToolList.h"

namespace mivofuzz {

struct QuietMachiningDocument : CMachiningDocument {
    QuietMachiningDocument() { SetMachiningDocument(this); }
    ~QuietMachiningDocument() override
    {
        SetMachiningDocument(nullptr);
        Tool_DocumentList().DeleteTools();
        Tool_DatabaseList().DeleteTools();
    }
    int GetGroupRenumbering(const int** oldGroups, const int** newGroups) const override
    {
        static const int oldNumbers[2] = {1, 2}, newNumbers[2] = {2, 1};
        *oldGroups = oldNumbers;
        *newGroups = newNumbers;
        return 2;
    }
    COneUsinage* GetEditedOperation() const override { return nullptr; }
    void UpdateToolLinks(CTypedPtrList<CPtrList, CDefUsi*>*) override {}
    void ReportFileError(const char*, bool) override {}
};

struct ListSink : CDefinitionListCells {
    void SetItemText(int, int, const char*) override {}
};

// Reads the page's record from the bytes (the opening line is the caller's: not in them),
// then runs what the lists and the side tree ask of a read record.
inline void ExerciseCycle(CCyclesUsi& page, const std::uint8_t* data, std::size_t size)
{
    QuietMachiningDocument doc;
    WithArchive(data, size, [&](CArchive& ar) { page.Serialize(ar); });
    CTool tool;
    page.GetDescription(0, 1);
    page.GetDescription(1, 12);
    ListSink sink;
    page.FillListRow(sink, nullptr, 0);
    page.FillListRow(sink, &tool, 1);
    int first = 0, second = 0;
    page.GetTypes(first, second);
    page.RemapGroups();
    delete page.Clone();
    page.Validate(&tool);
    Stored([&](CArchive& ar) { page.Serialize(ar); });
}

}  // namespace mivofuzz
