#pragma once

#include <optional>
#include <string>

namespace jix::symbols {

// Whether a symbol packet names the game in view: a settled board always does, a price quote only
// once the game shows its prices.
struct JixSymbolGameDetection {
  JixSymbolGameDetection() = delete;

  [[nodiscard]] static bool shouldDetect(const std::optional<std::string>& kind,
                                         const std::optional<std::string>& state) {
    if (kind == "board") return true;
    if (kind == "quote") return state == "ready" || state == "awaitingSelection";
    return false;
  }
};

}  // namespace jix::symbols
