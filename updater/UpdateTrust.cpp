/*
 * Decides whether bytes fetched for an update may be used: descriptions by the maker's signature,
 * the files they name by digest, with the reason for a refusal written to the update log.
 * ReadSignedFile has to come first, because the digest given to CheckFileDigest is worth no more
 * than the text it was read from. CSequenceChain separately bounds how many descriptions are
 * followed.
 */
#include "UpdateTrust.h"

#include "UpdaterLog.h"
#include "crypto/Crypto.h"
#include "base/widetext.h"

#include <fstream>
#include <iterator>

// The keys given to the build (generated source).
extern const char* const kMakerPublicKeys[];
extern const int kMakerPublicKeyCount;

namespace {

bool ReadWhole(const std::string& path, std::string& bytes)
{
    // Binary mode and the stream-buffer iterators keep the bytes as stored, which the signature
    // check needs. An empty file counts as read.
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

std::u16string NameOf(const std::string& path)
{
    const size_t at = path.find_last_of("\\/");
    return Utf8ToUtf16(at == std::string::npos ? path : path.substr(at + 1));
}

}  // namespace

const std::vector<std::string>& MakerPublicKeys()
{
    static const std::vector<std::string> keys(kMakerPublicKeys, kMakerPublicKeys + kMakerPublicKeyCount);
    return keys;
}

bool VerifyMakerSignature(const std::string& bytes, const std::string& signature)
{
    // One matching key is enough; with no keys built in the loop does not run and the result is
    // false.
    for (const std::string& key : MakerPublicKeys())
        if (mivo_crypto::VerifyEd25519Pem(bytes, signature, key))
            return true;
    return false;
}

bool ReadSignedFile(const std::string& path, std::string& bytes)
{
    bytes.clear();
    CUpdaterLog& log = CUpdaterLog::Instance();
    const std::u16string name = NameOf(path);
    if (MakerPublicKeys().empty()) {
        log.Write(u"UPDATEFILE SIGNATURE ERROR: no maker key built in, " + name + u" refused");
        return false;
    }
    std::string content, signature;
    if (!ReadWhole(path, content)) {
        log.Write(u"UPDATEFILE SIGNATURE ERROR: " + name + u" cannot be read");
        return false;
    }
    if (!ReadWhole(path + ".sig", signature)) {
        log.Write(u"UPDATEFILE SIGNATURE ERROR: signature of " + name + u" not found");
        return false;
    }
    if (!VerifyMakerSignature(content, signature)) {
        log.Write(u"UPDATEFILE SIGNATURE ERROR: signature of " + name + u" not valid");
        return false;
    }
    // Handed over only here, so the earlier returns leave bytes empty. The caller gets the very
    // bytes that were verified; reading the file again could give others.
    bytes.swap(content);
    return true;
}

bool CheckFileDigest(const std::string& path, const std::u16string& expectedHex)
{
    CUpdaterLog& log = CUpdaterLog::Instance();
    const std::u16string name = NameOf(path);
    if (expectedHex.empty()) {
        log.Write(u"DIGEST ERROR: no SHA256 for " + name + u" in the signed description");
        return false;
    }
    const std::string actual = mivo_crypto::Sha256FileHex(path);
    if (!mivo_crypto::SameSha256Hex(actual, Utf16ToUtf8(expectedHex))) {
        log.Write(u"DIGEST ERROR: SHA256 of " + name + u" differs from the signed description");
        return false;
    }
    return true;
}

bool CSequenceChain::Visit(const std::u16string& address)
{
    for (const std::u16string& seen : m_seen)
        if (seen == address) {
            CUpdaterLog::Instance().Write(u"UPDATEFILE SEQUENCE ERROR: " + address + u" named twice");
            return false;
        }
    // The first address is in m_seen from the start, so hops begin at 0: four new addresses pass,
    // the fifth finds 4 hops and is refused. The log text spells out the 4 and must change along
    // with kMaxHops.
    if (GetHops() >= kMaxHops) {
        CUpdaterLog::Instance().Write(u"UPDATEFILE SEQUENCE ERROR: more than 4 sequence files");
        return false;
    }
    m_seen.push_back(address);
    return true;
}
