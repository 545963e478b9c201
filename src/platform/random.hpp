#pragma once

#include <sys/types.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

// Random bytes from the kernel, for every name, nonce and identifier that must not be guessed.
// A failure is always reported: a buffer the kernel did not fill would still hold its zero bytes,
// and a name or nonce made from those is guessable. Nothing here uses GLib or anything else of the
// application, so any of its processes can take the same code.
namespace jix::platform {

// The kernel's getrandom(2); the source every function below uses unless a caller passes its own
// (a store's system-call seam, so that a test can make it fail).
ssize_t kernelRandom(void* buffer, std::size_t size, unsigned flags);

// Fills `bytes` from `source`, which has the signature and return convention of getrandom(2).
// An interrupted call is repeated and a short one continued. Any other failure, and a call that
// returns nothing, gives false; the buffer must then not be used.
template <typename Source>
[[nodiscard]] bool fillRandom(std::span<std::uint8_t> bytes, Source&& source) {
  std::size_t filled = 0;
  while (filled < bytes.size()) {
    const ssize_t got = source(bytes.data() + filled, bytes.size() - filled, 0U);
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got <= 0) {
      return false;
    }
    filled += static_cast<std::size_t>(got);
  }
  return true;
}

[[nodiscard]] inline bool fillRandom(std::span<std::uint8_t> bytes) { return fillRandom(bytes, kernelRandom); }

// Two lowercase hexadecimal digits per byte.
[[nodiscard]] std::string lowercaseHex(std::span<const std::uint8_t> bytes);

// `byteCount` random bytes as 2 × `byteCount` lowercase hexadecimal digits; nullopt when the
// source cannot supply them.
template <typename Source>
[[nodiscard]] std::optional<std::string> randomHex(std::size_t byteCount, Source&& source) {
  std::vector<std::uint8_t> bytes(byteCount);
  if (!fillRandom(bytes, source)) {
    return std::nullopt;
  }
  return lowercaseHex(bytes);
}

[[nodiscard]] inline std::optional<std::string> randomHex(std::size_t byteCount) {
  return randomHex(byteCount, kernelRandom);
}

// The same from the kernel, but a failure ends the process. For nonces, keys and identifiers that
// nothing may go on without: carrying on with a guessable one is worse than stopping.
void fillRandomOrAbort(std::span<std::uint8_t> bytes);
[[nodiscard]] std::string randomHexOrAbort(std::size_t byteCount);

}  // namespace jix::platform
