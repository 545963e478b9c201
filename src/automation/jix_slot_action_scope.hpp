#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace jix::automation {

// Which room and mode forms each supported slot game takes for an automatic action. A game not
// named here is never acted on.
struct JixSlotActionScope {
  JixSlotActionScope() = delete;

  [[nodiscard]] static bool valid(std::string_view game, const std::optional<std::string>& room,
                                  const std::optional<std::string>& mode);
};

}  // namespace jix::automation
