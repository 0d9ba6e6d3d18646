// Trust in what the update service sends: every description (update file, sequence file,
// selfupdate.xml) comes with "<file>.sig", a detached Ed25519 signature over its exact bytes,
// checked against the maker's public keys compiled into the updater; a downloaded file is
// used only when its SHA-256 digest is the one its signed description names.
#pragma once

#include <string>
#include <vector>

// The maker's public keys (PEM texts) built in; empty when the build was given none.
const std::vector<std::string>& MakerPublicKeys();

// Whether the signature over the bytes verifies under one of the maker's keys.
bool VerifyMakerSignature(const std::string& bytes, const std::string& signature);

// Reads the file and "<path>.sig"; true with the bytes when the signature verifies. Otherwise
// the bytes stay empty and the update log says why ("UPDATEFILE SIGNATURE ERROR: ...").
bool ReadSignedFile(const std::string& path, std::string& bytes);

// Whether the file's SHA-256 digest is the expected one (64 hexadecimal digits); a missing or
// malformed expected digest fails. Logs "DIGEST ERROR: ..." on failure.
bool CheckFileDigest(const std::string& path, const std::u16string& expectedHex);

// The chain of sequence files followed by the version check: at most kMaxHops hops and no
// address twice. Visit is called with each address before it is fetched.
class CSequenceChain
{
public:
    static constexpr int kMaxHops = 4;
    explicit CSequenceChain(const std::u16string& first) { m_seen.push_back(first); }
    // False (with a log line) when the address was seen already or the hops are used up; the
    // check then fails with UPDATE_ERROR_SERVER.
    bool Visit(const std::u16string& address);
    int GetHops() const { return static_cast<int>(m_seen.size()) - 1; }

private:
    std::vector<std::u16string> m_seen;
};
