#include "UpdateFile.h"

#include "FileFunctions.h"
#include "ProgressWeights.h"
#include "Rijndael.h"
#include "UpdateTrust.h"
#include "UpdaterLanguage.h"
#include "UpdaterLog.h"
#include "UpdaterPaths.h"
#include "UpdaterSettings.h"
#include "VersionInfo.h"
#include "XmlDocument.h"
#include "base/CString.h"
#include "base/widetext.h"

#include <climits>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <unistd.h>

namespace {

const char16_t* const kParseError = u"UPDATEFILE PARSE ERROR: ";

void LogLine(const std::u16string& text)
{
    CUpdaterLog::Instance().Write(text);
}

bool ParseError(const char16_t* what)
{
    LogLine(std::u16string(kParseError) + what);
    return false;
}

// The text after the last backslash and after the last slash.
std::u16string FileNamePart(const std::u16string& path)
{
    const size_t at = path.find_last_of(u"\\/");
    return at == std::u16string::npos ? path : path.substr(at + 1);
}

std::string FileNamePart(const std::string& path)
{
    const size_t at = path.find_last_of("\\/");
    return at == std::string::npos ? path : path.substr(at + 1);
}

// A child of the current element looked up from the first child: its raw content.
bool FindChild(CXmlDocument& doc, const char16_t* name, std::u16string& content)
{
    doc.ResetMainPos();
    if (!doc.FindElem(name))
        return false;
    content = doc.GetElemContent();
    return true;
}

std::u16string ChildOr(CXmlDocument& doc, const char16_t* name, const std::u16string& fallback = std::u16string())
{
    std::u16string content;
    return FindChild(doc, name, content) ? content : fallback;
}

bool IsTrue(const std::u16string& text)
{
    return LowerCaseCopy(text) == u"true";
}

bool IsNotFalse(const std::u16string& text)
{
    return LowerCaseCopy(text) != u"false";
}

// A leading decimal number: blanks, a sign, digits; 0 without digits; clamped to 32 bits.
int32_t LeadingInt(const std::u16string& text)
{
    size_t i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        negative = text[i++] == u'-';
    long long value = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i)
        if (value <= INT_MAX)
            value = value * 10 + (text[i] - u'0');
    if (negative)
        value = -value;
    return static_cast<int32_t>(value > INT_MAX ? INT_MAX : value < INT_MIN ? INT_MIN : value);
}

// The host of a URL ("scheme://[user[:password]@]host[:port]/..."), lower case; empty for
// a text that is no URL.
std::u16string HostOf(const std::u16string& url)
{
    const size_t scheme = url.find(u"://");
    if (scheme == std::u16string::npos)
        return std::u16string();
    const size_t start = scheme + 3;
    size_t end = url.find_first_of(u"/?#", start);
    if (end == std::u16string::npos)
        end = url.size();
    std::u16string authority = url.substr(start, end - start);
    const size_t at = authority.rfind(u'@');
    if (at != std::u16string::npos)
        authority = authority.substr(at + 1);
    const size_t colon = authority.rfind(u':');
    if (colon != std::u16string::npos && authority.find(u']') == std::u16string::npos)
        authority = authority.substr(0, colon);
    return LowerCaseCopy(authority);
}

const char16_t* const kCredentialVariables[] = {u"%ftpusername%", u"%ftppassword%", u"%httpusername%",
                                                u"%httppassword%"};

bool HasCredentialVariable(const std::u16string& text)
{
    const std::u16string lower = LowerCaseCopy(text);
    for (const char16_t* v : kCredentialVariables)
        if (lower.find(v) != std::u16string::npos)
            return true;
    return false;
}

std::u16string DropCredentialVariables(std::u16string text)
{
    for (const char16_t* v : kCredentialVariables) {
        const std::u16string name(v);
        for (size_t at; (at = LowerCaseCopy(text).find(name)) != std::u16string::npos;)
            text.erase(at, name.size());
    }
    return text;
}

}  // namespace

// ---------------------------------------------------------------- records

bool CFileData::AddAction(std::unique_ptr<CFileAction> action)
{
    if (GetActionCount() >= kMaxActions)
        return false;
    m_actions.push_back(std::move(action));
    return true;
}

int CEventData::AddAction(const CEventAction& action)
{
    if (GetActionCount() >= kMaxActions)
        return -1;
    m_actions.push_back(action);
    return GetActionCount() - 1;
}

// ---------------------------------------------------------------- events

CEventList& CEventList::Instance()
{
    static CEventList list;
    return list;
}

const char16_t* CEventList::EventName(int index)
{
    static const char16_t* const names[kEventCount] = {
        u"ONNEWVERSION", u"ONNONEWVERSION", u"BEFOREHTMLMESSAGE", u"AFTERHTMLMESSAGE", u"BEFORELICENSE",
        u"AFTERLICENSE", u"", u"", u"BEFORESELECTUPDATE", u"AFTERSELECTUPDATE", u"BEFOREDOWNLOAD",
        u"AFTERDOWNLOAD", u"BEFOREINSTALL", u"AFTERINSTALL", u"BEFOREROLLBACK", u"AFTERROLLBACK", u"ONCLOSE"};
    return index >= 0 && index < kEventCount ? names[index] : u"";
}

