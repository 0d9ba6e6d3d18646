// The pocket cycle library (".cyc"): its machining definitions, each with its tool and its
// milling cycle, read into the pocket record, listed and written again.
#include "FuzzCycles.h"
#include "tools/DefUsi.h"
#include "tools/Pocket_dialog.h"

namespace {

struct Library : CPocket_dialog {
    Library() : CPocket_dialog(134, nullptr, nullptr) {}
    ~Library() override
    {
        for (POSITION p = m_DefUsiList.GetHeadPosition(); p;)
            delete m_DefUsiList.GetNext(p);
    }
};

}  // namespace

MIVO_FUZZ_TARGET(pocket_library)
{
    mivofuzz::QuietMachiningDocument doc;
    const std::string path = mivofuzz::WriteScratchFile("poches.cyc", data, size);
    Library library;
    library.ReadCycleLibrary(path.c_str());
    library.InitDefinitionList();
    library.WriteCycleLibrary((path + ".out").c_str());
    return 0;
}
