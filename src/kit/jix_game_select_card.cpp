/*
 * Derives a game tile's and a logo's text, tint and style classes from the game id through the
 * brand table. Each lookup falls back to a neutral value for an id the table lacks.
 */
#include "kit/jix_game_select_card.hpp"

#include "kit/jix_game_brand.hpp"

namespace jix {
namespace {

constexpr std::string_view kUnknownGameText = "遊戲";

}  // namespace

std::optional<std::string> JixGameLogo::imageResource() const {
  const auto brand = JixGameBrand::find(game);
  if (!brand) return std::nullopt;
  return "icons/" + std::string(brand->asset) + ".svg";
}

JixColourKey JixGameSelectCard::tint() const {
  const auto brand = JixGameBrand::find(game);
  return brand ? brand->tint : JixColourKey::accent;
}

std::string JixGameSelectCard::providerText() const {
  // An unknown id shows the same generic word as both provider and title.
  const auto brand = JixGameBrand::find(game);
  return std::string(brand ? brand->provider : kUnknownGameText);
}

std::string JixGameSelectCard::titleText() const {
  const auto brand = JixGameBrand::find(game);
  return std::string(brand ? brand->shortTitle : kUnknownGameText);
}

std::optional<std::string> JixGameSelectCard::selectionText() const {
  if (!selected) return std::nullopt;
  return detected ? "目前遊戲" : "已選";
}

// Classes come in a fixed order: the base class, then the state classes, then the tint class,
// which is the accent's for an unknown id.
std::vector<std::string> JixGameSelectCard::cssClasses() const {
  std::vector<std::string> classes{"jix-game-card"};
  if (selected) classes.emplace_back("selected");
  if (compact) classes.emplace_back("compact");
  classes.push_back(JixTheme::tintClass(tint()));
  return classes;
}

}  // namespace jix