void CEventList::Clear()
{
    for (CEventData& e : m_events)
        e.Clear();
}

void CEventList::ReadEvents(CXmlDocument& doc)
{
    doc.IntoElem();
    for (int i = 0; i < kEventCount; ++i) {
        const std::u16string name = EventName(i);
        if (name.empty())
            continue;
        doc.ResetMainPos();
        if (doc.FindElem(name))
            ReadEventActions(doc, m_events[i]);
        doc.ResetMainPos();
    }
    doc.OutOfElem();
}

void CEventList::ReadEventActions(CXmlDocument& doc, CEventData& event)
{
    const CUpdaterPaths& paths = CUpdaterPaths::Instance();
    doc.IntoElem();
    while (doc.FindElem(u"ACTION")) {
        const std::u16string type = doc.GetAttrib(u"type");
        CEventAction action;
        action.type = type;
        bool known = true;
        doc.IntoElem();
        if (type == u"run") {
            std::u16string location;
            if (FindChild(doc, u"LOCATION", location)) {
                action.location = paths.ExpandVariables(location);
                if (doc.FindElem(u"PARAMETERS"))  // only after LOCATION
                    action.parameters = paths.ExpandVariables(doc.GetElemContent());
            }
        } else if (type == u"setmode") {
            action.mode = ChildOr(doc, u"MODE");
        } else if (type == u"closeapplication") {
            action.title = ChildOr(doc, u"TITLE");
            action.fileName = ChildOr(doc, u"FILENAME");
            std::u16string ask;
            action.askUser = !FindChild(doc, u"ASKUSER", ask) || IsNotFalse(ask);
        } else if (type == u"shownotifier") {
            action.title = ChildOr(doc, u"TITLE");
            action.description = ChildOr(doc, u"DESCRIPTION");
        } else if (type != u"close" && type != u"skipnexttask" && type != u"startnexttask") {
            known = false;
        }
        doc.OutOfElem();
        if (known)
            event.AddAction(action);
    }
    doc.OutOfElem();
}

// ---------------------------------------------------------------- self-update

CSelfUpdateInfo& CSelfUpdateInfo::Instance()
{
    static CSelfUpdateInfo info;
    return info;
}

CSelfUpdateInfo::CSelfUpdateInfo() : version(RunningVersion()) {}

std::u16string CSelfUpdateInfo::RunningVersion()
{
    char self[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0)
        return std::u16string();
    CVersionInfo info;
    info.Load(std::string(self, static_cast<size_t>(n)));
    return Utf8ToUtf16(info.GetFileVersion());
}

bool CSelfUpdateInfo::Read(const std::string& path)
{
    std::string bytes;
    if (!ReadSignedFile(path, bytes))
        return false;
    CXmlDocument doc;
    doc.SetDoc(CUpdateFile::ReadTextFile(bytes));
    if (!doc.FindElem(u"SELFUPDATE"))
        return true;
    doc.IntoElem();
    if (doc.FindElem(u"VERSION")) {
        version = doc.GetElemContent();
        if (doc.FindElem(u"LOCATION"))  // only after VERSION
            location = doc.GetElemContent();
        std::u16string digest;
        if (FindChild(doc, u"SHA256", digest))
            sha256 = digest;
    }
    doc.OutOfElem();
    return true;
}

// ---------------------------------------------------------------- the description

CUpdateFile& CUpdateFile::Instance()
{
    static CUpdateFile file;
    return file;
}

void CUpdateFile::Clear()
{
    m_sections.clear();
    m_files.clear();
    m_ini.clear();
    m_registry.clear();
    m_features.clear();
    m_popup.clear();
    m_shortcuts.clear();
    m_constants.clear();
    m_version.clear();
    m_license.clear();
    m_htmlUrl.clear();
    m_htmlTime = 0;
    m_closeMode = 1;
    m_checkSeparately = m_rollback = m_forceUpdate = false;
    m_showErrors = m_selfUpdate = m_resume = m_askShortcuts = m_proceed = m_createShortcuts = true;
    m_lastError = UPDATE_ERROR_NONE;
    m_lastErrorFile.clear();
}

std::u16string CUpdateFile::ReplaceConstants(const std::u16string& text) const
{
    std::u16string result = text;
    for (const auto& [name, value] : m_constants) {
        for (size_t at = 0; (at = result.find(name, at)) != std::u16string::npos; at += value.size())
            result.replace(at, name.size(), value);
    }
    return CUpdaterPaths::Instance().ExpandVariables(result);
}

void CUpdateFile::Refuse(const std::u16string& name)
{
    m_lastError = UPDATE_ERROR_FILECORRUPT;
    m_lastErrorFile = name;
}

