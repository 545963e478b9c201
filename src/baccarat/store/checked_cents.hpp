#pragma once

#include <cstdint>
#include <optional>

// Overflow-checked arithmetic on amounts of cents: a result that would not fit int64 is absent
// instead of wrapping or being undefined.
namespace jix::baccarat::checked_cents {

[[nodiscard]] inline std::optional<std::int64_t> add(std::int64_t left, std::int64_t right) {
  std::int64_t result = 0;
  if (__builtin_add_overflow(left, right, &result)) {
    return std::nullopt;
  }
  return result;
}

[[nodiscard]] inline std::optional<std::int64_t> subtract(std::int64_t left, std::int64_t right) {
  std::int64_t result = 0;
  if (__builtin_sub_overflow(left, right, &result)) {
    return std::nullopt;
  }
  return result;
}

[[nodiscard]] inline std::optional<std::int64_t> multiply(std::int64_t left, std::int64_t right) {
  std::int64_t result = 0;
  if (__builtin_mul_overflow(left, right, &result)) {
    return std::nullopt;
  }
  return result;
}

}  // namespace jix::baccarat::checked_cents
