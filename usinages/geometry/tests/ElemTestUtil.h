// Helpers of the element tests: text archives in memory and a document double.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "base/CArchive.h"
#include "base/CFile.h"
#include "geometry/ActiveDocument.h"
#include "geometry/Referentiel.h"

// Bytes written by fn into a storing archive.
inline std::string StoreToString(const std::function<void(CArchive&)>& fn)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        fn(ar);
        ar.Close();
    }
    std::string bytes(static_cast<size_t>(file.GetLength()), '\0');
    file.SeekToBegin();
    if (!bytes.empty())
        file.Read(&bytes[0], static_cast<UINT>(bytes.size()));
    return bytes;
}

// Runs fn on a loading archive over the bytes.
inline void LoadFromString(const std::string& bytes, const std::function<void(CArchive&)>& fn)
{
    CMemFile file;
    if (!bytes.empty())
        file.Write(bytes.data(), static_cast<UINT>(bytes.size()));
    file.SeekToBegin();
    CArchive ar(&file, CArchive::load);
    fn(ar);
}

// Document double: a default frame and a numbered frame array (0 is the default frame).
// Installs itself as the active document for its lifetime.
class FakeDocument : public CActiveDocument {
public:
    FakeDocument()
    {
        frames.push_back(&defaultRef);
        SetActiveDocument(this);
    }
    ~FakeDocument() override { SetActiveDocument(nullptr); }

    CReferentiel* GetDefaultRef() override { return &defaultRef; }
    CReferentiel* GetElemByNum(int num) override
    {
        ++lookups;
        if (num < 0 || num >= static_cast<int>(frames.size())) {
            ++internalErrors;
            return nullptr;
        }
        return frames[static_cast<size_t>(num)];
    }
    // Appends a frame and gives it its number.
    int AddFrame(CReferentiel* r)
    {
        frames.push_back(r);
        r->SetNumber(static_cast<int>(frames.size()) - 1);
        return r->GetNumber();
    }

    CReferentiel defaultRef;
    std::vector<CReferentiel*> frames;
    int lookups = 0;
    int internalErrors = 0;
};