std::u16string CUpdateFile::ReadTextFile(const std::string& bytes)
{
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF && static_cast<unsigned char>(bytes[1]) == 0xFE) {
        std::u16string text = Utf16LeBytesToText(std::string_view(bytes).substr(2));
        const size_t zero = text.find(u'\0');
        return zero == std::u16string::npos ? text : text.substr(0, zero);
    }
    const size_t zero = bytes.find('\0');
    const std::string_view head = std::string_view(bytes).substr(0, zero == std::string::npos ? bytes.size() : zero);
    bool utf8 = false;
    std::u16string text = Utf8ToUtf16(head, &utf8);
    return utf8 ? text : Cp1252ToUtf16(head);
}

std::u16string DecodeHexText(const std::u16string& text)
{
    std::u16string result;
    result.reserve(text.size() / 4 + 1);
    for (size_t at = 0; at < text.size(); at += 4) {
        unsigned code = 0;
        for (size_t i = at; i < at + 4 && i < text.size(); ++i) {
            const char16_t c = text[i];
            const unsigned digit = c >= u'0' && c <= u'9' ? unsigned(c - u'0') : c >= u'A' && c <= u'F' ? unsigned(c - u'A' + 10) : 0;
            code = code * 16 + digit;
        }
        result.push_back(static_cast<char16_t>(code));
    }
    return result;
}

void CUpdateFile::DecodeDocument(const std::string& bytes, CXmlDocument& doc)
{
    Hook("LoadDocument");
    if (bytes.size() >= 3 && bytes.compare(0, 3, "enc") == 0) {
        const std::string cipher = bytes.substr(3);
        std::string plain(cipher.size(), '\0');
        try {
            std::string key = Utf16ToCp1252(CUpdaterSettings::Instance().GetUpdateFileKey());
            key.resize(16, '\0');
            const char chain[16] = {};
            CRijndael aes;
            aes.MakeKey(key.data(), chain, 16, 16);
            aes.Decrypt(cipher.data(), plain.data(), cipher.size(), CRijndael::ECB);
        } catch (const std::exception& e) {
            LogLine(u"UPDATEFILE DECRYPTION ERROR: " + Utf8ToUtf16(e.what()));
            doc.SetDoc(std::u16string());
            return;
        }
        const size_t zero = plain.find('\0');
        if (zero != std::string::npos)
            plain.resize(zero);
        const std::u16string hex = Cp1252ToUtf16(plain);
        if (hex.size() % 4 != 0) {
            // An incomplete last group: the text was cut, not a document.
            LogLine(u"UPDATEFILE DECRYPTION ERROR: incomplete character group");
            doc.SetDoc(std::u16string());
            return;
        }
        doc.SetDoc(DecodeHexText(hex));
        return;
    }
    doc.SetDoc(ReadTextFile(bytes));
}

bool CUpdateFile::LoadDocument(const std::string& path, CXmlDocument& doc)
{
    std::string bytes;
    if (!ReadSignedFile(path, bytes)) {
        Refuse(Utf8ToUtf16(FileNamePart(path)));
        doc.SetDoc(std::u16string());
        return false;
    }
    DecodeDocument(bytes, doc);
    return true;
}

bool CUpdateFile::Parse(const std::string& path)
{
    const std::u16string name = Utf8ToUtf16(FileNamePart(path));
    m_lastError = UPDATE_ERROR_NONE;
    m_lastErrorFile.clear();
    CXmlDocument doc;
    LogLine(u"Start parsing " + name);
    bool ok = LoadDocument(path, doc) && ParseDocument(doc);
    LogLine(name + (ok ? u" succesfully parsed" : u" NOT succesfully parsed"));
    if (!ok && m_lastError == UPDATE_ERROR_NONE)
        Refuse(name);
    return ok;
}

std::u16string CUpdateFile::GetSequenceLocation(const std::string& path)
{
    m_lastError = UPDATE_ERROR_NONE;
    m_lastErrorFile.clear();
    CXmlDocument doc;
    if (!LoadDocument(path, doc))
        return std::u16string();
    if (!doc.FindElem(u"UPDATEINFO"))
        return std::u16string();
    doc.IntoElem();
    if (!doc.FindElem(u"SEQUENCE"))
        return std::u16string();
    doc.IntoElem();
    if (!doc.FindElem(u"MINIMUMVERSION"))
        return std::u16string();
    const std::u16string minimum = doc.GetElemContent();
    doc.ResetMainPos();
    if (!doc.FindElem(u"LOCATION"))
        return std::u16string();
    const std::u16string location = doc.GetElemContent();
    const std::u16string current = CUpdaterSettings::Instance().GetAppVersion();
    return CFileFunctions::CompareVersions(minimum, current) == 1 ? location : std::u16string();
}

