#pragma once

#include <cstddef>
#include <string>

namespace jix {

// `bytes` random bytes from the kernel's random source as 2 × `bytes` lowercase hexadecimal
// digits. Aborts the process when the kernel cannot supply them: a nonce or key from a weak
// source would be guessable, and nothing may go on with one.
[[nodiscard]] std::string randomHex(std::size_t bytes);

}  // namespace jix
