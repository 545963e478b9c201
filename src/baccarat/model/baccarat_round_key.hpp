#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace jix::baccarat {

// How one round of one table is named in the guide journal, the manual bets and the round
// history: the decimal table id, ":" and the round id.
struct BaccaratRoundKey {
  BaccaratRoundKey() = delete;

  [[nodiscard]] static std::string make(std::int64_t tableID, std::string_view roundID);
  // The round id has the T9, DG or MT form and is not made of zeros only.
  [[nodiscard]] static bool isPlatformRoundID(std::string_view roundID);
};

}  // namespace jix::baccarat
