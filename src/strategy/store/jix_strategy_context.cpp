/*
 * Holds the validity rules for slot and baccarat rounds, the freshness check of a context, the
 * status texts derived from a result's phase, and the progress bar each plan kind shows.
 */
#include "strategy/store/jix_strategy_context.hpp"

#include <algorithm>
#include <array>

#include "platform/money.hpp"
#include "strategy/store/jix_strategy_settings.hpp"

namespace jix::strategy {
namespace {

constexpr std::int64_t kMaxRoundCents = platform::money::kMaxCents;

}  // namespace

bool JixStrategyRound::slotValid() const {
  // A winner marks a baccarat record, so a slot round must have none. Both amounts stay within the
  // platform money maximum, and cost is at least one cent.
  return !id.empty() && startedAt > 0 && settledAt >= startedAt && cost >= 1 && cost <= kMaxRoundCents && payout >= 0 &&
         payout <= kMaxRoundCents && !winner;
}

bool JixStrategyRound::baccaratValid() const {
  // The reverse of slotValid: a baccarat round carries one of three winners and no amounts.
  return !id.empty() && settledAt >= 1 && winner && (*winner == "banker" || *winner == "player" || *winner == "tie") &&
         cost == 0 && payout == 0;
}

bool JixStrategyContext::fresh(std::int64_t now) const {
  // A receive time after now fails before any subtraction. Example: a slot context received at
  // 5,000 is fresh at 8,000 (age 3,000 under 4,000) and stale at 9,000.
  if (!connected || now < receivedAt) return false;
  const std::int64_t limit = game == JixStrategyGame::baccarat ? kBaccaratFreshMs : kSlotFreshMs;
  // The session passes page-supplied check times, which may be anywhere in the int64 range: an
  // age that does not fit is far beyond any limit.
  std::int64_t age = 0;
  if (__builtin_sub_overflow(now, receivedAt, &age)) return false;
  return age < limit;
}

JixStrategyResult JixStrategyResult::plain(Phase phase, std::string headline, std::string detail) {
  JixStrategyResult result;
  result.phase = phase;
  result.headline = std::move(headline);
  result.detail = std::move(detail);
  return result;
}

std::optional<std::string> JixStrategyResult::observationEndMessage() const {
  if (phase == Phase::notice && observationEndedByAlert) {
    return "本段統計停在提醒這一局，後續局數不計入；遊戲不會自動停止。";
  }
  if (phase == Phase::finished) return "這段觀察已結束；後續局數不計入，遊戲不會自動停止。";
  if (phase == Phase::paused) return "觀察已暫停；遊戲不會自動停止。";
  return std::nullopt;
}

bool JixStrategyResult::showsLivePulse() const {
  if (phase == Phase::watching) return true;
  return phase == Phase::notice && !observationEndedByAlert && !requiresStageConfirmation;
}

std::string JixStrategyResult::indicatorStatus() const {
  // Idle, waiting and unavailable share the fallback text after the switch.
  switch (phase) {
    case Phase::watching: return "觀察資料已更新";
    case Phase::notice:
      if (observationEndedByAlert) return "本段提醒已達標";
      if (requiresStageConfirmation) return "等待確認下一階段";
      return "觀察資料已更新";
    case Phase::finished: return "觀察完成";
    case Phase::paused: return "觀察已暫停";
    case Phase::idle:
    case Phase::waiting:
    case Phase::unavailable: break;
  }
  return "等待資料";
}

std::string_view rawValue(JixStrategyResult::Phase phase) {
  static constexpr std::array<std::string_view, 7> kNames{"idle",     "waiting", "watching",   "notice",
                                                          "finished", "paused",  "unavailable"};
  return kNames[static_cast<std::size_t>(phase)];
}

JixStrategyProgress JixStrategyProgress::make(JixStrategyKind kind, const JixStrategySettings& settings,
                                              const JixStrategyResult& result) {
  const int r = result.rounds;
  const int m = std::max(r, 0);
  switch (kind) {
    case JixStrategyKind::observe30: return {"觀察局數", std::min(m, 30), 30};
    case JixStrategyKind::observe50:
    case JixStrategyKind::flatTail: return {"觀察局數", std::min(m, 50), 50};
    // The ladder runs stages of 50, 40 and 30 rounds. At exactly 50 or 90 the bar shows the
    // earlier stage full while that stage's confirmation is pending or no stake is suggested, and
    // the next stage at 0 otherwise. Example: 70 rounds show 20 of 40, and 130 rounds show 30 of
    // 30.
    case JixStrategyKind::ladder: {
      if (r < 50) return {"第一階段", m, 50};
      if (r == 50) {
        if (result.requiresStageConfirmation == 1 || !result.suggestedStake) return {"第一階段", 50, 50};
        return {"第二階段", 0, 40};
      }
      if (r < 90) return {"第二階段", r - 50, 40};
      if (r == 90) {
        if (result.requiresStageConfirmation == 2 || !result.suggestedStake) return {"第二階段", 40, 40};
        return {"第三階段", 0, 30};
      }
      return {"第三階段", std::min(m, 120) - 90, 30};
    }
    default: {
      // A roundLimit of zero or less is shown against a total of 1.
      const int total = std::max(settings.roundLimit, 1);
      return {"觀察局數", std::min(m, total), total};
    }
  }
}

}  // namespace jix::strategy
