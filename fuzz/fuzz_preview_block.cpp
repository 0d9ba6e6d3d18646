// The picture of a document's preview block, as the Open dialog's preview reads it.
#include "FuzzTarget.h"
#include "document/PreviewMivoFiles.h"

MIVO_FUZZ_TARGET(preview_block)
{
    const std::string path = mivofuzz::WriteScratchFile("preview.usi", data, size);
    CBitmap picture;
    CPreviewMivoFiles::ReadPreviewBlock(path.c_str(), picture);
    return 0;
}
