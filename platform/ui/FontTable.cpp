/*
 * Maps Windows face names to fonts that are present on the system and lists the families
 * available. FontFamilyForFace only consults the table, while FindInstalledFont takes the
 * candidates from it and asks fontconfig about each in turn until one is really installed. A mutex
 * serialises the fontconfig lookups. EnumFontFamiliesEx works separately, through Qt's font
 * database, and reports its families to a callback.
 */
#include "ui/FontTable.h"

#include <fontconfig/fontconfig.h>
#include <strings.h>

#include <mutex>
#include <string>
#include <vector>

namespace {

struct FaceRow
{
    const char* windowsFace;
    const char* family;     // first choice
    const char* fallback;   // second choice when the first is not installed
};

// Metric-compatible replacements where they exist (Liberation), else close sans fonts.
const FaceRow kFaces[] = {
    {"Arial", "Liberation Sans", "DejaVu Sans"},
    {"Arial Narrow", "Liberation Sans Narrow", "Liberation Sans"},
    {"Helvetica", "Liberation Sans", "DejaVu Sans"},
    {"MS Sans Serif", "Liberation Sans", "DejaVu Sans"},
    {"Microsoft Sans Serif", "Liberation Sans", "DejaVu Sans"},
    {"MS Shell Dlg", "Liberation Sans", "DejaVu Sans"},
    {"MS Shell Dlg 2", "Liberation Sans", "DejaVu Sans"},
    {"Tahoma", "Liberation Sans", "DejaVu Sans"},
    {"Segoe UI", "Liberation Sans", "DejaVu Sans"},
    {"System", "Liberation Sans", "DejaVu Sans"},
    {"Verdana", "DejaVu Sans", "Liberation Sans"},
    {"Times New Roman", "Liberation Serif", "DejaVu Serif"},
    {"Times", "Liberation Serif", "DejaVu Serif"},
    {"MS Serif", "Liberation Serif", "DejaVu Serif"},
    {"Courier New", "Liberation Mono", "DejaVu Sans Mono"},
    {"Courier", "Liberation Mono", "DejaVu Sans Mono"},
    {"Lucida Console", "Liberation Mono", "DejaVu Sans Mono"},
};

const char* const kDialogFamily = "Liberation Sans";

const FaceRow* findRow(const char* face)
{
    if (!face)
        return nullptr;
    // The comparison ignores case, so "ARIAL" finds the "Arial" row.
    for (const FaceRow& r : kFaces)
        if (strcasecmp(r.windowsFace, face) == 0)
            return &r;
    return nullptr;
}

std::mutex g_fcMutex;

// Asks fontconfig for 'family'; with 'exact', only a font of that very family is accepted.
bool matchFamily(const char* family, bool bold, bool italic, bool exact, InstalledFont& out)
{
    std::lock_guard<std::mutex> lock(g_fcMutex);
    if (!FcInit())
        return false;
    FcPattern* pat = FcPatternCreate();
    if (!pat)
        return false;
    FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    FcPatternAddInteger(pat, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pat, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pat, FC_SCALABLE, FcTrue);
    // Substitution adds aliases and defaults to the pattern, so FcFontMatch usually returns some
    // font even when the requested family is absent. That is why the family of the result is
    // compared below.
    FcConfigSubstitute(nullptr, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult res = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pat, &res);
    FcPatternDestroy(pat);
    if (!match)
        return false;
    bool ok = false;
    FcChar8* file = nullptr;
    FcChar8* fam = nullptr;
    if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch &&
        FcPatternGetString(match, FC_FAMILY, 0, &fam) == FcResultMatch) {
        const char* f = reinterpret_cast<const char*>(fam);
        if (!exact || strcasecmp(f, family) == 0) {
            // Both strings belong to the match pattern, so they are copied into out before it is
            // destroyed. On failure out is left untouched.
            out.family = f;
            out.path = reinterpret_cast<const char*>(file);
            ok = true;
        }
    }
    FcPatternDestroy(match);
    return ok;
}

} // namespace

std::string FontFamilyForFace(const char* windowsFace)
{
    if (!windowsFace || !*windowsFace)
        return kDialogFamily;
    if (const FaceRow* r = findRow(windowsFace))
        return r->family;
    return windowsFace;
}

// The family of a name the toolkit lists as "Family [Foundry]" (a family that several foundries
// make); empty for any other name.
static std::string WithoutFoundry(const char* face)
{
    const std::string name = face ? face : "";
    const size_t open = name.rfind(" [");
    // "Fixed [Misc]" has its " [" at 5 and gives "Fixed". A name with nothing before the bracket,
    // or not ending in ']', gives an empty string.
    if (open == std::string::npos || open == 0 || name.back() != ']')
        return std::string();
    return name.substr(0, open);
}

bool FindInstalledFont(const char* windowsFace, bool bold, bool italic, InstalledFont& out)
{
    std::vector<const char*> tries;
    const FaceRow* r = findRow(windowsFace);
    // Must outlive the tries list, which stores a pointer into this string.
    const std::string family = WithoutFoundry(windowsFace);
    // For "Tahoma" the order is Liberation Sans, DejaVu Sans, then the dialog family again. A face
    // outside the table is tried under its own name first, then without its foundry. A null or
    // empty face goes straight to the dialog family.
    if (r) {
        tries.push_back(r->family);
        tries.push_back(r->fallback);
    } else if (windowsFace && *windowsFace) {
        tries.push_back(windowsFace);
        if (!family.empty())
            tries.push_back(family.c_str());
    }
    tries.push_back(kDialogFamily);
    for (const char* fam : tries)
        if (matchFamily(fam, bold, italic, true, out))
            return true;
    // Last resort: without the exact test, whatever fontconfig offers for the generic name is
    // accepted.
    return matchFamily("sans-serif", bold, italic, false, out);
}

// ---------------------------------------------------------------------------------------------
// Font families through the toolkit's font database.

#include "ui/DC.h"
#include "ui/Wnd_p.h"

#include <QFontDatabase>
#include <cstring>

int EnumFontFamiliesEx(HDC, LOGFONT*, FONTENUMPROC proc, LPARAM data, DWORD)
{
    if (!proc)
        return 0;
    EnsureUiApplication();
    QStringList families = QFontDatabase::families();
    families.sort(Qt::CaseInsensitive);
    // The result is the callback's last answer, or 1 if it was not called. An answer of 0 ends the
    // listing.
    int answer = 1;
    for (const QString& family : families) {
        if (QFontDatabase::isPrivateFamily(family))
            continue;
        LOGFONT lf{};
        const QByteArray name = family.toLatin1();
        // The structure is zeroed, so copying one byte less than the array holds leaves the
        // terminator in place, and longer names are cut.
        std::strncpy(lf.lfFaceName, name.constData(), sizeof(lf.lfFaceName) - 1);
        lf.lfWeight = 400;
        TEXTMETRIC tm{};
        tm.tmWeight = 400;
        const DWORD type = QFontDatabase::isSmoothlyScalable(family) ? TRUETYPE_FONTTYPE : RASTER_FONTTYPE;
        answer = proc(&lf, &tm, type, data);
        if (!answer)
            break;
    }
    return answer;
}
