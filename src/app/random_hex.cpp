/*
 * Reads random bytes with getrandom until the buffer is full, retrying after an interrupt and
 * aborting on any other failure. It then writes each byte as two lowercase hexadecimal digits,
 * high half first.
 */
#include "app/random_hex.hpp"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <sys/random.h>

namespace jix {

std::string randomHex(std::size_t bytes) {
  std::vector<std::uint8_t> data(bytes);
  std::size_t filled = 0;
  while (filled < bytes) {
    // getrandom may return fewer bytes than asked, so each pass requests only the part still
    // unfilled.
    const ssize_t got = getrandom(data.data() + filled, bytes - filled, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      std::perror("jix: getrandom");
      std::abort();
    }
    filled += static_cast<std::size_t>(got);
  }
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  text.reserve(bytes * 2);
  for (const std::uint8_t byte : data) {
    // Example: byte 0xa5 gives 'a' from its high four bits, then '5' from its low four.
    text += kDigits[byte >> 4];
    text += kDigits[byte & 0x0f];
  }
  return text;
}

}  // namespace jix
