#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/jix_theme.hpp"
#include "platform/resources.hpp"
#include "strategy/store/jix_strategy_game.hpp"
#include "strategy/store/jix_strategy_kind.hpp"
#include "strategy/store/jix_strategy_settings.hpp"
#include "strategy/store/jix_strategy_source.hpp"
#include "strategy/store/slot_plan_drafts.hpp"

namespace jix::strategy {

// Pure rules shared by the cards of the strategy library page.
struct StrategyPlanRules {
  StrategyPlanRules() = delete;

  // The one grammar of every amount the user types on the page: plain decimals (digits, at most
  // one full stop, at least one digit), read without the locale. Signs, exponents, hexadecimal,
  // "inf", "nan" and blanks are refused, so every text the page accepts is also a text the stored
  // slot drafts can hold (digits and full stops only).
  [[nodiscard]] static std::optional<double> parseAmount(std::string_view text);

  [[nodiscard]] static std::string_view symbol(JixStrategyKind kind);
  [[nodiscard]] static JixColourKey tint(JixStrategyKind kind);

  // The six games in the order the game selector shows them.
  [[nodiscard]] static const std::vector<JixStrategyGame>& selectorOrder();
  // The game a stored selection names; seth1 for anything else.
  [[nodiscard]] static JixStrategyGame selectedGame(std::string_view raw);
  // The pace a stored text names; fast for anything else.
  [[nodiscard]] static JixBaccaratPace pace(std::string_view raw);

  // The simple plans the catalogue offers for the game, in catalogue order.
  [[nodiscard]] static std::vector<JixStrategyKind> catalogueKinds(JixStrategyGame game);
  // The game's own reference id.
  [[nodiscard]] static std::string_view gameSourceID(JixStrategyGame game);
  // The fifteen references with the titles and links that the installation configures
  // (config/strategy_sources.json); neutral titles without links when that file is missing or
  // does not decode, so the library never shows an unchecked link.
  [[nodiscard]] static std::vector<JixStrategySource> configuredSources(const platform::Resources& resources);
  // The references shown for a plan on a game, in library order.
  [[nodiscard]] static std::vector<JixStrategySource> sources(JixStrategyKind kind, JixStrategyGame game,
                                                              const std::vector<JixStrategySource>& all);

  // The settings a slot stake card hands to the store, from the game's draft; nothing when a
  // needed text does not read or the result is not valid. `kind` is ladder or flatTail.
  [[nodiscard]] static std::optional<JixStrategySettings> cardSettings(JixStrategyKind kind,
                                                                       const SlotStakeDraft& draft);
  // What the plan puts in when carried out in full, as an amount text.
  [[nodiscard]] static std::string plannedTotal(JixStrategyKind kind, const JixStrategySettings& settings);
  // The draft that shows a running ladder or flat-tail plan's settings.
  [[nodiscard]] static SlotStakeDraft draftOf(const JixStrategySettings& settings);

  // Where the scrolled row of game tiles must stand so that the tile [tileStart, tileStart +
  // tileWidth) is centred in a viewport `viewport` wide over content `content` wide; limited to
  // the scrollable range.
  [[nodiscard]] static double centredOffset(double tileStart, double tileWidth, double viewport, double content);

  // Columns of the game selector for `count` tiles `tileWidth` wide, `spacing` apart, in `width`:
  // one row when all fit, otherwise rows as even as the width allows (three and three rather
  // than four and two), so that no tile is cut at the edge and every game stays in sight.
  [[nodiscard]] static int selectorColumns(double width, double tileWidth, double spacing, int count);
};

}  // namespace jix::strategy
