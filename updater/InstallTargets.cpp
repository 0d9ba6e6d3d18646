/*
 * Answers path questions by comparing normalised absolute paths as strings, and content questions
 * by hashing the file anew against the digest recorded for its path. Roots, digests and queried
 * paths all pass through the same Normalize, so two spellings of one path meet in one entry. The
 * digest map starts with the update's downloads and grows as files are copied or extracted; a
 * mutex guards it. The roots are read without that lock, so they have to be set before threads
 * share the object.
 */
#include "InstallTargets.h"

#include <climits>
#include <cstdlib>

#include "RestoreInfo.h"
#include "UpdateFile.h"
#include "UpdaterPaths.h"
#include "UpdaterSettings.h"
#include "base/filesys.h"
#include "base/widetext.h"
#include "crypto/Crypto.h"

namespace {

// Only A to F are folded, which is enough for hexadecimal digests; other text would keep its
// capitals.
std::string Lower(std::string s)
{
    for (char& c : s)
        if (c >= 'A' && c <= 'F')
            c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// The character after the root must be a slash: with root "/opt/app", "/opt/app/x" is below it and
// "/opt/app2/x" is not. An empty root or "/" matches nothing, since it would admit the whole disk.
bool Below(const std::string& path, const std::string& root, bool orRoot)
{
    if (root.empty() || root == "/")
        return false;
    if (orRoot && path == root)
        return true;
    return path.size() > root.size() + 1 && path.compare(0, root.size(), root) == 0 && path[root.size()] == '/';
}

// The existing part of the path with its links resolved, the rest appended.
std::string Resolved(const std::string& path)
{
    // The path must be absolute, so that rfind finds a slash on each round. If "/opt/app" links to
    // "/data/app" and "new/x" does not exist yet, two names move into the tail and the result is
    // "/data/app/new/x".
    std::string head = path, tail;
    while (!head.empty() && head != "/") {
        char buf[PATH_MAX];
        if (realpath(head.c_str(), buf))
            return std::string(buf) + tail;
        const size_t slash = head.rfind('/');
        tail = head.substr(slash) + tail;
        head = slash == 0 ? "/" : head.substr(0, slash);
    }
    return path;
}

}  // namespace

std::vector<std::u16string> CInstallTargets::DefaultRoots()
{
    const CUpdaterPaths& p = CUpdaterPaths::Instance();
    std::vector<std::u16string> roots = {p.GetAppFolder(), CUpdaterSettings::Instance().GetAppRoot(),
                                         p.GetUpdaterFolder(), p.GetTempFolder(), p.GetAppDataFolder(),
                                         p.GetDesktopCurrentUser(), p.GetStartMenuCurrentUser()};
    const std::string state = GetUpdaterStateFolder(CUpdaterSettings::Instance().GetAppName());
    // The state folder can be empty; it is then left out.
    if (!state.empty())
        roots.push_back(Utf8ToUtf16(state));
    return roots;
}

CInstallTargets::CInstallTargets(std::vector<std::u16string> roots)
{
    SetRoots(std::move(roots));
}

void CInstallTargets::SetRoots(std::vector<std::u16string> roots)
{
    m_roots.clear();
    // Roots that are relative, empty or "/" are dropped here, so an unset folder among the
    // defaults widens nothing.
    for (const std::u16string& r : roots) {
        const std::string n = Normalize(r);
        if (!n.empty() && n != "/")
            m_roots.push_back(Utf8ToUtf16(n));
    }
}

std::string CInstallTargets::Normalize(const std::u16string& path)
{
    std::string text = Utf16ToUtf8(path);
    for (char& c : text)
        if (c == '\\')
            c = '/';
    return LexicallyNormalAbsolute(text);
}

bool CInstallTargets::IsAllowed(const std::u16string& path, bool orRoot) const
{
    const std::string n = Normalize(path);
    if (n.empty())
        return false;
    // Both forms have to pass: the written path stops names that lead elsewhere, the resolved one
    // stops a link inside a root that points out of it. The roots are resolved too, so a root that
    // is itself reached through a link still matches.
    const std::string resolved = Resolved(n);
    bool lexical = false, real = false;
    for (const std::u16string& r : m_roots) {
        const std::string root = Utf16ToUtf8(r);
        lexical = lexical || Below(n, root, orRoot);
        real = real || Below(resolved, Resolved(root), orRoot);
    }
    return lexical && real;
}

bool CInstallTargets::IsSavedCopy(const std::u16string& path) const
{
    // Without a folder of its own set, the temp folder stands for the saved copies. The folder
    // itself never counts, only what lies below it.
    const std::string folder = m_saved.empty() ? Normalize(CUpdaterPaths::Instance().GetTempFolder()) : m_saved;
    const std::string n = Normalize(path);
    return !folder.empty() && folder != "/" && !n.empty() && Below(n, folder, false) &&
           Below(Resolved(n), Resolved(folder), false) && IsAllowed(path);
}

void CInstallTargets::TrustDownloads(const CUpdateFile& updateFile)
{
    for (int i = 0; i < updateFile.GetFileCount(); ++i) {
        const CFileData* file = updateFile.GetFile(i);
        // Downloads without a digest get no entry, so IsTrusted later answers false for them.
        for (int a = 0; a < file->GetActionCount(); ++a)
            if (const auto* d = dynamic_cast<const CFileActionDownload*>(file->GetAction(a)))
                if (!d->sha256.empty())
                    Trust(Normalize(d->destination), Utf16ToUtf8(d->sha256));
    }
}

void CInstallTargets::Trust(const std::string& path, const std::string& sha256Hex)
{
    const std::string n = Normalize(Utf8ToUtf16(path));
    if (n.empty())
        return;
    std::lock_guard<std::mutex> lock(m_mutex);
    // A later digest for the same path replaces the earlier one.
    m_digests[n] = Lower(sha256Hex);
}

std::string CInstallTargets::TrustedDigest(const std::string& path) const
{
    const std::string n = Normalize(Utf8ToUtf16(path));
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_digests.find(n);
    return it == m_digests.end() ? std::string() : it->second;
}

bool CInstallTargets::IsTrusted(const std::string& path) const
{
    const std::string expected = TrustedDigest(path);
    // A SHA-256 has 64 hexadecimal digits; an empty or cut digest ends here before the file is
    // read. The lock is already released, so hashing a large file does not hold up other threads.
    if (expected.size() != 64)
        return false;
    const std::string actual = FileSha256Hex(path);
    return !actual.empty() && mivo_crypto::SameSha256Hex(actual, expected);
}

bool CInstallTargets::IsCorrupt(const std::string& path) const
{
    // A path without a digest is not corrupt, merely unknown. With a digest, an unreadable or
    // missing file counts as corrupt, because its hash comes back empty.
    return !TrustedDigest(path).empty() && !IsTrusted(path);
}

namespace {

void Resolve(std::u16string& path)
{
    if (path.compare(0, 4, u"http") == 0 || path.compare(0, 3, u"www") == 0)
        return;
    // Normalize gives an empty text for a relative path; the original is kept then, so that the
    // later check can still name it in its refusal.
    const std::string n = CInstallTargets::Normalize(path);
    if (!n.empty())
        path = Utf8ToUtf16(n);
}

}  // namespace

void ResolveUpdatePaths(CUpdateFile& updateFile)
{
    for (int i = 0; i < updateFile.GetFileCount(); ++i) {
        CFileData* file = updateFile.GetFile(i);
        for (int a = 0; a < file->GetActionCount(); ++a) {
            CFileAction* action = file->GetAction(a);
            if (auto* d = dynamic_cast<CFileActionDownload*>(action))
                Resolve(d->destination);
            else if (auto* c = dynamic_cast<CFileActionCopy*>(action)) {
                Resolve(c->oldLocation);
                Resolve(c->newLocation);
            }
            else if (auto* r = dynamic_cast<CFileActionRun*>(action))
                Resolve(r->location);
            else if (auto* del = dynamic_cast<CFileActionDelete*>(action))
                Resolve(del->location);
            else if (auto* u = dynamic_cast<CFileActionUnzip*>(action)) {
                Resolve(u->location);
                Resolve(u->destination);
            }
            else if (auto* f = dynamic_cast<CFileActionSetFileAttr*>(action))
                Resolve(f->location);
            else if (auto* g = dynamic_cast<CFileActionRegister*>(action))
                Resolve(g->location);
        }
    }
    for (int i = 0; i < updateFile.GetIniCount(); ++i)
        Resolve(updateFile.GetIni(i)->location);
}

std::string FileSha256Hex(const std::string& path)
{
    return Lower(mivo_crypto::Sha256FileHex(path));
}
