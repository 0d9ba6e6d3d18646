// The sketcher's exchange file (exchange.usi of the exchange folder): its element records read
// into a list.
#include "FuzzDocument.h"
#include "geometry/GrElemTree.h"
#include "operations/SketchHandOver.h"

namespace {

struct ScratchSketcher : CSketcherHost {
    CString GetExchangeFolder() override { return mivofuzz::ScratchDir().c_str(); }
    void RunSketcher(const CString&) override {}
};

}  // namespace

MIVO_FUZZ_TARGET(sketch_exchange)
{
    static ScratchSketcher host;
    CSketcherHost* previous = GetSketcherHost();
    SetSketcherHost(&host);
    mivofuzz::WriteScratchFile("exchange.usi", data, size);
    CGrElemTree list;
    ReadExchangeUsi(list);
    list.DeleteAll();
    SetSketcherHost(previous);
    return 0;
}
