// A report template of the templates folder made into the machinings report of a document
// (its markers, its columns, its pictures, which stay inside the templates folder).
#include <filesystem>

#include "FuzzDocument.h"
#include "frame/Bom.h"

MIVO_FUZZ_TARGET(bom_template)
{
    const std::string folder = mivofuzz::Installation() + "/conf/Templates_docs_HTML";
    mivofuzz::WriteScratchFile((folder + "/Fuzz.html").c_str(), data, size);
    CUsinagesDoc doc;
    doc.OnNewDocument();
    CBom bom;
    bom.m_TemplateName = "Fuzz.html";
    bom.BuildPage(&doc);
    std::error_code ec;
    if (!bom.m_ReportFolder.IsEmpty())
        std::filesystem::remove_all(bom.m_ReportFolder.GetString(), ec);
    return 0;
}
