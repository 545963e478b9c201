#pragma once

#include <string>
#include <vector>

#include "platform/jix_theme.hpp"

namespace jix {

// The standard card background laid behind a page's content. It adds no padding: the content
// brings its own.
struct JixPanel {
  JixColourKey tint = JixColourKey::accent;
  bool highlighted = false;  // the tint shows only on a highlighted card

  // The panel names its tint with a class of its own ("jix-panel-gold"), not the shared tint
  // class: that would also colour every text on the card.
  [[nodiscard]] std::vector<std::string> cssClasses() const;
};

}  // namespace jix
