#include "UpdaterSettings.h"

#include "CommandLineParser.h"
#include "FileFunctions.h"
#include "Registry.h"
#include "UpdaterPaths.h"
#include "UpdaterSecrets.h"

#include "base/CString.h"
#include "base/privateprofile.h"
#include "base/widetext.h"

#include <clocale>
#include <cwctype>
#include <locale.h>
#include <wctype.h>

#ifndef MIVO_UPDATE_SERVICE_BASE
#define MIVO_UPDATE_SERVICE_BASE "https://update.mivo.invalid/"
#endif

namespace {

std::u16string Read(const std::string& file, const char16_t* section, const char16_t* key,
                    const char16_t* def)
{
    char16_t buffer[260];
    GetPrivateProfileStringW(section, key, def, buffer, 260, file.c_str());
    return std::u16string(buffer);
}

bool Flag(const std::u16string& v)
{
    return LowerCaseCopy(v) == u"true";
}

bool StartsWith(const std::u16string& s, const char16_t* p)
{
    return s.rfind(p, 0) == 0;
}

}  // namespace

CUpdaterSettings& CUpdaterSettings::Instance()
{
    static CUpdaterSettings settings;
    return settings;
}

namespace {

// Unicode case mapping whatever the process's locale (C.UTF-8's tables).
locale_t CaseLocale()
{
    static const locale_t loc = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    return loc;
}

char16_t MapCase(char16_t c, bool upper)
{
    if (c >= 0xD800 && c < 0xE000)
        return c;  // surrogate halves stay
    const locale_t loc = CaseLocale();
    wint_t r;
    if (loc)
        r = upper ? towupper_l(static_cast<wint_t>(c), loc) : towlower_l(static_cast<wint_t>(c), loc);
    else
        r = upper ? std::towupper(static_cast<wint_t>(c)) : std::towlower(static_cast<wint_t>(c));
    return r <= 0xFFFF ? static_cast<char16_t>(r) : c;
}

}  // namespace

std::u16string UpperCaseCopy(const std::u16string& text)
{
    std::u16string out(text);
    for (char16_t& c : out)
        c = MapCase(c, true);
    return out;
}

std::u16string LowerCaseCopy(const std::u16string& text)
{
    std::u16string out(text);
    for (char16_t& c : out)
        c = MapCase(c, false);
    return out;
}

std::u16string CUpdaterSettings::UpdateServiceBase()
{
    // The registry store's value replaces the build's address (as Mivo's site address).
    CRegistry key;
    std::u16string address;
    if (key.Open(HKEY_CURRENT_USER, u"Software\\KALDO\\Updater\\Settings") && key.ReadString(u"ServiceAddress", address) &&
        !address.empty()) {
        if (address.back() != u'/')
            address += u'/';
        return address;
    }
    return WideFromAscii(MIVO_UPDATE_SERVICE_BASE);
}

int32_t CUpdaterSettings::ParseInt(const std::u16string& text)
{
    size_t i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        negative = text[i++] == u'-';
    int64_t v = 0;
    while (i < text.size() && text[i] >= u'0' && text[i] <= u'9') {
        v = v * 10 + (text[i++] - u'0');
        if (v > 0x7FFFFFFFll)
            v = 0x80000000ll;  // saturate
    }
    if (negative)
        v = -v;
    if (v > 0x7FFFFFFF)
        v = 0x7FFFFFFF;
    return static_cast<int32_t>(v);
}

uint32_t CUpdaterSettings::ParseColor(const std::u16string& text)
{
    uint32_t parts[3];
    const char16_t letters[3] = {u'R', u'G', u'B'};
    for (int k = 0; k < 3; ++k) {
        const size_t at = text.find(letters[k]);
        if (text.empty() || at == std::u16string::npos) {
            parts[k] = 255;
            continue;
        }
        const size_t comma = text.find(u',', at + 1);
        const std::u16string part = text.substr(at + 1, comma == std::u16string::npos ? std::u16string::npos : comma - at - 1);
        parts[k] = static_cast<uint32_t>(ParseInt(part)) & 0xFF;
    }
    return parts[0] | (parts[1] << 8) | (parts[2] << 16);
}