bool CUpdateFile::ParseDocument(CXmlDocument& doc)
{
    Hook("ParseDocument");
    doc.ResetMainPos();
    if (!doc.FindElem(u"UPDATEINFO"))
        return ParseError(u"updateinfo node not found");
    doc.IntoElem();
    struct Step
    {
        const char16_t* name;
        bool (CUpdateFile::*reader)(CXmlDocument&);
    };
    auto find = [&doc](const char16_t* name) {
        doc.ResetMainPos();
        return doc.FindElem(name);
    };
    if (find(u"CONSTANTS") && !ReadConstants(doc))
        return false;
    if (find(u"HTMLMESSAGE") && !ReadHtmlMessage(doc))
        return false;
    if (!find(u"GENERAL"))
        return ParseError(u"general information node not found");
    if (!ReadGeneral(doc))
        return false;
    const Step steps[] = {{u"FEATURES", &CUpdateFile::ReadFeatures}, {u"FILES", &CUpdateFile::ReadFiles},
                          {u"INI", &CUpdateFile::ReadIni}, {u"REGISTRY", &CUpdateFile::ReadRegistry}};
    for (const Step& s : steps)
        if (find(s.name) && !(this->*s.reader)(doc))
            return false;
    if (find(u"EVENTS"))
        CEventList::Instance().ReadEvents(doc);
    if (find(u"POPUPMENU") && !ReadPopupMenu(doc))
        return false;
    if (find(u"SHORTCUTS")) {
        if (LowerCaseCopy(doc.GetAttrib(u"askuser")) == u"false")
            m_askShortcuts = false;
        if (!ReadShortcuts(doc))
            return false;
    }
    if (find(u"SECTIONS") && !ReadSections(doc, std::u16string()))
        return false;
    return true;
}

// ---------------------------------------------------------------- element readers

bool CUpdateFile::ReadConstants(CXmlDocument& doc)
{
    doc.IntoElem();
    while (doc.FindElem(u"CONSTANT")) {
        std::u16string name = doc.GetAttrib(u"name");
        const std::u16string value = ReplaceConstants(doc.GetAttrib(u"value"));
        if (name.empty() || value.empty() || GetConstantCount() >= kMaxConstants)
            continue;
        if (name[0] != u'%')
            name.insert(name.begin(), u'%');
        const size_t percent = name.size() > 2 ? name.find(u'%', 2) : std::u16string::npos;
        if (percent == std::u16string::npos || percent != name.size() - 1)
            name.push_back(u'%');
        m_constants.emplace_back(name, value);
    }
    doc.OutOfElem();
    return true;
}

bool CUpdateFile::ReadHtmlMessage(CXmlDocument& doc)
{
    doc.IntoElem();
    m_htmlUrl = ReplaceConstants(ChildOr(doc, u"URL"));
    std::u16string time;
    m_htmlTime = FindChild(doc, u"TIME", time) ? LeadingInt(ReplaceConstants(time)) : 0;
    doc.OutOfElem();
    return true;
}

bool CUpdateFile::ReadGeneral(CXmlDocument& doc)
{
    doc.IntoElem();
    std::u16string version;
    if (!FindChild(doc, u"VERSION", version)) {
        doc.OutOfElem();
        return ParseError(u"general information -> version not found");
    }
    version = ReplaceConstants(version);
    if (version.size() >= 6) {
        const size_t n = version.size();
        version = version.substr(0, n - 6) + version.substr(n - 2, 2) + version.substr(n - 4, 2) + version.substr(n - 6, 2);
    }
    m_version = version;
    std::u16string license = ReplaceConstants(ChildOr(doc, u"LICENSE"));
    m_license.clear();
    for (char16_t c : license) {
        if (c == u'\n')
            m_license.push_back(u'\r');
        m_license.push_back(c);
    }
    const std::u16string close = LowerCaseCopy(ReplaceConstants(ChildOr(doc, u"CLOSEAPPLICATION", u"false")));
    m_closeMode = close == u"true" ? 0 : close == u"restart" ? 2 : close == u"restartsystem" ? 3
                : close == u"restartsystemapp" ? 4 : close == u"user" ? 5 : 1;
    m_checkSeparately = IsTrue(ReplaceConstants(ChildOr(doc, u"CHECKSEPARATELY", u"false")));
    m_rollback = IsTrue(ReplaceConstants(ChildOr(doc, u"ENABLEROLLBACK", u"false")));
    m_forceUpdate = IsTrue(ReplaceConstants(ChildOr(doc, u"FORCEUPDATE", u"false")));
    m_showErrors = IsNotFalse(ReplaceConstants(ChildOr(doc, u"SHOWERRORS", u"true")));
    m_selfUpdate = IsNotFalse(ReplaceConstants(ChildOr(doc, u"SELFUPDATE", u"true")));
    m_resume = IsNotFalse(ReplaceConstants(ChildOr(doc, u"RESUMEDOWNLOADS", u"true")));
    doc.OutOfElem();
    return true;
}

bool CUpdateFile::ReadFeatures(CXmlDocument& doc)
{
    doc.IntoElem();
    while (GetFeatureCount() < kMaxFeatures && doc.FindElem(u"FEATURE")) {
        doc.IntoElem();
        std::u16string text;
        if (FindChild(doc, u"TEXT", text))
            m_features.push_back({ReplaceConstants(text), ReplaceConstants(ChildOr(doc, u"LINK"))});
        doc.OutOfElem();
    }
    doc.OutOfElem();
    return true;
}

