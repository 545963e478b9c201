#pragma once

#include <cstdint>
#include <optional>

namespace jix::baccarat {

// Milliseconds from `since` to `now`, or nothing when `now` is earlier. Times come from pages and
// the clock as signed 64-bit values, so the difference is taken in unsigned arithmetic: a plain
// subtraction of two far-apart values would overflow.
[[nodiscard]] constexpr std::optional<std::uint64_t> elapsedMs(std::int64_t now, std::int64_t since) {
  if (now < since) {
    return std::nullopt;
  }
  return static_cast<std::uint64_t>(now) - static_cast<std::uint64_t>(since);
}

// `now` is not earlier than `since` and at most `limit` ms after it.
[[nodiscard]] constexpr bool withinMs(std::int64_t now, std::int64_t since, std::uint64_t limit) {
  auto elapsed = elapsedMs(now, since);
  return elapsed && *elapsed <= limit;
}

// `value` is at most `limit` ms after `base` (any earlier value qualifies).
[[nodiscard]] constexpr bool notLaterThan(std::int64_t value, std::int64_t base, std::uint64_t limit) {
  auto ahead = elapsedMs(value, base);
  return !ahead || *ahead <= limit;
}

}  // namespace jix::baccarat
