// Helpers of the cycle record tests: records written to and read from memory, a machining
// document that records what the records ask of it, and a minimal operation.
#pragma once

#include <string>
#include <vector>

#include "base/CArchive.h"
#include "base/CFile.h"
#include "tools/MachiningDocument.h"
#include "operations/OneUsinage.h"
#include "operations/tests/OperationTestKind.h"
#include "tools/DefUsi.h"
#include "tools/ToolList.h"

namespace cycletest {

// Runs write(ar) on a storing archive and returns the bytes.
template <typename F>
std::string Store(F write)
{
    CMemFile m;
    {
        CArchive ar(&m, CArchive::store);
        write(ar);
        ar.Close();
    }
    std::string out(static_cast<size_t>(m.GetLength()), '\0');
    m.SeekToBegin();
    m.Read(out.data(), static_cast<UINT>(out.size()));
    return out;
}

// Runs read(ar) on a loading archive over the bytes; returns what is left unread.
template <typename F>
std::string Load(const std::string& bytes, F read)
{
    CMemFile m;
    m.Write(bytes.data(), static_cast<UINT>(bytes.size()));
    m.SeekToBegin();
    std::string rest;
    {
        CArchive ar(&m, CArchive::load);
        read(ar);
        CString line;
        while (ar.ReadString(line))
            rest += line.str() + "\n";
        ar.Close();
    }
    return rest;
}

// Drops the first line (the opening line that the caller of a reader consumes).
inline std::string Body(const std::string& block)
{
    const size_t nl = block.find('\n');
    return nl == std::string::npos ? std::string() : block.substr(nl + 1);
}

inline std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> out;
    size_t start = 0;
    while (start < text.size()) {
        size_t nl = text.find('\n', start);
        if (nl == std::string::npos)
            nl = text.size();
        out.push_back(text.substr(start, nl - start));
        start = nl + 1;
    }
    return out;
}

class FakeDocument : public CMachiningDocument {
public:
    FakeDocument() { SetMachiningDocument(this); }
    ~FakeDocument() override { SetMachiningDocument(nullptr); }

    int GetGroupRenumbering(const int** oldGroups, const int** newGroups) const override
    {
        *oldGroups = oldNumbers.data();
        *newGroups = newNumbers.data();
        return static_cast<int>(oldNumbers.size());
    }
    COneUsinage* GetEditedOperation() const override { return edited; }
    void UpdateToolLinks(CTypedPtrList<CPtrList, CDefUsi*>* definitions) override
    {
        ++relinks;
        lastRelinkCount = definitions ? definitions->GetCount() : -1;
    }
    void ReportFileError(const char* path, bool saving) override
    {
        errors.push_back(std::string(saving ? "save:" : "load:") + (path ? path : ""));
    }

    std::vector<int> oldNumbers, newNumbers;
    COneUsinage* edited = nullptr;
    int relinks = 0;
    int lastRelinkCount = 0;
    std::vector<std::string> errors;
};

// A machining whose tool path records the tool index its definition had while it was
// computed.
class TestOperation : public CTestOperation {
public:
    explicit TestOperation(int group = 1) : CTestOperation(group, 6) {}
    void ComputeToolpath() override
    {
        ++computed;
        indexSeen = defUsi ? defUsi->tool_index : -99;
        listCountSeen = Tool_DocumentList().GetCount();
    }
    int indexSeen = -99;
    int listCountSeen = -1;
};

// Empties both tool lists before and after a test.
struct ToolListsReset {
    ToolListsReset()
    {
        Tool_DocumentList().DeleteTools();
        Tool_DatabaseList().DeleteTools();
    }
    ~ToolListsReset()
    {
        Tool_DocumentList().DeleteTools();
        Tool_DatabaseList().DeleteTools();
    }
};

} // namespace cycletest
