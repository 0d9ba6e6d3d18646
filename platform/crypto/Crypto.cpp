/*
 * Wraps OpenSSL's EVP calls for hashing and signature checks. Both public Ed25519 checks build a
 * key from their own format and hand it to one shared Verify, which does the refusing, also for a
 * key that could not be built. Failures are reported as an empty string or false, not by
 * exceptions, and the OpenSSL objects are freed by unique_ptr on every return path.
 */
#include "crypto/Crypto.h"

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <cctype>
#include <fstream>
#include <iterator>
#include <memory>

namespace mivo_crypto {

namespace {

std::string ToHex(const std::string& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    // The unsigned type keeps the index within 0..15: byte 0xAF gives 'a', then 'f'.
    for (unsigned char c : bytes) {
        out.push_back(digits[c >> 4]);
        out.push_back(digits[c & 15]);
    }
    return out;
}

bool IsHexDigest(const std::string& text)
{
    if (text.size() != 64)
        return false;
    for (char c : text)
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return false;
    return true;
}

bool Verify(EVP_PKEY* key, const std::string& message, const std::string& signature)
{
    // The key type is checked because a PEM public key may just as well be RSA or another kind.
    if (key == nullptr || signature.size() != 64 || EVP_PKEY_get_id(key) != EVP_PKEY_ED25519)
        return false;
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    // No digest is named: Ed25519 does its own hashing and takes the whole message in one call.
    if (!ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, key) != 1)
        return false;
    // A mismatch gives 0 and an error may give a negative value, so the result is compared with 1
    // rather than tested for non-zero.
    return EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(signature.data()), signature.size(),
                            reinterpret_cast<const unsigned char*>(message.data()), message.size()) == 1;
}

}  // namespace

std::string Sha256(const std::string& bytes)
{
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), out, &length, EVP_sha256(), nullptr) != 1)
        return std::string();
    return std::string(reinterpret_cast<const char*>(out), length);
}

std::string Sha256Hex(const std::string& bytes)
{
    // A failed digest comes back empty and stays empty in hexadecimal.
    return ToHex(Sha256(bytes));
}

std::string Sha256FileHex(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::string();
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr) != 1)
        return std::string();
    char buffer[65536];
    while (in) {
        in.read(buffer, sizeof buffer);
        // The last, short read sets the stream's fail state but still leaves its bytes in the
        // buffer, so gcount decides, not the stream.
        if (in.gcount() > 0 && EVP_DigestUpdate(ctx.get(), buffer, static_cast<size_t>(in.gcount())) != 1)
            return std::string();
    }
    // End of file is the normal way out of the loop; bad() singles out a real read error, whose
    // partial digest must not be returned.
    if (in.bad())
        return std::string();
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(ctx.get(), out, &length) != 1)
        return std::string();
    return ToHex(std::string(reinterpret_cast<const char*>(out), length));
}

bool SameSha256Hex(const std::string& a, const std::string& b)
{
    // Two empty strings are refused here, so the empty results of two failed digests do not count
    // as equal.
    if (!IsHexDigest(a) || !IsHexDigest(b))
        return false;
    for (size_t i = 0; i < 64; ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

bool VerifyEd25519(const std::string& message, const std::string& signature, const std::string& rawPublicKey)
{
    if (rawPublicKey.size() != 32)
        return false;
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
        EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr,
                                    reinterpret_cast<const unsigned char*>(rawPublicKey.data()), 32),
        EVP_PKEY_free);
    return Verify(key.get(), message, signature);
}

bool VerifyEd25519Pem(const std::string& message, const std::string& signature, const std::string& pemPublicKey)
{
    // The BIO reads the caller's string in place, without a copy, so the string has to outlive it.
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_mem_buf(pemPublicKey.data(), static_cast<int>(pemPublicKey.size())),
                                                  BIO_free);
    if (!bio)
        return false;
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr),
                                                             EVP_PKEY_free);
    return Verify(key.get(), message, signature);
}

}  // namespace mivo_crypto