bool CUpdateFile::ReadSections(CXmlDocument& doc, const std::u16string& parent)
{
    doc.IntoElem();
    while (doc.FindElem(u"SECTION")) {
        if (GetSectionCount() >= kMaxSections)
            break;  // the table is full: the rest is not read
        auto section = std::make_unique<CSectionData>();
        section->name = ReplaceConstants(doc.GetAttrib(u"name"));
        section->title = ReplaceConstants(doc.GetAttrib(u"title"));
        section->version = ReplaceConstants(doc.GetAttrib(u"version"));
        section->description = ReplaceConstants(doc.GetAttrib(u"description"));
        section->url = ReplaceConstants(doc.GetAttrib(u"url"));
        section->checked = IsNotFalse(ReplaceConstants(doc.GetAttrib(u"check")));
        section->enabled = IsNotFalse(ReplaceConstants(doc.GetAttrib(u"enabled")));
        section->selected = section->checked;
        section->parent = parent;
        const std::u16string name = section->name;
        m_sections.push_back(std::move(section));
        if (!ReadSections(doc, name)) {
            doc.OutOfElem();
            return false;
        }
    }
    doc.OutOfElem();
    return true;
}

bool CUpdateFile::ReadFiles(CXmlDocument& doc)
{
    using Reader = bool (CUpdateFile::*)(CXmlDocument&, CFileData&);
    static const std::pair<const char16_t*, Reader> readers[] = {
        {u"download", &CUpdateFile::ReadDownloadAction}, {u"copy", &CUpdateFile::ReadCopyAction},
        {u"delete", &CUpdateFile::ReadDeleteAction},     {u"run", &CUpdateFile::ReadRunAction},
        {u"unzip", &CUpdateFile::ReadUnzipAction},       {u"setfileattr", &CUpdateFile::ReadSetFileAttrAction},
        {u"register", &CUpdateFile::ReadRegisterAction}};
    doc.IntoElem();
    while (doc.FindElem(u"FILE")) {
        auto file = std::make_unique<CFileData>();
        file->name = ReplaceConstants(doc.GetAttrib(u"name"));
        file->location = ReplaceConstants(doc.GetAttrib(u"location"));
        file->version = ReplaceConstants(doc.GetAttrib(u"version"));
        file->date = ReplaceConstants(doc.GetAttrib(u"date"));
        file->hash = ReplaceConstants(doc.GetAttrib(u"hash"));
        file->check = ReplaceConstants(doc.GetAttrib(u"check"));
        file->section = ReplaceConstants(doc.GetAttrib(u"section"));
        doc.IntoElem();
        while (doc.FindElem(u"ACTION")) {
            const std::u16string type = LowerCaseCopy(ReplaceConstants(doc.GetAttrib(u"type")));
            for (const auto& [name, reader] : readers) {
                if (type != name)
                    continue;
                if (!(this->*reader)(doc, *file)) {
                    doc.OutOfElem();
                    doc.OutOfElem();
                    return false;
                }
                break;
            }
        }
        doc.OutOfElem();
        if (GetFileCount() < kMaxFiles)
            m_files.push_back(std::move(file));
    }
    doc.OutOfElem();
    return true;
}

CDownloadSource CUpdateFile::MakeDownloadSource(const std::u16string& expanded) const
{
    CDownloadSource source;
    if (!HasCredentialVariable(expanded)) {
        source.address = expanded;
        return source;
    }
    const CUpdaterSettings& settings = CUpdaterSettings::Instance();
    const std::u16string host = HostOf(expanded);
    const bool updateHost = !host.empty() && host == HostOf(settings.GetUpdateFileUrl());
    // The user part of the address ("scheme://user:password@host"), taken out of the text.
    std::u16string address = expanded;
    const size_t scheme = address.find(u"://");
    if (scheme != std::u16string::npos) {
        const size_t start = scheme + 3;
        size_t end = address.find_first_of(u"/?#", start);
        if (end == std::u16string::npos)
            end = address.size();
        const size_t at = address.rfind(u'@', end);
        if (at != std::u16string::npos && at >= start) {
            const std::u16string userInfo = address.substr(start, at - start);
            const size_t colon = userInfo.find(u':');
            const std::u16string user = userInfo.substr(0, colon);
            const std::u16string password = colon == std::u16string::npos ? std::u16string() : userInfo.substr(colon + 1);
            if (updateHost && HasCredentialVariable(userInfo)) {
                const CFileFunctions& f = CFileFunctions::Instance();
                source.userName = f.ExpandCredentials(user);
                source.password = f.ExpandCredentials(password);
            }
            if (HasCredentialVariable(userInfo))
                address.erase(start, at + 1 - start);
        }
    }
    source.address = DropCredentialVariables(address);
    return source;
}

