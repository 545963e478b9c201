#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace jix::baccarat {

// The game's status codes of a table and their stage texts, as the table store publishes them.
// The model needs only the lookup and the few codes its rules name.
struct BaccaratStatusTable {
  BaccaratStatusTable() = delete;

  static constexpr int kWaiting = 0;
  static constexpr int kNewRound = 100;
  static constexpr int kBettingOpen = 101;
  static constexpr int kRoundCancelled = 102;
  static constexpr int kBettingStopped = 103;
  static constexpr int kShuffling = 104;
  static constexpr int kTableClosed = 105;
  static constexpr int kResultPublished = 107;
  static constexpr int kDealerAway = 109;
  static constexpr int kResultPublishedAgain = 110;

  // The stage text of a known code; nothing for a code outside the table (111 among them).
  [[nodiscard]] static std::optional<std::string_view> stage(int code);
  [[nodiscard]] static bool isKnown(int code) { return stage(code).has_value(); }
  [[nodiscard]] static bool isFinal(std::int64_t code) {
    return code == kResultPublished || code == kResultPublishedAgain;
  }
};

}  // namespace jix::baccarat
