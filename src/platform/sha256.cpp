/*
 * Computes SHA-256 with OpenSSL, either in one call or piecewise through a hasher that holds one
 * EVP context from construction to destruction; every OpenSSL result goes through require, so a
 * failed call ends the process instead of returning a digest.
 */
#include "platform/sha256.hpp"

#include <cstdio>
#include <cstdlib>

#include <openssl/evp.h>

namespace jix::platform {
namespace {

void require(bool ok) {
  if (!ok) {
    std::fputs("jix: OpenSSL SHA-256 failed\n", stderr);
    std::abort();
  }
}

std::span<const std::uint8_t> asBytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

}  // namespace

Sha256Hasher::Sha256Hasher() : context_(EVP_MD_CTX_new()) {
  require(context_ != nullptr);
  start();
}

Sha256Hasher::~Sha256Hasher() { EVP_MD_CTX_free(context_); }

// Also called by finish to reset the context, so the same hasher can take the next input.
void Sha256Hasher::start() { require(EVP_DigestInit_ex(context_, EVP_sha256(), nullptr) == 1); }

void Sha256Hasher::update(std::span<const std::uint8_t> bytes) {
  // An empty piece adds nothing to the digest, so no OpenSSL call is made for it.
  if (bytes.empty()) return;
  require(EVP_DigestUpdate(context_, bytes.data(), bytes.size()) == 1);
}

void Sha256Hasher::update(std::string_view bytes) { update(asBytes(bytes)); }

Sha256Digest Sha256Hasher::finish() {
  Sha256Digest digest{};
  unsigned int length = 0;
  // The length check ties the written size to the 32 bytes of Sha256Digest.
  require(EVP_DigestFinal_ex(context_, digest.data(), &length) == 1 && length == digest.size());
  start();
  return digest;
}

Sha256Digest sha256(std::span<const std::uint8_t> bytes) {
  Sha256Digest digest{};
  unsigned int length = 0;
  require(EVP_Digest(bytes.data(), bytes.size(), digest.data(), &length, EVP_sha256(), nullptr) == 1 &&
          length == digest.size());
  return digest;
}

Sha256Digest sha256(std::string_view bytes) { return sha256(asBytes(bytes)); }

std::string sha256Hex(std::span<const std::uint8_t> bytes) { return toHex(sha256(bytes)); }

std::string sha256Hex(std::string_view bytes) { return toHex(sha256(bytes)); }

std::string toHex(const Sha256Digest& digest) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  text.reserve(digest.size() * 2);
  for (const auto byte : digest) {
    // High half of each byte first, so 0xa3 gives "a3"; 32 bytes give 64 digits.
    text.push_back(kDigits[byte >> 4]);
    text.push_back(kDigits[byte & 0x0f]);
  }
  return text;
}

}  // namespace jix::platform