UpdaterRect CUpdaterSettings::ParseRect(const std::u16string& text)
{
    int32_t v[4] = {0, 0, 0, 0};
    size_t pos = 0;
    for (int k = 0; k < 4 && pos <= text.size(); ++k) {
        const size_t comma = text.find(u',', pos);
        v[k] = ParseInt(text.substr(pos, comma == std::u16string::npos ? std::u16string::npos : comma - pos));
        if (comma == std::u16string::npos)
            break;
        pos = comma + 1;
    }
    return UpdaterRect{v[0], v[1], v[2], v[3]};
}

void CUpdaterSettings::LoadSettings(const std::string& path)
{
    m_settingsFile = path;
    ReadSettingsFile(path);
}

void CUpdaterSettings::ReadSettingsFile(const std::string& f)
{
    m_language = u"french";
    // The mode's default: UPDATER/MODE, so that a run started with the caller's one argument
    // can be hidden or silent; the command line still wins.
    m_mode = Read(f, u"UPDATER", u"MODE", u"full");
    m_logoSmall = GetFullPath(Read(f, u"UPDATER", u"LOGOSMALL", u""));
    m_logoLarge = GetFullPath(Read(f, u"UPDATER", u"LOGOLARGE", u""));
    m_icon = GetFullPath(Read(f, u"UPDATER", u"ICON", u""));
    m_customNotify = Flag(Read(f, u"UPDATER", u"CUSTOMNOTIFY", u"false"));
    m_selfUpdate = Read(f, u"UPDATER", u"SELFUPDATE", u"");
    if (!StartsWith(m_selfUpdate, u"http") && !StartsWith(m_selfUpdate, u"www"))
        m_selfUpdate = GetFullPath(m_selfUpdate);
    m_linkColor = ParseColor(Read(f, u"UPDATER", u"LINKCOLORLINK", u"R175,G175,B255"));
    m_linkHoverColor = ParseColor(Read(f, u"UPDATER", u"LINKCOLORHOVER", u"R0,G0,B255"));

    m_updateFileUrl = UpdateServiceBase() + u"updatefile.xml";
    m_timeout = 2000;
    m_appName = u"Mivo";
    m_appLocation.clear();
    m_appVersion = m_callerVersion;

    m_checkConnection = Flag(Read(f, u"CONNECTION", u"CHECKCONNECTION", u"false"));
    m_ftpUser = Read(f, u"CONNECTION", u"FTPUSERNAME", u"");
    m_ftpPassword = RevealPassword(Read(f, u"CONNECTION", u"FTPPASSWORD", u""));
    m_httpUser = Read(f, u"CONNECTION", u"HTTPUSERNAME", u"");
    m_httpPassword = RevealPassword(Read(f, u"CONNECTION", u"HTTPPASSWORD", u""));

    m_proxyUser = Read(f, u"PROXY", u"USERNAME", u"");
    m_proxyPassword = RevealPassword(Read(f, u"PROXY", u"PASSWORD", u""));
    m_proxyType = LowerCaseCopy(Read(f, u"PROXY", u"TYPE", u""));
    m_proxyHttp = Read(f, u"PROXY", u"HTTP", u"");
    m_proxyFtp = Read(f, u"PROXY", u"FTP", u"");
    m_proxyAutoConfig = Read(f, u"PROXY", u"AUTOCONFIGURL", u"");

    m_skin = Read(f, u"NOTIFY", u"SKIN", u"");
    m_titleColor = ParseColor(Read(f, u"NOTIFY", u"TITLECOLOR", u"R255,G255,B255"));
    m_titleRect = ParseRect(Read(f, u"NOTIFY", u"TITLERECT", u"0,0,0,0"));
    m_descriptionRect = ParseRect(Read(f, u"NOTIFY", u"DESCRIPTIONRECT", u"0,0,0,0"));
    m_closeRect = ParseRect(Read(f, u"NOTIFY", u"CLOSERECT", u"0,0,0,0"));
    m_titleFontFace = Read(f, u"NOTIFY", u"TITLEFONTFACE", u"Verdana");
    m_titleFontSize = ParseInt(Read(f, u"NOTIFY", u"TITLEFONTSIZE", u"12"));
    m_titleFontStyle = Read(f, u"NOTIFY", u"TITLEFONTSTYLE", u"");
    m_fadeIn = ParseInt(Read(f, u"NOTIFY", u"SPEEDFADEIN", u"10"));
    m_fadeOut = ParseInt(Read(f, u"NOTIFY", u"SPEEDFADEOUT", u"10"));
    m_showTime = ParseInt(Read(f, u"NOTIFY", u"SHOWTIME", u"30"));
    m_transparency = ParseInt(Read(f, u"NOTIFY", u"TRANSPARENCY", u"200"));
    m_transparentColor = ParseColor(Read(f, u"NOTIFY", u"TRANSPARENTCOLOR", u"R255,G0,B255"));

    m_updateFileUrl = ExpandCredentials(m_updateFileUrl, m_ftpUser, m_ftpPassword, m_httpUser, m_httpPassword);
}

