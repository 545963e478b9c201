/*
 * Evaluates the Gods-of-War signal plan for one slot context. It refuses contexts and settings
 * that do not fit, waits until the game shows a concrete mode that the plan accepts, then takes
 * the shared round selection for the anchor and counts only that mode's rounds. Over the last
 * roundLimit of them it tracks the zero-payout streak, the best return multiple, free games, net
 * and spend. Each time a switched-on condition is met it records a signal event. The result holds
 * one tile per enabled signal and at most the three newest events, and all state lives in locals
 * of one call.
 */
#include "strategy/store/jix_gods_war_evaluator.hpp"

#include <algorithm>
#include <cmath>

#include "platform/text.hpp"
#include "strategy/store/jix_strategy_evaluator.hpp"

namespace jix::strategy {
namespace {

using Phase = JixStrategyResult::Phase;
using platform::text::formatInt;
using strategy_money::amountOfCents;

// The usable filter requires slotValid, whose cost of at least 1 keeps this division finite.
double ratio(const JixStrategyRound& round) {
  return static_cast<double>(round.payout) / static_cast<double>(round.cost);
}

}  // namespace

std::string JixGodsWarEvaluator::multiple(double value) {
  if (std::isfinite(value) && std::round(value) == value) return strategy_money::whole(value);
  return strategy_money::amount(value);
}

// Only the mode and signal switches come from the preset; the window, zero limit and multiple are
// the same for every preset.
JixStrategySettings settings(JixGodsWarPreset preset) {
  JixStrategySettings result;
  result.roundLimit = 30;
  result.zeroLimit = 8;
  result.payoutMultiple = 20.0;
  result.godsWar = JixGodsWarSettings::of(preset);
  return result;
}

JixStrategyResult JixGodsWarEvaluator::evaluate(const JixStrategySettings& settings, const JixStrategyAnchor& anchor,
                                                const JixStrategyContext& context, std::int64_t now) {
  return evaluate(settings, anchor, context, context.rounds, now);
}

JixStrategyResult JixGodsWarEvaluator::evaluate(const JixStrategySettings& settings, const JixStrategyAnchor& anchor,
                                                const JixStrategyContext& context, const JixStrategyRounds& rounds,
                                                std::int64_t now) {
  const JixGodsWarSettings& signals = settings.godsWar;
  // Any mismatch makes the plan unavailable: a context of another game, invalid general or signal
  // settings, a zero limit above the window while zero tracking is on, or an anchor from a scope
  // other than the context's.
  if (context.game != JixStrategyGame::godsWar || !settings.valid() ||
      (signals.zeroEnabled && settings.roundLimit < settings.zeroLimit) || !signals.valid() ||
      anchor.scope != context.scope) {
    return JixStrategyResult::plain(Phase::unavailable, "訊號條件待核對");
  }
  // An absent mode string, an unknown one and "automatic" all wait; only a concrete thor or seth
  // mode goes on.
  const auto parsed = context.mode ? godsWarMode(*context.mode) : std::nullopt;
  if (!parsed || *parsed == JixGodsWarMode::automatic) {
    return JixStrategyResult::plain(Phase::waiting, "等待辨識雷神／賽特模式");
  }
  const JixGodsWarMode detected = *parsed;
  const std::string modeTitle(title(detected));
  // A plan pinned to one mode waits while the game shows the other, and still reports the detected
  // mode's title.
  if (signals.mode != JixGodsWarMode::automatic && signals.mode != detected) {
    auto result = JixStrategyResult::plain(Phase::waiting, "等待" + std::string(title(signals.mode)) + "模式",
                                           "目前為" + modeTitle + "；切回後自動繼續。");
    result.signalMode = modeTitle;
    return result;
  }

  // The shared selection keeps the anchor's scope, drops rounds settled after `now`, orders by
  // settlement and id and keeps each id's earliest record. This plan's own filters run before the
  // repeats are dropped: a record that cannot count must not hide a later, usable record of the
  // same round.
  const auto usable = [&](const JixStrategyRound& round) {
    return round.slotValid() && round.startedAt >= anchor.at && !anchor.excluded.contains(round.id);
  };
  const std::vector<const JixStrategyRound*> run = JixStrategyEvaluator::selectRounds(anchor, rounds, now, usable);
  const std::string_view modeRaw = rawValue(detected);
  const auto isModeRound = [&](const JixStrategyRound* round) { return round->mode && *round->mode == modeRaw; };
  const auto modeRounds = static_cast<std::size_t>(std::count_if(run.begin(), run.end(), isModeRound));
  // Example: 45 mode rounds with a roundLimit of 30 give a window of 30 and a windowStart of 15;
  // 12 mode rounds give 12 and 0.
  const std::size_t window = std::min(modeRounds, static_cast<std::size_t>(settings.roundLimit));
  const std::size_t windowStart = modeRounds - window;  // index among the mode rounds

  std::vector<JixGodsWarSignalEvent> events;
  int streak = 0;
  std::size_t modeIndex = 0;
  double best = 0;
  int freeCount = 0;
  std::int64_t net = 0;
  std::int64_t spent = 0;
  const JixStrategyRound* newestWindowRound = nullptr;
  for (const JixStrategyRound* round : run) {
    // A round of another mode breaks the zero streak, so a streak spans only consecutive mode
    // rounds of the run.
    if (!isModeRound(round)) {
      streak = 0;
      continue;
    }
    // The streak is updated before the window check, so zeros before the window can complete a
    // streak that fires inside it.
    streak = round->payout == 0 ? streak + 1 : 0;
    if (modeIndex++ < windowStart) continue;
    newestWindowRound = round;
    const double roundRatio = ratio(*round);
    best = std::max(best, roundRatio);
    if (round->freeGame) ++freeCount;
    net += round->payout - round->cost;
    spent += round->cost;
    const auto fire = [&](JixGodsWarSignal::Kind kind, std::string eventTitle, std::string detail) {
      events.push_back({round->id + ":" + std::string(JixGodsWarSignal::rawValue(kind)), round->id,
                        std::move(eventTitle), std::move(detail), round->settledAt});
    };
    // Equality fires once per streak: with a limit of 8 the eighth zero fires, and the ninth does
    // not fire until a paying round resets the streak.
    if (signals.zeroEnabled && streak == settings.zeroLimit) {
      fire(JixGodsWarSignal::Kind::zero, "連空 " + formatInt(streak) + " 局", modeTitle + " · 連續完整回合零派彩");
    }
    if (signals.returnEnabled && roundRatio >= settings.payoutMultiple) {
      fire(JixGodsWarSignal::Kind::returns, "回收達 " + multiple(roundRatio) + "×",
           "派彩 " + amountOfCents(round->payout) + " ÷ 投入 " + amountOfCents(round->cost));
    }
    if (signals.freeEnabled && round->freeGame) {
      fire(JixGodsWarSignal::Kind::free, "免費局完整結算",
           "投入 " + amountOfCents(round->cost) + " · 派彩 " + amountOfCents(round->payout) + " · 淨結果 " +
               amountOfCents(round->payout - round->cost));
    }
  }

  auto result = JixStrategyResult::plain(Phase::watching, modeTitle + "訊號偵測中",
                                         "近 " + formatInt(settings.roundLimit) + " 局視窗 · 只計入啟用後的完整結算");
  // rounds is the window size, while zeros is the final streak, which may reach back before the
  // window.
  result.rounds = static_cast<int>(window);
  result.zeros = streak;
  result.netCents = net;
  result.spentCents = spent;
  result.signalMode = modeTitle;
  if (signals.zeroEnabled) {
    result.signals.push_back(
        {JixGodsWarSignal::Kind::zero, "連空", formatInt(streak) + " / " + formatInt(settings.zeroLimit) + " 局",
         "零派彩達 " + formatInt(settings.zeroLimit) + " 局",
         std::min(static_cast<double>(streak) / settings.zeroLimit, 1.0), streak >= settings.zeroLimit});
  }
  if (signals.returnEnabled) {
    result.signals.push_back({JixGodsWarSignal::Kind::returns, "整輪回收",
                              multiple(best) + " / " + multiple(settings.payoutMultiple) + "×", "整輪派彩 ÷ 實際投入",
                              std::min(best / settings.payoutMultiple, 1.0), best >= settings.payoutMultiple});
  }
  if (signals.freeEnabled) {
    result.signals.push_back({JixGodsWarSignal::Kind::free, "免遊完成", formatInt(freeCount) + " 次",
                              "整輪結束並核對入帳", freeCount > 0 ? 1.0 : 0.0, freeCount > 0});
  }
  // Events are pushed in run order, so these are the newest three; alertRoundID takes the newest
  // event's id, which is the round id plus the kind.
  const std::size_t keep = std::min<std::size_t>(events.size(), 3);
  result.signalEvents.assign(events.end() - static_cast<std::ptrdiff_t>(keep), events.end());
  if (!result.signalEvents.empty()) result.alertRoundID = result.signalEvents.back().id;

  // An unsettled round keeps the phase at watching and changes only the texts. Notice needs a
  // ready context and an event fired by the newest round in the window, so an older event does not
  // raise it again.
  if (!context.ready) {
    result.headline = context.freeGameRunning ? "免費局進行中" : "本輪進行中";
    result.detail = "等待整輪入帳；訊號與盈虧在結算後更新。";
  } else if (!result.signalEvents.empty() && newestWindowRound &&
             result.signalEvents.back().roundID == newestWindowRound->id) {
    result.phase = Phase::notice;
    result.headline = result.signalEvents.back().title;
    result.detail = modeTitle + " · 條件已達標，繼續自動偵測。";
  }
  return result;
}

}  // namespace jix::strategy
