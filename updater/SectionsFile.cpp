#include "SectionsFile.h"

#include "UpdaterSettings.h"
#include "XmlDocument.h"

#include "base/widetext.h"

CSectionsFile& CSectionsFile::Instance()
{
    static CSectionsFile file;
    return file;
}

std::string CSectionsFile::FileName(const std::u16string& appName)
{
    if (appName.empty() || appName == u"." || appName == u"..")
        return std::string();
    for (char16_t c : appName)
        if (c == u'/' || c == u'\\' || c < 0x20)
            return std::string();
    return "sections_" + Utf16ToUtf8(appName) + ".xml";
}

void CSectionsFile::Read(const std::string& path)
{
    const std::u16string text = ReadTextFile(path);
    if (text.empty())
        return;
    CXmlDocument doc;
    doc.SetDoc(text);
    if (!doc.FindElem(u"SECTIONS") || !doc.IntoElem())
        return;
    while (doc.FindElem(u"SECTION")) {
        if (GetCount() >= kCapacity)
            break;
        m_entries.emplace_back(doc.GetAttrib(u"name"), doc.GetAttrib(u"version"));
    }
}

bool CSectionsFile::Write(const std::string& path) const
{
    if (m_entries.empty())
        return false;
    CXmlDocument doc;
    doc.SetDoc(u"<?xml version=\"1.0\" ?>\r\n");
    doc.AddElem(u"SECTIONS");
    doc.IntoElem();
    for (const auto& e : m_entries) {
        doc.AddElem(u"SECTION");
        doc.SetAttrib(u"name", e.first);
        doc.SetAttrib(u"version", e.second);
    }
    return doc.Save(path);
}

std::u16string CSectionsFile::GetSectionVersion(const std::u16string& name) const
{
    const std::u16string lower = LowerCaseCopy(name);
    for (const auto& e : m_entries)
        if (e.first == lower)
            return e.second;
    return u"0.0.0.0";
}

void CSectionsFile::SetSectionVersion(const std::u16string& name, const std::u16string& version)
{
    const std::u16string lower = LowerCaseCopy(name);
    for (auto& e : m_entries) {
        if (e.first == lower) {
            e.second = version;
            return;
        }
    }
    if (GetCount() < kCapacity)
        m_entries.emplace_back(lower, version);
}

std::pair<std::u16string, std::u16string> CSectionsFile::GetAt(int index) const
{
    if (index < 0 || index >= GetCount())
        return {};
    return m_entries[static_cast<size_t>(index)];
}
