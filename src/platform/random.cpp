/*
 * Turns kernel random bytes into hexadecimal text, and ends the process when the kernel cannot
 * supply them; the aborting forms build on fillRandom and lowercaseHex from the header.
 */
#include "platform/random.hpp"

#include <sys/random.h>

#include <cstdio>
#include <cstdlib>

namespace jix::platform {

ssize_t kernelRandom(void* buffer, std::size_t size, unsigned flags) { return ::getrandom(buffer, size, flags); }

std::string lowercaseHex(std::span<const std::uint8_t> bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  text.reserve(bytes.size() * 2);
  for (const std::uint8_t byte : bytes) {
    // High half of the byte first, so 0x0f gives "0f".
    text.push_back(kDigits[byte >> 4]);
    text.push_back(kDigits[byte & 0x0f]);
  }
  return text;
}

void fillRandomOrAbort(std::span<std::uint8_t> bytes) {
  if (!fillRandom(bytes)) {
    std::perror("jix: getrandom");
    std::abort();
  }
}

std::string randomHexOrAbort(std::size_t byteCount) {
  std::vector<std::uint8_t> bytes(byteCount);
  fillRandomOrAbort(bytes);
  return lowercaseHex(bytes);
}

}  // namespace jix::platform
