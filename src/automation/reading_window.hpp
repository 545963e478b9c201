#pragma once

#include <cstdint>

// Every automatic action acts only on a reading of the page that is recent: one rule for the three
// games' executors and the feature coordinator, so their windows cannot drift apart.
namespace jix::automation::reading_window {

inline constexpr std::int64_t kFreshnessMs = 3'000;  // a reading this old is stale

// Taken at least 1 ms after 1970, not after `now`, and less than `windowMs` before it. The first
// two conditions keep the subtraction in range.
[[nodiscard]] constexpr bool within(std::int64_t at, std::int64_t now, std::int64_t windowMs) {
  return at >= 1 && at <= now && now - at < windowMs;
}

[[nodiscard]] constexpr bool fresh(std::int64_t at, std::int64_t now) { return within(at, now, kFreshnessMs); }

}  // namespace jix::automation::reading_window
