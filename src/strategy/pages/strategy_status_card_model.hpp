#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/jix_theme.hpp"
#include "strategy/store/jix_strategy_context.hpp"
#include "strategy/store/jix_strategy_settings.hpp"
#include "strategy/store/jix_strategy_store.hpp"

namespace jix::strategy {

// What the status card reads of the store, as values.
struct StrategyStatusInputs {
  std::optional<JixStrategyGame> game;
  std::optional<JixStrategyKind> kind;
  JixStrategySettings settings;
  JixStrategyResult result;
  std::optional<std::string> continuityNotice;
  bool hasExcludedHistory = false;
  bool historySaveFailed = false;
  bool canRetryHistorySave = false;

  [[nodiscard]] static StrategyStatusInputs of(const JixStrategyStore& store);
};

// One guard meter: amount against its boundary.
struct StrategyGuardMeter {
  std::string title;
  std::string text;  // "12.34 / 50.00"
  double fraction = 0;
  JixColourKey tint = JixColourKey::accent;

  friend bool operator==(const StrategyGuardMeter&, const StrategyGuardMeter&) = default;
};

// A large figure with its title.
struct StrategyKeyFigure {
  std::string title;
  std::string value;
  JixColourKey tint = JixColourKey::primary;
  double size = 40;
  std::optional<std::string> id;

  friend bool operator==(const StrategyKeyFigure&, const StrategyKeyFigure&) = default;
};

// The live status card of the running plan, regular or compact.
struct StrategyStatusCardState {
  static constexpr const char* kId = "strategy-live-card";

  bool compact = false;
  JixColourKey statusTint = JixColourKey::accent;
  bool pulseActive = false;
  std::optional<std::string> pulseEvent;
  std::string pulseInactiveLabel;
  std::string planTitle;
  std::optional<std::string> paceBadge;
  std::string gameTitle;
  std::optional<std::string> placeTitle;  // "目前牌桌" / "目前機台", regular variant with a place
  std::optional<std::string> placeValue;  // "#12"
  std::string headline;
  std::optional<std::string> continuityNotice;
  bool excludedNotice = false;
  bool unsavedWarning = false;
  bool retrySave = false;
  std::optional<std::string> endMessage;
  std::optional<std::string> suggestedStake;  // "參考單注 5.00"
  std::optional<std::string> stageConfirmation;
  std::optional<std::string> modeText;  // "雷神 · 持續偵測"
  std::string modeSymbol;
  JixColourKey modeTint = JixColourKey::gold;
  // Compact counters.
  std::string roundsText;
  std::optional<std::string> netText;
  JixColourKey netTint = JixColourKey::accent;
  std::string detail;
  bool signalBoard = false;
  // Regular blocks.
  StrategyKeyFigure firstFigure;
  StrategyKeyFigure secondFigure;
  bool guardBlock = false;
  std::string spendText;
  std::vector<StrategyGuardMeter> meters;
  std::optional<JixStrategyProgress> progress;
  std::string pauseTitle;
  bool canRestart = false;

  [[nodiscard]] static StrategyStatusCardState make(const StrategyStatusInputs& inputs, bool compact,
                                                    const std::optional<std::string>& place);
  friend bool operator==(const StrategyStatusCardState&, const StrategyStatusCardState&) = default;
  [[nodiscard]] static JixColourKey tintOf(JixStrategyResult::Phase phase);
  [[nodiscard]] static bool canRestartFrom(const JixStrategyResult& result);
  [[nodiscard]] static std::optional<std::string> pulseEventOf(const StrategyStatusInputs& inputs);
};

// The card's pause button: restarts a paused, finished or alert-ended plan, pauses otherwise.
void strategyStatusPauseAction(JixStrategyStore& store);

}  // namespace jix::strategy
