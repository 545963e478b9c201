#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

struct evp_md_ctx_st;

// SHA-256 through OpenSSL's EVP interface. A failure inside OpenSSL (it can only run out of
// memory here) aborts the process: a wrong or missing digest must never pass as a real one.
namespace jix::platform {

using Sha256Digest = std::array<std::uint8_t, 32>;

[[nodiscard]] Sha256Digest sha256(std::span<const std::uint8_t> bytes);
[[nodiscard]] Sha256Digest sha256(std::string_view bytes);
// Lowercase hexadecimal, 64 characters.
[[nodiscard]] std::string sha256Hex(std::span<const std::uint8_t> bytes);
[[nodiscard]] std::string sha256Hex(std::string_view bytes);
[[nodiscard]] std::string toHex(const Sha256Digest& digest);

// Hashes input that arrives in pieces, such as a response body read chunk by chunk.
class Sha256Hasher {
 public:
  Sha256Hasher();
  ~Sha256Hasher();
  Sha256Hasher(const Sha256Hasher&) = delete;
  Sha256Hasher& operator=(const Sha256Hasher&) = delete;

  void update(std::span<const std::uint8_t> bytes);
  void update(std::string_view bytes);

  // The digest of everything given since construction or the previous finish; the hasher then
  // starts over.
  [[nodiscard]] Sha256Digest finish();
  [[nodiscard]] std::string finishHex() { return toHex(finish()); }

 private:
  void start();
  evp_md_ctx_st* context_;  // OpenSSL's EVP_MD_CTX
};

}  // namespace jix::platform
