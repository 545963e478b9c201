#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "strategy/store/jix_strategy_game.hpp"

namespace jix::strategy {

// The twelve observation plans, in the order the library lists them; the raw value is the case
// name.
enum class JixStrategyKind {
  banker,
  followTwo,
  opposeTwo,
  sessionGuard,
  fixedStake,
  observe30,
  observe50,
  zeroPayout,
  bigWin,
  godsWarSignals,
  ladder,
  flatTail,
};

inline constexpr std::array<JixStrategyKind, 12> kAllStrategyKinds{
    JixStrategyKind::banker,         JixStrategyKind::followTwo,  JixStrategyKind::opposeTwo,
    JixStrategyKind::sessionGuard,   JixStrategyKind::fixedStake, JixStrategyKind::observe30,
    JixStrategyKind::observe50,      JixStrategyKind::zeroPayout, JixStrategyKind::bigWin,
    JixStrategyKind::godsWarSignals, JixStrategyKind::ladder,     JixStrategyKind::flatTail};

[[nodiscard]] std::optional<JixStrategyKind> strategyKind(std::string_view rawValue);
[[nodiscard]] std::string_view rawValue(JixStrategyKind kind);
[[nodiscard]] std::string_view title(JixStrategyKind kind);
[[nodiscard]] std::string_view summary(JixStrategyKind kind);
// The ids of the two references (JixStrategySource) cited beside the plan, in order.
[[nodiscard]] std::array<std::string_view, 2> sourceIDs(JixStrategyKind kind);
[[nodiscard]] bool isBaccarat(JixStrategyKind kind);
// False only for fixedStake, the one plan that can report without a round ledger.
[[nodiscard]] bool requiresRounds(JixStrategyKind kind);
[[nodiscard]] bool supports(JixStrategyKind kind, JixStrategyGame game);

// How many consecutive non-tie results on one side the follow and oppose plans need.
enum class JixBaccaratPace { fast, standard, selective };

inline constexpr std::array<JixBaccaratPace, 3> kAllBaccaratPaces{JixBaccaratPace::fast, JixBaccaratPace::standard,
                                                                  JixBaccaratPace::selective};

[[nodiscard]] std::optional<JixBaccaratPace> baccaratPace(std::string_view rawValue);
[[nodiscard]] std::string_view rawValue(JixBaccaratPace pace);
[[nodiscard]] std::string_view title(JixBaccaratPace pace);
[[nodiscard]] int confirmationCount(JixBaccaratPace pace);
[[nodiscard]] std::string summary(JixBaccaratPace pace);

// Which round-history records a history page shows for a plan game.
struct JixHistorySelection {
  JixHistorySelection() = delete;

  [[nodiscard]] static bool includes(std::string_view recordGame, std::optional<JixStrategyGame> requested);
  // A requested game wins over the detected one.
  [[nodiscard]] static bool showsBaccarat(std::optional<JixStrategyGame> requested,
                                          const std::optional<std::string>& detected);
};

}  // namespace jix::strategy