std::u16string CUpdateFile::DownloadDestination(const std::u16string& given, bool hasDestination,
                                                const std::vector<CDownloadSource>& sources) const
{
    const std::u16string temp = CUpdaterPaths::Instance().GetUpdaterTempFolder();
    const std::u16string fileName = sources.empty() ? std::u16string() : FileNamePart(sources[0].address);
    if (!hasDestination || sources.empty())
        return temp + fileName;
    std::u16string destination = given;
    for (char16_t& c : destination)
        if (c == u'\\')
            c = u'/';
    if (destination.empty())
        destination = temp + fileName;
    if (GetDriveRoot(destination).empty())
        destination = ReplaceConstants(u"%updatertemp%" + destination);
    const size_t slash = destination.rfind(u'/');
    const size_t dot = destination.rfind(u'.');
    if (dot == std::u16string::npos || (slash != std::u16string::npos && slash > dot)) {
        if (destination.empty() || destination.back() != u'/')
            destination.push_back(u'/');
        destination += fileName;
    }
    return destination;
}

bool CUpdateFile::ReadDownloadAction(CXmlDocument& doc, CFileData& file)
{
    auto action = std::make_unique<CFileActionDownload>();
    doc.IntoElem();
    doc.ResetMainPos();
    while (doc.FindElem(u"LOCATION"))
        if (action->GetLocationCount() < CFileActionDownload::kMaxLocations)
            action->sources.push_back(MakeDownloadSource(ReplaceConstants(doc.GetElemContent())));
    std::u16string destination, digest;
    const bool hasDestination = FindChild(doc, u"DESTINATION", destination);
    action->destination = DownloadDestination(ReplaceConstants(destination), hasDestination, action->sources);
    if (FindChild(doc, u"SHA256", digest))
        action->sha256 = ReplaceConstants(digest);
    action->flag = true;
    doc.OutOfElem();
    file.AddAction(std::move(action));
    return true;
}

bool CUpdateFile::ReadCopyAction(CXmlDocument& doc, CFileData& file)
{
    auto action = std::make_unique<CFileActionCopy>();
    doc.IntoElem();
    std::u16string text;
    if (!FindChild(doc, u"OLDLOCATION", text)) {
        doc.OutOfElem();
        return ParseError(u"file copy old location not found");
    }
    action->oldLocation = ReplaceConstants(text);
    if (!FindChild(doc, u"NEWLOCATION", text)) {
        doc.OutOfElem();
        return ParseError(u"file copy new location not found");
    }
    action->newLocation = ReplaceConstants(text);
    action->overwrite = IsTrue(ReplaceConstants(ChildOr(doc, u"OVERWRITE", u"false")));
    doc.OutOfElem();
    file.AddAction(std::move(action));
    return true;
}

bool CUpdateFile::ReadDeleteAction(CXmlDocument& doc, CFileData& file)
{
    auto action = std::make_unique<CFileActionDelete>();
    doc.IntoElem();
    std::u16string text;
    if (!FindChild(doc, u"LOCATION", text)) {
        doc.OutOfElem();
        return ParseError(u"file delete location not found");
    }
    action->location = ReplaceConstants(text);
    action->askUser = IsTrue(ReplaceConstants(ChildOr(doc, u"ASKUSER", u"false")));
    doc.OutOfElem();
    file.AddAction(std::move(action));
    return true;
}

bool CUpdateFile::ReadRunAction(CXmlDocument& doc, CFileData& file)
{
    auto action = std::make_unique<CFileActionRun>();
    doc.IntoElem();
    std::u16string text;
    if (!FindChild(doc, u"LOCATION", text)) {
        doc.OutOfElem();
        return ParseError(u"file run (execute) location not found");
    }
    action->location = ReplaceConstants(text);
    action->parameters = ReplaceConstants(ChildOr(doc, u"PARAMETERS"));
    action->wait = IsNotFalse(ReplaceConstants(ChildOr(doc, u"WAIT", u"false")));
    doc.OutOfElem();
    file.AddAction(std::move(action));
    return true;
}

bool CUpdateFile::ReadUnzipAction(CXmlDocument& doc, CFileData& file)
{
    auto action = std::make_unique<CFileActionUnzip>();
    doc.IntoElem();
    std::u16string text;
    if (!FindChild(doc, u"LOCATION", text)) {
        doc.OutOfElem();
        return ParseError(u"file unzip location not found");
    }
    action->location = ReplaceConstants(text);
    if (!FindChild(doc, u"DESTINATION", text)) {
        doc.OutOfElem();
        return ParseError(u"file unzip destination not found");
    }
    action->destination = ReplaceConstants(text);
    doc.OutOfElem();
    file.AddAction(std::move(action));
    return true;
}

bool CUpdateFile::ReadSetFileAttrAction(CXmlDocument& doc, CFileData& file)
{
    auto action = std::make_unique<CFileActionSetFileAttr>();
    doc.IntoElem();
    std::u16string text;
    if (!FindChild(doc, u"LOCATION", text)) {
        doc.OutOfElem();
        return ParseError(u"file set attributes location not found");
    }
    action->location = ReplaceConstants(text);
    if (FindChild(doc, u"ATTRIBUTES", text)) {
        const std::u16string lower = LowerCaseCopy(ReplaceConstants(text));
        static const std::pair<const char16_t*, uint32_t> words[] = {
            {u"readonly", 0x1}, {u"hidden", 0x2}, {u"system", 0x4}, {u"archive", 0x20}, {u"compressed", 0x800}};
        action->attributes = 0;
        for (const auto& [word, bit] : words)
            if (lower.find(word) != std::u16string::npos)
                action->attributes |= bit;
    }
    doc.OutOfElem();
    file.AddAction(std::move(action));
    return true;
}

