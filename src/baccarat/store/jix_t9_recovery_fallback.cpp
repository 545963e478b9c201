#include "baccarat/store/jix_t9_recovery_fallback.hpp"

#include <algorithm>
#include <array>

namespace jix::baccarat {

bool JixT9RecoveryFallback::needsReaderRefresh(std::string_view state, std::string_view reason) {
  // Refusals that say the reader, not the game connection, is what needs replacing.
  static constexpr std::array<std::string_view, 6> kReasons = {
      "handler", "version", "game-not-open", "connection-unknown", "reload-unavailable", "still-connected"};
  return state == "blocked" && std::find(kReasons.begin(), kReasons.end(), reason) != kReasons.end();
}

}  // namespace jix::baccarat
