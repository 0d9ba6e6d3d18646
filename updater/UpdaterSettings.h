// The updater's settings: built-in defaults, then settings.ini (sections UPDATER, CONNECTION,
// PROXY, NOTIFY), then the command line. The settings file path (the CSettingsFilePath holder
// of other descriptions) is kept here.
#pragma once

#include <cstdint>
#include <string>

struct UpdaterRect
{
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};

class CUpdaterSettings
{
public:
    static CUpdaterSettings& Instance();
    CUpdaterSettings() = default;

    void LoadSettings(const std::string& path);
    void ReadSettingsFile(const std::string& path);
    // The -settingsfile value, empty without one; throws the parser's exceptions.
    static std::u16string GetSettingsFileFromCommandLine(const std::u16string& commandLine);
    // Throws the parser's exceptions, the settings unchanged.
    void ApplyCommandLine(const std::u16string& commandLine);
    // Writes TYPE, HTTP, FTP, AUTOCONFIGURL under PROXY (the settings file when file is empty).
    // The PROXY section written through the locked replace of the whole file; false when the
    // file could not be written (the old one stays whole).
    bool SaveProxySettings(const std::string& file = std::string());
    // Writes the proxy's user name and password under PROXY ("username", "password"), the
    // password only in its protected form; false when either could not be written (then no
    // password is in the file).
    bool SaveProxyCredentials(const std::string& file = std::string());

    // The application version taken from the caller's "-cvers=" (the default of -appversion).
    void SetCallerVersion(const std::u16string& v) { m_callerVersion = v; }

    const std::string& GetSettingsFile() const { return m_settingsFile; }
    std::u16string GetLanguage() const { return m_language; }
    void SetLanguage(const std::u16string& v) { m_language = v; }
    std::u16string GetMode() const { return m_mode; }
    std::u16string GetLogoLarge() const { return m_logoLarge; }
    std::u16string GetLogoSmall() const { return m_logoSmall; }
    std::u16string GetIcon() const { return m_icon; }
    std::u16string GetSelfUpdateLocation() const { return m_selfUpdate; }
    std::u16string GetUpdateFileUrl() const { return m_updateFileUrl; }
    std::u16string GetUpdateSelector() const { return m_updateSelector; }
    // The key of encrypted update files: 16 single-byte characters.
    std::u16string GetUpdateFileKey() const { return m_updateFileKey; }
    void SetUpdateFileKey(const std::u16string& v) { m_updateFileKey = v; }
    void SetAppVersion(const std::u16string& v) { m_appVersion = v; }
    void SetUpdateFileUrl(const std::u16string& v) { m_updateFileUrl = v; }
    void SetSelfUpdateLocation(const std::u16string& v) { m_selfUpdate = v; }
    void SetUpdateSelector(const std::u16string& v) { m_updateSelector = v; }
    void SetCheckConnection(bool on) { m_checkConnection = on; }
    void SetFtpCredentials(const std::u16string& user, const std::u16string& password) { m_ftpUser = user; m_ftpPassword = password; }
    void SetHttpCredentials(const std::u16string& user, const std::u16string& password) { m_httpUser = user; m_httpPassword = password; }
    std::u16string GetAppName() const { return m_appName; }
    std::u16string GetAppVersion() const { return m_appVersion; }
    std::u16string GetAppLocation() const { return m_appLocation; }
    std::u16string GetAppRoot() const { return m_appRoot; }
    std::u16string GetFtpUserName() const { return m_ftpUser; }
    std::u16string GetFtpPassword() const { return m_ftpPassword; }
    std::u16string GetHttpUserName() const { return m_httpUser; }
    std::u16string GetHttpPassword() const { return m_httpPassword; }
    std::u16string GetProxyUserName() const { return m_proxyUser; }
    std::u16string GetProxyPassword() const { return m_proxyPassword; }
    void SetProxyUserName(const std::u16string& v) { m_proxyUser = v; }
    void SetProxyPassword(const std::u16string& v) { m_proxyPassword = v; }
    std::u16string GetProxyType() const { return m_proxyType; }
    std::u16string GetProxyHttp() const { return m_proxyHttp; }
    std::u16string GetProxyFtp() const { return m_proxyFtp; }
    std::u16string GetProxyAutoConfigUrl() const { return m_proxyAutoConfig; }
    void SetProxyType(const std::u16string& v) { m_proxyType = v; }
    void SetProxyHttp(const std::u16string& v) { m_proxyHttp = v; }
    void SetProxyFtp(const std::u16string& v) { m_proxyFtp = v; }
    void SetProxyAutoConfigUrl(const std::u16string& v) { m_proxyAutoConfig = v; }
    int32_t GetTimeout() const { return m_timeout; }
    bool IsCheckConnection() const { return m_checkConnection; }
    bool IsCustomNotify() const { return m_customNotify; }
    uint32_t GetLinkColor() const { return m_linkColor; }
    uint32_t GetLinkHoverColor() const { return m_linkHoverColor; }
    std::u16string GetSkin() const { return m_skin; }
    uint32_t GetTitleColor() const { return m_titleColor; }
    void GetTitleRect(UpdaterRect& r) const { r = m_titleRect; }
    void GetDescriptionRect(UpdaterRect& r) const { r = m_descriptionRect; }
    void GetCloseRect(UpdaterRect& r) const { r = m_closeRect; }
    std::u16string GetTitleFontFace() const { return m_titleFontFace; }
    int32_t GetTitleFontSize() const { return m_titleFontSize; }
    std::u16string GetTitleFontStyle() const { return m_titleFontStyle; }
    int32_t GetSpeedFadeIn() const { return m_fadeIn; }
    int32_t GetSpeedFadeOut() const { return m_fadeOut; }
    int32_t GetShowTime() const { return m_showTime; }
    int32_t GetTransparency() const { return m_transparency; }
    uint32_t GetTransparentColor() const { return m_transparentColor; }

    // Colour text "R175,G175,B255" as red | green << 8 | blue << 16.
    static uint32_t ParseColor(const std::u16string& text);
    static UpdaterRect ParseRect(const std::u16string& text);
    // The leading decimal number (blanks, a sign, digits), 0 without one.
    static int32_t ParseInt(const std::u16string& text);
    // The base address of the update service (ends with "/").
    static std::u16string UpdateServiceBase();

private:
    std::string m_settingsFile;
    std::u16string m_callerVersion;
    std::u16string m_language, m_mode, m_logoLarge, m_logoSmall, m_icon, m_selfUpdate;
    std::u16string m_updateFileKey = u"quorbel_vintasky";
    std::u16string m_updateFileUrl, m_updateSelector, m_appName, m_appVersion, m_appLocation, m_appRoot;
    std::u16string m_ftpUser, m_ftpPassword, m_httpUser, m_httpPassword, m_proxyUser, m_proxyPassword;
    std::u16string m_proxyType, m_proxyHttp, m_proxyFtp, m_proxyAutoConfig;
    int32_t m_timeout = 0;
    bool m_checkConnection = false, m_customNotify = false;
    uint32_t m_linkColor = 0, m_linkHoverColor = 0, m_titleColor = 0, m_transparentColor = 0;
    std::u16string m_skin, m_titleFontFace, m_titleFontStyle;
    UpdaterRect m_titleRect, m_descriptionRect, m_closeRect;
    int32_t m_titleFontSize = 0, m_fadeIn = 0, m_fadeOut = 0, m_showTime = 0, m_transparency = 0;
};

std::u16string UpperCaseCopy(const std::u16string& text);
std::u16string LowerCaseCopy(const std::u16string& text);