bool CUpdateFile::ReadRegisterAction(CXmlDocument& doc, CFileData& file)
{
    auto action = std::make_unique<CFileActionRegister>();
    doc.IntoElem();
    std::u16string text;
    if (!FindChild(doc, u"LOCATION", text)) {
        doc.OutOfElem();
        return ParseError(u"file register location not found");
    }
    action->location = ReplaceConstants(text);
    if (doc.FindElem(u"ASKUSER"))  // only after LOCATION
        action->askUser = IsNotFalse(ReplaceConstants(doc.GetElemContent()));
    doc.OutOfElem();
    file.AddAction(std::move(action));
    return true;
}

bool CUpdateFile::ReadIni(CXmlDocument& doc)
{
    doc.IntoElem();
    while (doc.FindElem(u"ITEM")) {
        auto item = std::make_unique<CIniData>();
        doc.IntoElem();
        const std::pair<const char16_t*, std::u16string*> fields[] = {
            {u"LOCATION", &item->location}, {u"GROUP", &item->group}, {u"KEY", &item->key}, {u"VALUE", &item->value}};
        static const char16_t* const errors[] = {u"ini location not found", u"ini group not found",
                                                 u"ini key not found", u"ini value not found"};
        for (size_t i = 0; i < 4; ++i) {
            std::u16string text;
            if (!FindChild(doc, fields[i].first, text)) {
                doc.OutOfElem();
                doc.OutOfElem();
                return ParseError(errors[i]);
            }
            *fields[i].second = ReplaceConstants(text);
        }
        doc.OutOfElem();
        if (GetIniCount() < kMaxIni)
            m_ini.push_back(std::move(item));
    }
    doc.OutOfElem();
    return true;
}

bool CUpdateFile::ReadRegistry(CXmlDocument& doc)
{
    doc.IntoElem();
    while (doc.FindElem(u"ITEM")) {
        auto item = std::make_unique<CRegistryData>();
        const std::u16string type = LowerCaseCopy(doc.GetAttrib(u"type"));
        item->type = type == u"binary" || type == u"dword" ? type : u"string";
        doc.IntoElem();
        std::u16string text;
        if (!FindChild(doc, u"KEY", text)) {
            doc.OutOfElem();
            doc.OutOfElem();
            return ParseError(u"registry key not found");
        }
        item->key = ReplaceConstants(text);
        if (!FindChild(doc, u"VALUE", text)) {
            doc.OutOfElem();
            doc.OutOfElem();
            return ParseError(u"registry value not found");
        }
        item->value = ReplaceConstants(text);
        doc.OutOfElem();
        if (GetRegistryCount() < kMaxRegistry)
            m_registry.push_back(std::move(item));
    }
    doc.OutOfElem();
    return true;
}

bool CUpdateFile::ReadPopupMenu(CXmlDocument& doc)
{
    CUpdaterLanguage& language = CUpdaterLanguage::Instance();
    doc.IntoElem();
    std::vector<CPopupMenuItem> items;
    while (doc.FindElem(u"ITEM")) {
        CPopupMenuItem item;
        doc.IntoElem();
        std::u16string text;
        if (!FindChild(doc, u"TEXT", text)) {
            doc.OutOfElem();
            doc.OutOfElem();
            // The items read before stay; no bitmap record is made.
            for (CPopupMenuItem& i : items)
                if (GetPopupMenuItemCount() < kMaxPopupItems)
                    m_popup.push_back(i);
            return ParseError(u"popup text not found");
        }
        item.text = ReplaceConstants(text);
        item.location = ReplaceConstants(ChildOr(doc, u"LOCATION"));
        item.parameters = ReplaceConstants(ChildOr(doc, u"PARAMETERS"));
        item.bitmapSource = MakeDownloadSource(ReplaceConstants(ChildOr(doc, u"BITMAP")));
        item.bitmap = item.bitmapSource.address;
        doc.OutOfElem();
        items.push_back(item);
    }
    doc.OutOfElem();
    for (CPopupMenuItem& i : items)
        if (GetPopupMenuItemCount() < kMaxPopupItems)
            m_popup.push_back(i);
    auto file = std::make_unique<CFileData>();
    file->name = language.GetString(10154);
    file->check = u"hash";
    const std::u16string temp = CUpdaterPaths::Instance().GetUpdaterTempFolder();
    for (const CPopupMenuItem& i : m_popup) {
        if (i.bitmap.empty())
            continue;
        auto action = std::make_unique<CFileActionDownload>();
        action->sources.push_back(i.bitmapSource);
        action->destination = temp + FileNamePart(i.bitmap);
        file->AddAction(std::move(action));
    }
    if (GetFileCount() < kMaxFiles)
        m_files.push_back(std::move(file));
    return true;
}

