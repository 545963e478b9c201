/*
 * Styles a card: a plain card gets only "jix-panel", a highlighted one also a tint class.
 */
#include "kit/jix_panel.hpp"

namespace jix {

std::vector<std::string> JixPanel::cssClasses() const {
  if (!highlighted) return {"jix-panel"};
  return {"jix-panel", "highlighted", "jix-panel-" + std::string(JixTheme::name(tint))};
}

}  // namespace jix
