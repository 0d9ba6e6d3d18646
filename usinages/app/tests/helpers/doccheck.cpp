// Test helper: reads machining documents as Mivo does and writes them again without preview.
//   doccheck merge OUT IN...        the files read one after the other into one document
//   doccheck autosave FOLDER OUT    the autosave copy that the autosave folder holds
// The machine database is $MIVO_MACHINES. Exit 0 on success, 1 when a file could not be read
// whole or no copy was found.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "document/AppState.h"
#include "document/Autosave.h"
#include "document/DocumentHost.h"
#include "document/UsinagesDoc.h"
#include "frame/LayerListHost.h"
#include "frame/ListCtrlLayer.h"

namespace {

// The layer services of the list, without its window.
struct LayerHost : CLayerListHost {
    CListCtrlLayer list;
};

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 4)
        return 2;
    if (const char* m = std::getenv("MIVO_MACHINES"))
        MivoSettings().machineDatabase = m;
    LayerHost host;
    SetDocumentHost(&host);
    auto doc = std::make_unique<CUsinagesDoc>();
    if (!doc->OnNewDocument())
        return 1;
    const char* out = nullptr;
    if (std::strcmp(argv[1], "merge") == 0) {
        out = argv[2];
        for (int i = 3; i < argc; ++i)
            if (!doc->OnOpenDocument(argv[i]) || !doc->IsReadWhole())
                return 1;
    } else if (std::strcmp(argv[1], "autosave") == 0) {
        CAutosave::SetFolder(argv[2]);
        out = argv[3];
        const CString copy = doc->m_Autosave->FindAutosaveFile();
        std::printf("%s\n", copy.GetString());
        if (copy.IsEmpty())
            return 1;
        const CString path = CString(argv[2]) + "/" + copy;
        if (!doc->OnOpenDocument(path) || !doc->IsReadWhole())
            return 1;
    } else {
        return 2;
    }
    doc->m_CopyBeingWritten = 1;
    const BOOL ok = doc->CDocument::OnSaveDocument(out);
    doc.reset();
    SetDocumentHost(nullptr);
    return ok ? 0 : 1;
}