std::u16string CUpdaterSettings::GetSettingsFileFromCommandLine(const std::u16string& commandLine)
{
    CCommandLineParser parser;
    parser.DefineUpdaterOptions();
    parser.Parse(Utf16ToCp1252(commandLine));
    for (int i = 0; i < parser.GetParsedCount(); ++i)
        if (parser.GetParsed(i).name == "-settingsfile")
            return Cp1252ToUtf16(parser.GetParsed(i).value);
    return std::u16string();
}

void CUpdaterSettings::ApplyCommandLine(const std::u16string& commandLine)
{
    CCommandLineParser parser;
    parser.DefineUpdaterOptions();
    parser.Parse(Utf16ToCp1252(commandLine));
    for (int i = 0; i < parser.GetParsedCount(); ++i) {
        const CommandLineOption o = parser.GetParsed(i);
        const std::u16string v = Cp1252ToUtf16(o.value);
        const std::string& n = o.name;
        if (n == "-language") m_language = v;
        else if (n == "-updatefile") m_updateFileUrl = v;
        else if (n == "-timeout") m_timeout = ParseInt(v);
        else if (n == "-appname") m_appName = v;
        else if (n == "-appversion") m_appVersion = v;
        else if (n == "-applocation") m_appLocation = v;
        else if (n == "-approot") m_appRoot = v;
        else if (n == "-mode") m_mode = v;
        else if (n == "-ftpusername") m_ftpUser = v;
        else if (n == "-ftppassword") m_ftpPassword = v;
        else if (n == "-httpusername") m_httpUser = v;
        else if (n == "-httppassword") m_httpPassword = v;
        else if (n == "-checkconnection") m_checkConnection = Flag(v);
        else if (n == "-selfupdatelocation") m_selfUpdate = v;
        else if (n == "-updateselector") m_updateSelector = v;
        else if (n == "-settingsfile") m_settingsFile = o.value;
    }
    m_updateFileUrl = ExpandCredentials(m_updateFileUrl, m_ftpUser, m_ftpPassword, m_httpUser, m_httpPassword);
}

bool CUpdaterSettings::SaveProxySettings(const std::string& file)
{
    const std::string f = file.empty() ? m_settingsFile : file;
    if (f.empty())
        return false;
    bool ok = WritePrivateProfileStringW(u"PROXY", u"TYPE", m_proxyType.c_str(), f.c_str()) != FALSE;
    ok = WritePrivateProfileStringW(u"PROXY", u"HTTP", m_proxyHttp.c_str(), f.c_str()) != FALSE && ok;
    ok = WritePrivateProfileStringW(u"PROXY", u"FTP", m_proxyFtp.c_str(), f.c_str()) != FALSE && ok;
    ok = WritePrivateProfileStringW(u"PROXY", u"AUTOCONFIGURL", m_proxyAutoConfig.c_str(), f.c_str()) != FALSE && ok;
    return ok;
}

bool CUpdaterSettings::SaveProxyCredentials(const std::string& file)
{
    const std::string f = file.empty() ? m_settingsFile : file;
    if (f.empty())
        return false;
    const std::u16string stored = m_proxyPassword.empty() ? std::u16string() : ProtectPassword(m_proxyPassword);
    bool ok = WritePrivateProfileStringW(u"PROXY", u"username", m_proxyUser.c_str(), f.c_str()) != FALSE;
    // A password that cannot be protected is not written at all (never in clear); an older
    // one goes.
    if (stored.empty() && !m_proxyPassword.empty()) {
        WritePrivateProfileStringW(u"PROXY", u"password", nullptr, f.c_str());
        return false;
    }
    ok = WritePrivateProfileStringW(u"PROXY", u"password", stored.c_str(), f.c_str()) != FALSE && ok;
    return ok;
}