bool CUpdateFile::ReadShortcuts(CXmlDocument& doc)
{
    doc.IntoElem();
    while (doc.FindElem(u"SHORTCUT")) {
        auto s = std::make_unique<CShortcutData>();
        doc.IntoElem();
        std::u16string text;
        if (!FindChild(doc, u"TARGETFILE", text)) {
            doc.OutOfElem();
            doc.OutOfElem();
            return ParseError(u"shortcut targetfile not found");
        }
        s->targetFile = ReplaceConstants(text);
        s->workingDirectory = ReplaceConstants(ChildOr(doc, u"WORKINGDIRECTORY"));
        s->parameters = ReplaceConstants(ChildOr(doc, u"PARAMETERS"));
        s->description = ReplaceConstants(ChildOr(doc, u"DESCRIPTION"));
        s->iconFile = FindChild(doc, u"ICONFILE", text) ? ReplaceConstants(text) : s->targetFile;
        if (!FindChild(doc, u"LINKFILE", text)) {
            doc.OutOfElem();
            doc.OutOfElem();
            return ParseError(u"shortcut linkfile not found");
        }
        s->linkFile = ReplaceConstants(text);
        s->iconIndex = FindChild(doc, u"ICONINDEX", text) ? LeadingInt(ReplaceConstants(text)) : 0;
        const std::u16string show = UpperCaseCopy(ReplaceConstants(ChildOr(doc, u"SHOWMODE")));
        s->showMode = show == u"SW_SHOWMAXIMIZED" ? 3 : show == u"SW_SHOWMINNOACTIVE" ? 7 : 1;
        doc.OutOfElem();
        if (GetShortcutCount() < kMaxShortcuts)
            m_shortcuts.push_back(std::move(s));
    }
    doc.OutOfElem();
    return true;
}

// ---------------------------------------------------------------- self-update preparation

void CUpdateFile::PrepareSelfUpdate(const std::string& path)
{
    if (!m_selfUpdate)
        return;
    CSelfUpdateInfo& info = CSelfUpdateInfo::Instance();
    if (!info.Read(path)) {
        Refuse(Utf8ToUtf16(FileNamePart(path)));
        return;
    }
    const std::u16string running = CSelfUpdateInfo::RunningVersion();
    // Only a newer updater replaces the running one.
    if (info.version == running || CFileFunctions::CompareVersions(running, info.version) != 2)
        return;
    const CUpdaterPaths& paths = CUpdaterPaths::Instance();
    const std::u16string target = paths.GetUpdaterTempFolder() + FileNamePart(info.location);
    auto file = std::make_unique<CFileData>();
    file->name = u"Updater";
    auto download = std::make_unique<CFileActionDownload>();
    download->sources.push_back(MakeDownloadSource(info.location));
    download->destination = target;
    download->sha256 = info.sha256;
    file->AddAction(std::move(download));
    // The new program, its digest checked, replaces the running one at once: the copy writes
    // it beside the program and renames it over it (a running program may be replaced here),
    // so no hand-over program is needed.
    auto copy = std::make_unique<CFileActionCopy>();
    copy->oldLocation = target;
    copy->newLocation = paths.GetProgramFile();
    copy->overwrite = true;
    file->AddAction(std::move(copy));
    m_files.push_back(std::move(file));
}

// ---------------------------------------------------------------- install weights

int CountZipEntries(const std::u16string& path)
{
    std::ifstream in(Utf16ToUtf8(path), std::ios::binary | std::ios::ate);
    if (!in)
        return 0;
    const std::streamoff size = in.tellg();
    const std::streamoff tail = size < 65557 ? size : 65557;
    std::string bytes(static_cast<size_t>(tail), '\0');
    in.seekg(size - tail);
    in.read(bytes.data(), tail);
    if (!in)
        return 0;
    // The end of central directory record: "PK\5\6", the total entry count at offset 10.
    for (size_t at = bytes.size() >= 22 ? bytes.size() - 22 : std::string::npos; at != std::string::npos; --at) {
        if (bytes.compare(at, 4, "PK\x05\x06") == 0)
            return static_cast<unsigned char>(bytes[at + 10]) | static_cast<unsigned char>(bytes[at + 11]) << 8;
        if (at == 0)
            break;
    }
    return 0;
}

int GetInstallActionWeight(const std::u16string& type, const std::u16string& location)
{
    if (type == u"run" || type == u"register" || type == u"setfileattr" || type == u"delete" || type == u"registry"
        || type == u"ini")
        return 1;
    if (type == u"copy")
        return GetLocationWeight(location);
    if (type == u"unzip")
        return CountZipEntries(location);
    return 0;
}

int GetInstallActionWeight(const CFileAction& action)
{
    const std::u16string& type = action.GetType();
    if (type == u"copy")
        return GetInstallActionWeight(type, static_cast<const CFileActionCopy&>(action).oldLocation);
    if (type == u"unzip")
        return GetInstallActionWeight(type, static_cast<const CFileActionUnzip&>(action).location);
    return GetInstallActionWeight(type, std::u16string());
}
