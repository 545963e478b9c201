#pragma once

#include <optional>

namespace jix {

// How the game host and its web view take input and show themselves, from whether game input
// is on (`interactive`) and whether the page is shown (`visible`, following `interactive` when
// not given). Applied to the widgets by applyWebInputGate (jix_web_host_view.hpp).
struct JixWebInputGate {
  JixWebInputGate() = delete;

  struct Decision {
    bool gameInputEnabled = true;      // pointer input reaches the page
    bool hidden = false;               // host and web view are not shown
    bool accessibilityHidden = false;  // host and web view are hidden from assistive technologies

    friend bool operator==(const Decision&, const Decision&) = default;
  };

  [[nodiscard]] static Decision decide(bool interactive, std::optional<bool> visible) {
    return {interactive, !visible.value_or(interactive), !interactive};
  }
};

}  // namespace jix
