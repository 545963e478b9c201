#pragma once

#include <cstdint>
#include <string>

// The reader clock and nonce every slot-store fixture uses, defined once: two headers with inline
// variables of one name would be one variable in the test program, holding whichever value was
// initialised first.
namespace jix::slots::test {

inline constexpr std::int64_t kNow = 1'700'000'000'000;
inline const std::string kNonce(48, 'a');

}  // namespace jix::slots::test
