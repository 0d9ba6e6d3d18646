// What an installation may touch and run. Targets (copy, delete, unzip, setfileattr, INI
// files) and the paths of a rollback or restore must be absolute and lie below one of the
// allowed roots: the installation's folder and root, the updater's folders and the user's own
// folders (configuration, desktop, applications). A program or library of the update is run or
// loaded only when its SHA-256 digest is the one trusted for its path: a download's digest from
// the signed description, carried on by copies and by the entries extracted from a trusted
// archive.
#pragma once

#include <map>
#include <mutex>
#include <string>
#include <vector>

class CUpdateFile;

class CInstallTargets
{
public:
    // The roots from the updater's services (settings and paths).
    static std::vector<std::u16string> DefaultRoots();
    CInstallTargets() = default;
    explicit CInstallTargets(std::vector<std::u16string> roots);
    CInstallTargets(const CInstallTargets& other)
        : m_roots(other.m_roots), m_saved(other.m_saved), m_digests(other.Digests()) {}
    CInstallTargets& operator=(const CInstallTargets& other)
    {
        if (this != &other) {
            auto digests = other.Digests();
            std::lock_guard<std::mutex> lock(m_mutex);
            m_roots = other.m_roots;
            m_saved = other.m_saved;
            m_digests = std::move(digests);
        }
        return *this;
    }

    void SetRoots(std::vector<std::u16string> roots);
    const std::vector<std::u16string>& GetRoots() const { return m_roots; }
    // The path made absolute and lexically clean ("." and ".." resolved), empty when it is
    // relative or empty.
    static std::string Normalize(const std::u16string& path);
    // Whether the path is absolute and below a root, also once the symbolic links of its
    // existing part are resolved. A root itself counts only with orRoot (a folder written
    // into, never one deleted).
    bool IsAllowed(const std::u16string& path, bool orRoot = false) const;

    // Whether the path is a saved copy of a backup: below the updater's private folder, where
    // every backup is made (a copy back from anywhere else is refused).
    bool IsSavedCopy(const std::u16string& path) const;
    void SetSavedCopiesFolder(const std::u16string& folder) { m_saved = Normalize(folder); }

    // The digests trusted: every download of the update file with its SHA-256.
    void TrustDownloads(const CUpdateFile& updateFile);
    void Trust(const std::string& path, const std::string& sha256Hex);
    // The trusted digest of the path, empty when none.
    std::string TrustedDigest(const std::string& path) const;
    // Whether the file's digest is the one trusted for its path; false when none is.
    bool IsTrusted(const std::string& path) const;
    // A file with a trusted digest whose content differs (a payload changed since it was
    // fetched) — the install stops with UPDATE_ERROR_FILECORRUPT before using it.
    bool IsCorrupt(const std::string& path) const;

private:
    std::map<std::string, std::string> Digests() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_digests;
    }

    std::vector<std::u16string> m_roots;
    std::string m_saved;
    mutable std::mutex m_mutex;
    std::map<std::string, std::string> m_digests;
};

// Every path of the update file's file actions, download destinations and INI items
// written as it resolves ("." and ".." taken out, see CInstallTargets::Normalize), so that
// what is checked is what is then written, saved, deleted and rolled back. A path that is
// not absolute stays as it is (and is refused where it is checked); web addresses too.
void ResolveUpdatePaths(CUpdateFile& updateFile);

// The SHA-256 of a file in lower-case hexadecimal, empty when it cannot be read.
std::string FileSha256Hex(const std::string& path);
