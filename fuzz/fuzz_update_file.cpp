// The updater's update description: the bytes of either form (plain text or UTF-16) made a
// document and read into the model as a signed description is read after its signature
// check; the files' names and locations then go through the constants as the run expands them.
#include <string>

#include "FuzzTarget.h"
#include "UpdateFile.h"
#include "UpdaterPaths.h"
#include "UpdaterSettings.h"
#include "XmlDocument.h"

MIVO_FUZZ_TARGET(update_file)
{
    static const bool ready = [] {
        CUpdaterSettings& s = CUpdaterSettings::Instance();
        s.LoadSettings(mivofuzz::ScratchDir() + "/updater-settings.ini");
        s.SetAppVersion(u"1.0");
        CUpdaterPaths& p = CUpdaterPaths::Instance();
        return p.InitSystemPaths() && p.InitUpdaterPaths();
    }();
    (void)ready;
    CUpdateFile& f = CUpdateFile::Instance();
    f.Clear();
    CEventList::Instance().Clear();
    CXmlDocument doc;
    f.DecodeDocument(std::string(reinterpret_cast<const char*>(data), size), doc);
    f.ParseDocument(doc);
    for (int i = 0; i < f.GetFileCount(); ++i) {
        const CFileData* d = f.GetFile(i);
        f.ExpandValue(d->name + d->location);
    }
    f.Clear();
    CEventList::Instance().Clear();
    return 0;
}
