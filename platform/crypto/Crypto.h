// SHA-256 digests and detached Ed25519 signature checks (OpenSSL's libcrypto underneath).
#pragma once

#include <string>

namespace mivo_crypto {

// The 32-byte digest of the bytes.
std::string Sha256(const std::string& bytes);
// The digest as 64 lower-case hexadecimal digits.
std::string Sha256Hex(const std::string& bytes);
// The file's digest in hexadecimal; empty when it cannot be read.
std::string Sha256FileHex(const std::string& path);
// Whether two digests written in hexadecimal name the same bytes (case ignored); false when
// either is not 64 hexadecimal digits.
bool SameSha256Hex(const std::string& a, const std::string& b);

// Ed25519 over the exact message bytes: the 64-byte signature checked against a raw 32-byte
// public key, or against a public key in PEM form ("BEGIN PUBLIC KEY"). False for anything
// malformed.
bool VerifyEd25519(const std::string& message, const std::string& signature, const std::string& rawPublicKey);
bool VerifyEd25519Pem(const std::string& message, const std::string& signature, const std::string& pemPublicKey);

}  // namespace mivo_crypto
