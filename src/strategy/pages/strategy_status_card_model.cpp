/*
 * Takes a value snapshot of the strategy store and turns it into a flat, equality-comparable
 * display state for the live status card, and supplies the action for the card's pause button.
 * `StrategyStatusInputs::of` copies what the card reads, and `make` derives every field from that
 * copy. Tints, titles and notices are filled for both variants. The compact variant then fills its
 * counters and returns. The regular variant goes on to the key figures, guard meters, progress and
 * restart label. `strategyStatusPauseAction` uses the same `canRestartFrom` rule as the card's
 * button title, so the button always does what its label says.
 */
#include "strategy/pages/strategy_status_card_model.hpp"

#include <algorithm>

namespace jix::strategy {

// Copies every value at once, so `make` works on one consistent snapshot and holds no reference
// into the store.
StrategyStatusInputs StrategyStatusInputs::of(const JixStrategyStore& store) {
  return {store.game(),
          store.kind(),
          store.settings(),
          store.result(),
          store.continuityNotice(),
          store.hasExcludedHistory(),
          store.historySaveFailed(),
          store.canRetryHistorySave()};
}

// Only notice is gold, and waiting and paused share blue. Every other phase, including any added
// later, falls to the accent default.
JixColourKey StrategyStatusCardState::tintOf(JixStrategyResult::Phase phase) {
  switch (phase) {
    case JixStrategyResult::Phase::notice: return JixColourKey::gold;
    case JixStrategyResult::Phase::waiting:
    case JixStrategyResult::Phase::paused: return JixColourKey::blue;
    default: return JixColourKey::accent;
  }
}

// A notice phase allows a restart only when an alert ended the observation. Any other notice keeps
// the plan running, so the button offers to pause.
bool StrategyStatusCardState::canRestartFrom(const JixStrategyResult& result) {
  using Phase = JixStrategyResult::Phase;
  return result.phase == Phase::paused || result.phase == Phase::finished ||
         (result.phase == Phase::notice && result.observationEndedByAlert);
}

// The key joins game, kind, rounds, net cents (0 when absent) and alert round with colons. A
// missing game or kind leaves its segment empty. For example, 3 rounds, net -250 and no alert give
// "<game>:<kind>:3:-250:". A change in any part yields a different key, and there is no key before
// the first round.
std::optional<std::string> StrategyStatusCardState::pulseEventOf(const StrategyStatusInputs& inputs) {
  const auto& result = inputs.result;
  if (result.rounds < 1) return std::nullopt;
  std::string key;
  if (inputs.game) key += rawValue(*inputs.game);
  key += ":";
  if (inputs.kind) key += rawValue(*inputs.kind);
  key += ":" + std::to_string(result.rounds) + ":" + std::to_string(result.netCents.value_or(0)) + ":";
  if (result.alertRoundID) key += *result.alertRoundID;
  return key;
}

namespace {

// A limit of zero or less gives fraction 0 and so avoids a division by zero. Otherwise the ratio
// is clamped, so amount 60 against limit 50 shows a full bar rather than 1.2.
StrategyGuardMeter meter(std::string title, double amount, double limit, JixColourKey tint) {
  const double fraction = limit > 0 ? std::clamp(amount / limit, 0.0, 1.0) : 0.0;
  return {std::move(title), strategy_money::amount(amount) + " / " + strategy_money::amount(limit), fraction, tint};
}

}  // namespace

StrategyStatusCardState StrategyStatusCardState::make(const StrategyStatusInputs& inputs, bool compact,
                                                      const std::optional<std::string>& place) {
  const auto& result = inputs.result;
  // Comparing the optional to a value gives false when no game is set, so an unset game counts as
  // not baccarat.
  const bool baccaratGame = inputs.game == JixStrategyGame::baccarat;
  const bool gods = inputs.kind == JixStrategyKind::godsWarSignals;
  StrategyStatusCardState s;
  s.compact = compact;
  s.statusTint = tintOf(result.phase);
  s.pulseActive = result.showsLivePulse();
  s.pulseEvent = pulseEventOf(inputs);
  s.pulseInactiveLabel = result.indicatorStatus();
  s.planTitle = inputs.kind ? std::string(title(*inputs.kind)) : "打法";
  // An unset kind also differs from banker, so a baccarat game with no kind still gets the pace
  // badge.
  if (baccaratGame && inputs.kind != JixStrategyKind::banker) s.paceBadge = title(inputs.settings.baccaratPace);
  s.gameTitle = inputs.game ? std::string(title(*inputs.game)) : std::string();
  if (!compact && place) {
    s.placeTitle = baccaratGame ? "目前牌桌" : "目前機台";
    s.placeValue = "#" + *place;
  }
  s.headline = result.headline;
  s.continuityNotice = inputs.continuityNotice;
  s.excludedNotice = inputs.hasExcludedHistory;
  s.unsavedWarning = inputs.historySaveFailed;
  // Retry is offered only on the regular card, and only when saving failed and the store says it
  // can be retried.
  s.retrySave = !compact && inputs.historySaveFailed && inputs.canRetryHistorySave;
  s.endMessage = result.observationEndMessage();
  if (result.suggestedStake) s.suggestedStake = "參考單注 " + strategy_money::amount(*result.suggestedStake);
  // A stage value of 1 asks for the second stage, and any other value asks for the third.
  if (result.requiresStageConfirmation)
    s.stageConfirmation = *result.requiresStageConfirmation == 1 ? "確認進入第二階段" : "確認進入第三階段";
  if (gods && result.signalMode) {
    s.modeText = *result.signalMode + " · 持續偵測";
    // Only that exact mode string takes the bolt symbol and blue tint. Every other mode gets the
    // flame and gold.
    const bool thor = *result.signalMode == "雷神";
    s.modeSymbol = thor ? "bolt.fill" : "flame.fill";
    s.modeTint = thor ? JixColourKey::blue : JixColourKey::gold;
  }
  // Pink only for a present, strictly negative net. An absent or zero net stays accent.
  const bool negative = result.netCents && *result.netCents < 0;
  s.netTint = negative ? JixColourKey::pink : JixColourKey::accent;
  s.signalBoard = gods;
  s.detail = result.detail;
  // Returns early, so the figures, meters, progress, canRestart and pauseTitle keep their defaults
  // in the compact state.
  if (compact) {
    s.roundsText = "已觀察 " + std::to_string(result.rounds) + " 局";
    if (result.netCents) s.netText = "本段盈虧 " + strategy_money::amountOfCents(*result.netCents);
    return s;
  }
  // Baccarat shows hit counts. Other games show the net with its tint, or a dash when no net is
  // known.
  if (baccaratGame) {
    s.firstFigure = {"條件符合", std::to_string(result.hits) + " 次", JixColourKey::accent, 44, std::nullopt};
  } else {
    s.firstFigure = {gods ? "視窗盈虧" : "本段盈虧",
                     result.netCents ? strategy_money::amountOfCents(*result.netCents) : "—", s.netTint, 44,
                     "strategy-live-net"};
  }
  s.secondFigure = {gods ? "視窗局數" : "已觀察", std::to_string(result.rounds) + " 局", JixColourKey::primary, 40,
                    "strategy-live-rounds"};
  // Cents become units (-1250 cents gives -12.5), so the loss meter reads 12.5 and the profit
  // meter 0. Meters are appended loss, profit, spend, and only for the boundaries that are set.
  if (inputs.kind == JixStrategyKind::sessionGuard) {
    s.guardBlock = true;
    s.spendText = result.spentCents ? strategy_money::amountOfCents(*result.spentCents) : "—";
    const double net = static_cast<double>(result.netCents.value_or(0)) / 100.0;
    const double spent = static_cast<double>(result.spentCents.value_or(0)) / 100.0;
    const auto& settings = inputs.settings;
    if (settings.lossBoundary)
      s.meters.push_back(meter("停損線", std::max(0.0, -net), *settings.lossBoundary, JixColourKey::pink));
    if (settings.profitBoundary)
      s.meters.push_back(meter("停利線", std::max(0.0, net), *settings.profitBoundary, JixColourKey::accent));
    if (settings.spendBoundary) s.meters.push_back(meter("投入線", spent, *settings.spendBoundary, JixColourKey::gold));
  }
  if (inputs.kind) s.progress = JixStrategyProgress::make(*inputs.kind, inputs.settings, result);
  s.canRestart = canRestartFrom(result);
  s.pauseTitle = s.canRestart ? "重新啟用觀察" : "暫停";
  return s;
}

// Restarting needs a game and a kind as well as a restartable result. Without both, the button
// falls through to pause.
void strategyStatusPauseAction(JixStrategyStore& store) {
  if (StrategyStatusCardState::canRestartFrom(store.result()) && store.game() && store.kind()) {
    // Copies: start() replaces the store's own values while it reads them.
    const JixStrategyGame game = *store.game();
    const JixStrategyKind kind = *store.kind();
    const JixStrategySettings settings = store.settings();
    (void)store.start(game, kind, settings);
    return;
  }
  store.pause();
}

}  // namespace jix::strategy
