/*
 * Keeps one settings object per process and copies it to and from the profile, numbers passing
 * through text. Loading overwrites every field in place, so references from GetAnnotationSettings
 * stay valid and see the new values.
 */
#include "geometry/AnnotationSettings.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "base/profile.h"

namespace {

const char kSection[] = "Settings";

double ReadDouble(const char* key, double fallback)
{
    const CString text = GetProfileString(kSection, key, "");
    if (text.IsEmpty())
        return fallback;
    char* end = nullptr;
    const double v = std::strtod(text.GetString(), &end);
    // Text with no leading number, or one that overflows to infinity such as "1e999", gives the
    // fallback; trailing text is ignored, so "5mm" reads as 5.
    if (end == text.GetString() || !std::isfinite(v))
        return fallback;
    return v;
}

void WriteDouble(const char* key, double v)
{
    char buf[64];
    // 17 significant digits already identify a double, so 18 bring back the same value on loading.
    std::snprintf(buf, sizeof buf, "%.18g", v);
    WriteProfileString(kSection, key, buf);
}

} // namespace

CAnnotationSettings::CAnnotationSettings() : arrowAngle(15.0 * 3.141592653589793 / 180.0) {}

CAnnotationSettings& GetAnnotationSettings()
{
    static CAnnotationSettings settings;
    return settings;
}

void LoadAnnotationSettings()
{
    // Fallbacks come from a fresh object, not the current settings, so reloading resets a missing
    // key to its default.
    const CAnnotationSettings defaults;
    CAnnotationSettings& s = GetAnnotationSettings();
    s.radiusPrefix = GetProfileString(kSection, "Dimensions_PR", defaults.radiusPrefix);
    s.diameterPrefix = GetProfileString(kSection, "Dimensions_PD", defaults.diameterPrefix);
    s.fontFace = GetProfileString(kSection, "Dimensions_POL", defaults.fontFace);
    const CString cd = GetProfileString(kSection, "Dimensions_CD", ",");
    s.decimalChar = cd.IsEmpty() ? defaults.decimalChar : cd[0];
    s.extensionOvershoot = ReadDouble("Dimensions_D1", defaults.extensionOvershoot);
    // Needs D1 read first: with D1 = 8 and no D2, the gap becomes 8, not 5.
    s.extensionGap = ReadDouble("Dimensions_D2", s.extensionOvershoot);
    s.arrowLength = ReadDouble("Dimensions_D3", defaults.arrowLength);
    s.arrowAngle = ReadDouble("Dimensions_D4", defaults.arrowAngle);
    s.textHeight = ReadDouble("Dimensions_D5", defaults.textHeight);
}

void SaveAnnotationSettings()
{
    const CAnnotationSettings& s = GetAnnotationSettings();
    WriteProfileString(kSection, "Dimensions_PR", s.radiusPrefix);
    WriteProfileString(kSection, "Dimensions_PD", s.diameterPrefix);
    WriteProfileString(kSection, "Dimensions_POL", s.fontFace);
    // A zero decimalChar is written as an empty string, which loads as the default comma.
    const char cd[2] = {s.decimalChar, 0};
    WriteProfileString(kSection, "Dimensions_CD", cd);
    WriteDouble("Dimensions_D1", s.extensionOvershoot);
    WriteDouble("Dimensions_D2", s.extensionGap);
    WriteDouble("Dimensions_D3", s.arrowLength);
    WriteDouble("Dimensions_D4", s.arrowAngle);
    WriteDouble("Dimensions_D5", s.textHeight);
}
