/*
 * Evaluates one strategy plan against a context and returns the phase, headline and counters to
 * show. The public evaluate first checks settings, scope, freshness, review, table readiness and
 * whether a round ledger exists. It hands the Gods-of-War signals plan to its own evaluator; for
 * the rest, selectRounds picks the scope's settled rounds in settlement order with each id once,
 * and evaluate dispatches to one of five private evaluators by plan kind. Each evaluator walks
 * those rounds oldest first and stops at the first round that meets a stopping condition;
 * otherwise it reports progress. Baccarat plans keep a running same-side streak (SideRun), and
 * slot plans keep cent totals and a zero-payout streak (SlotTally), with nothing kept between
 * calls.
 */
#include "strategy/store/jix_strategy_evaluator.hpp"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string_view>

#include "platform/text.hpp"
#include "strategy/store/jix_gods_war_evaluator.hpp"

namespace jix::strategy {
namespace {

using Phase = JixStrategyResult::Phase;
using platform::text::formatInt;

// Only these two count as sides: SideRun skips ties and any other text, and sameSideRun returns 0
// on text that is neither a side nor a tie.
bool isSide(const std::string& winner) { return winner == "banker" || winner == "player"; }

// The Chinese label of the side; anything but "banker" gets the player label.
std::string sideText(const std::string& side) { return side == "banker" ? "莊" : "閒"; }

// The baccarat plans' history, kept incrementally: the plans ask for the side after every round,
// and recounting the whole history each time would make a long shoe quadratic.
struct SideRun {
  // The last side seen, empty until the first banker or player result.
  std::optional<std::string> last;
  // Length of the current streak of `last`; ties leave it unchanged, so banker, tie, banker gives
  // 2.
  int run = 0;

  void append(const std::string& winner) {
    if (!isSide(winner)) return;
    if (last == winner) {
      ++run;
    } else {
      last = winner;
      run = 1;
    }
  }
};

// The banker plan always watches banker. The follow and oppose plans wait until the streak reaches
// confirmationCount(pace), then follow the streak's side or take the other one. With a count of 2
// and history player, player, followTwo gives player and opposeTwo gives banker.
std::optional<std::string> directionOf(JixStrategyKind kind, const SideRun& history, JixBaccaratPace pace) {
  if (kind == JixStrategyKind::banker) return std::string("banker");
  if (kind != JixStrategyKind::followTwo && kind != JixStrategyKind::opposeTwo) return std::nullopt;
  if (history.run < confirmationCount(pace) || !history.last) return std::nullopt;
  if (kind == JixStrategyKind::followTwo) return *history.last;
  return std::string(*history.last == "banker" ? "player" : "banker");
}

JixStrategyResult evaluateBaccarat(JixStrategyKind kind, const JixStrategySettings& settings,
                                   const JixStrategyAnchor& anchor, const JixStrategyContext& context,
                                   const std::vector<const JixStrategyRound*>& rounds) {
  JixStrategyResult result = JixStrategyResult::plain(Phase::watching, "方案觀察中");
  SideRun history;
  const JixBaccaratPace pace = settings.baccaratPace;
  // Each round is scored against the prediction made from the history before it, and is appended
  // to the history only after scoring, so a round never predicts itself.
  for (const JixStrategyRound* round : rounds) {
    if (!round->baccaratValid()) continue;
    const auto predicted = directionOf(kind, history, pace);
    // Rounds before the anchor or excluded are not scored but still feed the history below, so a
    // streak begun before the plan was anchored can already confirm a direction.
    if (round->settledAt >= anchor.at && !anchor.excluded.contains(round->id)) {
      // Ties count in result.rounds and in ties but never as a hit or miss; a win while there is
      // no prediction yet counts only as a round.
      if (*round->winner == "tie") {
        ++result.ties;
      } else if (predicted) {
        ++(*round->winner == *predicted ? result.hits : result.misses);
      }
      ++result.rounds;
    }
    history.append(*round->winner);
    // Once the counted rounds reach the limit, later rounds neither score nor change the history.
    if (result.rounds >= settings.roundLimit) break;
  }
  if (result.rounds >= settings.roundLimit) {
    result.phase = Phase::finished;
    result.headline = "本次觀察完成";
    result.detail = "公開開牌觀察成績，沒有計算你的實際輸贏。";
    return result;
  }
  // The prediction for the next round comes from the whole history, including rounds that were not
  // counted.
  result.nextSide = directionOf(kind, history, pace);
  const int needed = confirmationCount(pace);
  if (result.nextSide) {
    // bettingOpen decides whether the side applies to the round now taking bets or to the next
    // one.
    result.headline = std::string(context.bettingOpen ? "本局" : "下一局") + "觀察：" + sideText(*result.nextSide);
    std::string first;
    if (kind == JixStrategyKind::banker) {
      first = "固定觀察莊方";
    } else {
      // The run shown is capped at the confirmation count, so a streak of 5 with a count of 2
      // reads 2.
      first = std::string(title(pace)) + " · 最近 " + formatInt(std::min(needed, history.run)) + " 局" +
              sideText(history.last.value_or("player")) + "，" +
              (kind == JixStrategyKind::followTwo ? "跟勢" : "反向") + "觀察";
    }
    result.detail = first + "\n" + formatInt(result.hits) + " 次符合 · " + formatInt(result.misses) +
                    " 次未符合 · 和局 " + formatInt(result.ties) + " 次";
  } else {
    // With no prediction yet, shows progress toward confirmation such as 1/2, or a wait for the
    // first valid result when no side has been seen.
    result.headline = history.run >= 1 ? "同向 " + formatInt(history.run) + "/" + formatInt(needed) + " · 等候確認"
                                       : std::string("等候第一局有效開牌");
    result.detail = std::string(title(pace)) + " · " + summary(pace) + "；和局不打斷觀察。";
  }
  return result;
}

// A slot round counts when it is valid, started at or after the anchor and not excluded; the
// baccarat plan compares settlement time instead.
bool countsForSlot(const JixStrategyRound& round, const JixStrategyAnchor& anchor) {
  return round.slotValid() && round.startedAt >= anchor.at && !anchor.excluded.contains(round.id);
}

// The money and zero-payout streak of the counted slot rounds so far.
struct SlotTally {
  // Net result in cents: the sum of payout minus cost.
  std::int64_t net = 0;
  std::int64_t spent = 0;
  // Consecutive zero-payout rounds ending at the latest counted round; any paying round resets it
  // to 0.
  int streak = 0;

  void count(const JixStrategyRound& round) {
    net += round.payout - round.cost;
    spent += round.cost;
    streak = round.payout == 0 ? streak + 1 : 0;
  }
};

// Payout as a multiple of the round's cost: a payout of 5000 against a cost of 100 gives 50.
double ratio(const JixStrategyRound& round) {
  return static_cast<double>(round.payout) / static_cast<double>(round.cost);
}

JixStrategyResult evaluateSessionGuard(const JixStrategySettings& settings, const JixStrategyAnchor& anchor,
                                       const std::vector<const JixStrategyRound*>& rounds) {
  using strategy_money::cents;
  JixStrategyResult result = JixStrategyResult::plain(Phase::watching, "方案觀察中");
  SlotTally tally;
  // References into tally, so they follow each count() below.
  auto& [net, spent, streak] = tally;
  for (const JixStrategyRound* round : rounds) {
    if (!countsForSlot(*round, anchor)) continue;
    ++result.rounds;
    tally.count(*round);
    std::optional<std::string> headline;
    // Checks run in this order and only the first one met is reported: loss, spend, profit, zero
    // streak, big win, then the round limit. Boundaries are converted with strategy_money::cents
    // to compare with the cent totals.
    if (settings.lossBoundary && net <= -cents(*settings.lossBoundary)) {
      headline = "已到停損提醒線";
    } else if (settings.spendBoundary && spent >= cents(*settings.spendBoundary)) {
      headline = "已到累計投入提醒線";
    } else if (settings.profitBoundary && net >= cents(*settings.profitBoundary)) {
      headline = "已到停利提醒線";
    } else if (settings.guardZeroPayout && streak >= settings.zeroLimit) {
      headline = "已連續 " + formatInt(streak) + " 局零派彩";
    } else if (settings.guardBigWin && settings.payoutMultiple <= ratio(*round)) {
      headline = "整輪派彩已達 " + strategy_money::whole(settings.payoutMultiple) + " 倍";
    } else if (result.rounds >= settings.roundLimit) {
      headline = formatInt(settings.roundLimit) + " 局觀察完成";
    }
    // The round that met a condition ends the walk; later rounds are ignored and its id becomes
    // alertRoundID.
    if (headline) {
      result.phase = Phase::notice;
      result.observationEndedByAlert = true;
      result.alertRoundID = round->id;
      result.headline = std::move(*headline);
      result.detail = "本段提醒已停在達標局；請自行在遊戲內決定停止或換機。";
      result.netCents = net;
      result.spentCents = spent;
      result.zeros = streak;
      return result;
    }
  }
  // No condition met: the result stays watching and carries the totals so far.
  result.headline = "智慧守護中";
  result.detail = formatInt(result.rounds) + " / " + formatInt(settings.roundLimit) + " 局 · 免費局整輪結算後更新";
  result.netCents = net;
  result.spentCents = spent;
  result.zeros = streak;
  return result;
}

JixStrategyResult evaluateFixedStake(const JixStrategySettings& settings, const JixStrategyAnchor& anchor,
                                     const JixStrategyContext& context,
                                     const std::vector<const JixStrategyRound*>& rounds) {
  using strategy_money::amount;
  JixStrategyResult result = JixStrategyResult::plain(Phase::watching, "方案觀察中");
  std::int64_t net = 0;
  // Without a round ledger only the stake comparison after the loop runs; evaluate lets this plan
  // through without one.
  if (context.hasRoundLedger) {
    for (const JixStrategyRound* round : rounds) {
      if (!countsForSlot(*round, anchor)) continue;
      ++result.rounds;
      net += round->payout - round->cost;
      result.netCents = net;
      // Net is converted from cents to currency units for the comparison: a boundary of 10 stops
      // once net is -1000 cents or lower.
      if (settings.lossBoundary && static_cast<double>(net) / 100.0 <= -*settings.lossBoundary) {
        result.phase = Phase::notice;
        result.observationEndedByAlert = true;
        result.headline = "已到你設定的虧損界線";
        result.detail = "先停看；不自動加注或換機。";
        return result;
      }
      const double cost = static_cast<double>(round->cost) / 100.0;
      // Half a cent of tolerance: with a starting stake of 1.00, a round costing 101 cents raises
      // the notice and one costing 100 does not.
      if (anchor.stake && *anchor.stake + 0.005 < cost) {
        result.phase = Phase::notice;
        result.observationEndedByAlert = true;
        result.headline = "投入高於起始單注";
        result.detail = "實際投入 " + amount(cost) + " · 起始單注 " + amount(*anchor.stake);
        return result;
      }
      // The limit is checked after both alerts, so the last round can still raise an alert instead
      // of finishing.
      if (result.rounds >= settings.roundLimit) {
        result.phase = Phase::finished;
        result.headline = formatInt(settings.roundLimit) + " 局觀察完成";
        result.detail = "本房紀錄已完成，可重新啟用。";
        return result;
      }
    }
    result.netCents = net;
  }
  // A live stake that differs from the starting stake gives a notice without ending the
  // observation; a non-finite value on either side counts as unchanged.
  if (!anchor.stake) {
    result.headline = "固定注額偵測中";
    result.detail = "等待目前單注";
  } else if (context.stake && std::isfinite(*context.stake) && std::isfinite(*anchor.stake) &&
             std::fabs(*anchor.stake - *context.stake) > 0.005) {
    result.phase = Phase::notice;
    result.headline = "單注已變更";
    result.detail = "起始 " + amount(*anchor.stake) + " · 目前 " + amount(*context.stake);
  } else {
    result.headline = "固定注額偵測中";
    result.detail = "起始單注 " + amount(*anchor.stake);
  }
  return result;
}

JixStrategyResult evaluateObservation(JixStrategyKind kind, const JixStrategySettings& settings,
                                      const JixStrategyAnchor& anchor,
                                      const std::vector<const JixStrategyRound*>& rounds) {
  JixStrategyResult result = JixStrategyResult::plain(Phase::watching, "方案觀察中");
  // The observe plans have fixed limits; zeroPayout and bigWin use the limit from the settings.
  const int limit = kind == JixStrategyKind::observe30   ? 30
                    : kind == JixStrategyKind::observe50 ? 50
                                                         : settings.roundLimit;
  SlotTally tally;
  const auto& [net, spent, streak] = tally;
  for (const JixStrategyRound* round : rounds) {
    if (!countsForSlot(*round, anchor)) continue;
    ++result.rounds;
    tally.count(*round);
    // Counters are written each round, so an early return carries the totals up to that round.
    result.zeros = streak;
    result.netCents = net;
    std::optional<std::string> alert;
    // Only the first condition is taken per round, in this order. The plan kind decides whether
    // the zero-streak or big-win check runs at all, and reaching the limit finishes the plan
    // instead of raising an alert.
    if (settings.lossBoundary && static_cast<double>(net) / 100.0 <= -*settings.lossBoundary) {
      alert = "已到你設定的虧損界線";
    } else if (kind == JixStrategyKind::zeroPayout && streak >= settings.zeroLimit) {
      alert = "已連續 " + formatInt(streak) + " 局零派彩";
    } else if (kind == JixStrategyKind::bigWin && settings.payoutMultiple <= ratio(*round)) {
      alert = "派彩已達 " + strategy_money::whole(settings.payoutMultiple) + " 倍";
    } else if (result.rounds >= limit) {
      result.phase = Phase::finished;
      result.headline = formatInt(limit) + " 局觀察完成";
      result.detail = "本房完整循環已記錄；可重新啟用或確認換房。";
      return result;
    }
    if (alert) {
      result.phase = Phase::notice;
      result.observationEndedByAlert = true;
      result.headline = std::move(*alert);
      result.detail = "先停看；換機由你在遊戲內確認。";
      return result;
    }
  }
  result.netCents = net;
  if (kind == JixStrategyKind::bigWin) {
    result.detail = "派彩達 " + strategy_money::whole(settings.payoutMultiple) + " 倍時提醒";
  } else if (kind == JixStrategyKind::zeroPayout) {
    result.detail = "連續零派彩 " + formatInt(streak) + " / " + formatInt(settings.zeroLimit) + " 局";
  } else {
    result.detail = formatInt(result.rounds) + " / " + formatInt(limit) + " 局 · 免費遊戲合併整輪計算";
  }
  return result;
}

struct LadderStage {
  std::string headline;
  double stake;
};

// Maps the counted rounds to a stage and its reference stake: 0–49 base, 50–69 first probe, 70–89
// second probe, 90 and up attack. Both probe bands show as the second stage, each counting from
// its own start, so n = 75 reads 5 / 20 with ladderProbe2.
LadderStage ladderStage(const JixStrategySettings& settings, int n) {
  if (n < 50) return {"第一階段 · " + formatInt(n) + " / 50 局", settings.ladderBase};
  if (n < 70) return {"第二階段 · " + formatInt(n - 50) + " / 20 局", settings.ladderProbe1};
  if (n < 90) return {"第二階段 · " + formatInt(n - 70) + " / 20 局", settings.ladderProbe2};
  return {"第三階段 · " + formatInt(n - 90) + " / 30 局", settings.ladderAttack};
}

JixStrategyResult evaluateStakePlan(JixStrategyKind kind, const JixStrategySettings& settings,
                                    const JixStrategyAnchor& anchor, const JixStrategyContext& context,
                                    const std::vector<const JixStrategyRound*>& rounds, int ladderApproval,
                                    const std::vector<std::int64_t>& ladderConfirmedAt) {
  // The ladder runs up to 120 rounds in stages; the other kind handled here runs 50 rounds at a
  // flat stake.
  const bool ladder = kind == JixStrategyKind::ladder;
  const bool godsWar = context.game == JixStrategyGame::godsWar;
  // For Gods of War the anchor must name one of the two modes and the live mode must still match
  // it; otherwise nothing is counted.
  if (godsWar && (!anchor.mode || (*anchor.mode != "thor" && *anchor.mode != "seth") || context.mode != anchor.mode)) {
    return JixStrategyResult::plain(Phase::waiting, "遊戲模式已變更，請重新啟用");
  }
  JixStrategyResult result = JixStrategyResult::plain(Phase::watching, "方案觀察中");
  const int limit = ladder ? 120 : 50;
  int n = 0;
  std::int64_t net = 0;
  std::int64_t spent = 0;
  // Writes the counters into result and returns a copy. Callers that need more fields call it for
  // this side effect and then set those fields on result.
  const auto withCounters = [&](Phase phase, std::string headline, std::string detail) {
    result.phase = phase;
    result.headline = std::move(headline);
    result.detail = std::move(detail);
    result.rounds = n;
    result.netCents = net;
    result.spentCents = spent;
    return result;
  };
  static constexpr const char* kRestart = "請重新啟用打法，從下一個完整回合開始。";
  for (const JixStrategyRound* round : rounds) {
    if (!countsForSlot(*round, anchor)) continue;
    // Rounds of the other Gods-of-War mode are skipped rather than ending the plan.
    if (godsWar && round->mode != anchor.mode) continue;
    if (n >= limit) break;
    if (ladder) {
      // n counts the rounds before this one, so the 51st round needs the first approval and the
      // 91st the second. A round past a stage without that approval means play went on before
      // confirming, and the plan pauses.
      if ((n >= 50 && ladderApproval < 1) || (n >= 90 && ladderApproval < 2)) {
        return withCounters(Phase::paused, "等待確認時已有新局", kRestart);
      }
      // A round that started at or before the matching confirmation time was played before the
      // user confirmed, even if its record arrived later. Index 0 guards rounds from the 51st on
      // and index 1 those from the 91st on.
      if (n >= 50 && !ladderConfirmedAt.empty() &&
          (ladderConfirmedAt[0] >= round->startedAt ||
           (n >= 90 && ladderConfirmedAt.size() >= 2 && ladderConfirmedAt[1] >= round->startedAt))) {
        return withCounters(Phase::paused, "確認前的紀錄較晚送達", kRestart);
      }
    }
    // Taken before the increment, so the big-win check applies from the 91st counted round on.
    const bool attackStage = n >= 90;
    ++n;
    net += round->payout - round->cost;
    spent += round->cost;
    if (settings.lossBoundary && net <= -strategy_money::cents(*settings.lossBoundary)) {
      withCounters(Phase::notice, "已到你設定的虧損提醒", "請自行確認遊戲。");
      result.observationEndedByAlert = true;
      return result;
    }
    if (ladder && attackStage && settings.guardBigWin && settings.payoutMultiple <= ratio(*round)) {
      withCounters(Phase::notice, "已到你設定的大獎提醒",
                   "本輪派彩達 " + strategy_money::whole(settings.payoutMultiple) + " 倍；請自行決定下一步。");
      result.observationEndedByAlert = true;
      result.alertRoundID = round->id;
      return result;
    }
    // The flat plan ends at the first counted free-game round, after that round's money is added.
    if (!ladder && round->freeGame) {
      return withCounters(Phase::finished, "本輪免費局已結算", "共觀察 " + formatInt(n) + " 局；是否換機由你決定。");
    }
  }
  result.rounds = n;
  result.netCents = net;
  result.spentCents = spent;
  if (!ladder) {
    if (n >= 50) {
      result.phase = Phase::finished;
      result.headline = "50 局觀察完成";
      result.detail = "可自行評估下一步；目前不會自動購買免費局。";
    } else {
      result.headline = "平轉觀察 · " + formatInt(n) + " / 50 局";
      result.suggestedStake = settings.flatStake;
      result.detail = "參考單注 " + strategy_money::amount(settings.flatStake) + "；只觀察，不會自動下注。";
    }
    return result;
  }
  // The loop pauses past 50 rounds without approval 1 and past 90 without approval 2. So while a
  // confirmation is awaited n stops at 50 or 90, and the 90 check must come first so that one
  // approval asks for the second confirmation.
  if (n >= 120) {
    result.phase = Phase::finished;
    result.headline = "第三階段 30 局完成";
    result.detail = "本次 120 局觀察完成；請自行決定下一步。";
  } else if (n >= 90 && ladderApproval <= 1) {
    result.phase = Phase::notice;
    result.headline = "試探期完成，確認下一步";
    result.detail = "倍率與歷史結果不能證明下一局走勢。";
    result.requiresStageConfirmation = 2;
  } else if (n >= 50 && ladderApproval <= 0) {
    result.phase = Phase::notice;
    result.headline = "前 50 局完成，確認下一步";
    result.detail = "房間冷熱無法由近期結果確認。";
    result.requiresStageConfirmation = 1;
  } else {
    auto stage = ladderStage(settings, n);
    result.headline = std::move(stage.headline);
    result.suggestedStake = stage.stake;
    result.detail = "參考單注 " + strategy_money::amount(stage.stake) + "；只觀察，不會自動下注。";
  }
  return result;
}

}  // namespace

// Returns 0 at any entry that is neither a side nor a tie, whatever came before it; ties are
// skipped.
int JixStrategyEvaluator::sameSideRun(const std::vector<std::string>& history) {
  SideRun run;
  for (const auto& entry : history) {
    if (!isSide(entry) && entry != "tie") return 0;
    run.append(entry);
  }
  return run.run;
}

std::optional<std::string> JixStrategyEvaluator::direction(JixStrategyKind kind,
                                                           const std::vector<std::string>& history,
                                                           JixBaccaratPace pace) {
  if (kind == JixStrategyKind::banker) return std::string("banker");
  if (kind != JixStrategyKind::followTwo && kind != JixStrategyKind::opposeTwo) return std::nullopt;
  // Checking the run through sameSideRun also rejects a list with unknown entries before the
  // streak is rebuilt for directionOf.
  const int run = sameSideRun(history);
  if (run < confirmationCount(pace)) return std::nullopt;
  SideRun last;
  for (const auto& entry : history) last.append(entry);
  return directionOf(kind, last, pace);
}

std::vector<const JixStrategyRound*> JixStrategyEvaluator::selectRounds(
    const JixStrategyAnchor& anchor, const JixStrategyContext& context, std::int64_t now,
    const std::function<bool(const JixStrategyRound&)>& keep) {
  return selectRounds(anchor, context.rounds, now, keep);
}

std::vector<const JixStrategyRound*> JixStrategyEvaluator::selectRounds(
    const JixStrategyAnchor& anchor, const JixStrategyRounds& rounds, std::int64_t now,
    const std::function<bool(const JixStrategyRound&)>& keep) {
  std::vector<const JixStrategyRound*> selected;
  selected.reserve(rounds.size());
  for (const auto& round : rounds) {
    // A round is kept only when it is in the anchor's scope, has settled by now and passes keep if
    // one is given. keep runs before de-duplication, so a record it rejects cannot hide a later
    // one of the same id.
    if (round.scope == anchor.scope && round.settledAt <= now && (!keep || keep(round))) selected.push_back(&round);
  }
  const auto earlier = [](const JixStrategyRound* a, const JixStrategyRound* b) {
    // Settlement time first, then id. Rounds that settle at the same time get a fixed order, and
    // stable_sort keeps store order among records of the same id.
    if (a->settledAt != b->settledAt) return a->settledAt < b->settledAt;
    return a->id < b->id;
  };
  // The stores keep their rounds in settlement order, so the sort is usually a single pass.
  if (!std::is_sorted(selected.begin(), selected.end(), earlier)) {
    std::stable_sort(selected.begin(), selected.end(), earlier);
  }
  // Each id keeps its first round. An open-addressing table of the kept rounds answers "seen
  // before" without an allocation per round: this runs on every message over thousands of rounds.
  std::size_t capacity = 16;
  while (capacity < selected.size() * 2) capacity *= 2;
  // Capacity is a power of two at least twice the number of rounds, so the table is at most half
  // full and every probe finds a free slot; 20 rounds give 64.
  std::vector<const JixStrategyRound*> kept(capacity, nullptr);
  const std::size_t mask = capacity - 1;
  const std::hash<std::string_view> hash;
  std::erase_if(selected, [&](const JixStrategyRound* round) {
    // Linear probing from the id's hash. erase_if visits the rounds in sorted order, so the
    // earliest record of an id takes the slot and later records with that id are removed.
    for (std::size_t slot = hash(round->id) & mask;; slot = (slot + 1) & mask) {
      if (!kept[slot]) {
        kept[slot] = round;
        return false;
      }
      if (kept[slot]->id == round->id) return true;
    }
  });
  return selected;
}

JixStrategyResult JixStrategyEvaluator::evaluate(JixStrategyKind kind, const JixStrategySettings& settings,
                                                 const JixStrategyAnchor& anchor, const JixStrategyContext& context,
                                                 std::int64_t now, int ladderApproval,
                                                 const std::vector<std::int64_t>& ladderConfirmedAt) {
  return evaluate(kind, settings, anchor, context, context.rounds, now, ladderApproval, ladderConfirmedAt);
}

JixStrategyResult JixStrategyEvaluator::evaluate(JixStrategyKind kind, const JixStrategySettings& settings,
                                                 const JixStrategyAnchor& anchor, const JixStrategyContext& context,
                                                 const JixStrategyRounds& roundList, std::int64_t now,
                                                 int ladderApproval,
                                                 const std::vector<std::int64_t>& ladderConfirmedAt) {
  // Settings and scope come first: a plan that can never apply to this context says so even while
  // the data is stale, and review is checked before readiness because a reviewed table must not
  // look like one merely waiting for its next round.
  if (!settings.valid() || !supports(kind, context.game) || anchor.scope != context.scope) {
    return JixStrategyResult::plain(Phase::unavailable, "方案條件待核對");
  }
  if (!context.fresh(now)) {
    return JixStrategyResult::plain(Phase::waiting, "等待遊戲連線", "接回已核對資料後繼續顯示。");
  }
  if (context.reviewRequired) return JixStrategyResult::plain(Phase::waiting, "本局待核對，暫停打法提示");
  if (context.game == JixStrategyGame::baccarat && !context.ready) {
    return JixStrategyResult::plain(Phase::waiting, "等待牌桌重新開局");
  }
  // The fixed-stake plan can still compare stakes without a ledger; every other plan needs the
  // rounds.
  if (kind != JixStrategyKind::fixedStake && !context.hasRoundLedger) {
    return JixStrategyResult::plain(Phase::waiting, "等待完整逐局連線", "連接已核對版本後自動開始。");
  }
  if (kind == JixStrategyKind::godsWarSignals) {
    // Handled before selectRounds, since that evaluator selects its own rounds with a keep filter.
    return JixGodsWarEvaluator::evaluate(settings, anchor, context, roundList, now);
  }

  const auto rounds = selectRounds(anchor, roundList, now);
  switch (kind) {
    case JixStrategyKind::banker:
    case JixStrategyKind::followTwo:
    case JixStrategyKind::opposeTwo: return evaluateBaccarat(kind, settings, anchor, context, rounds);
    case JixStrategyKind::sessionGuard: return evaluateSessionGuard(settings, anchor, rounds);
    case JixStrategyKind::fixedStake: return evaluateFixedStake(settings, anchor, context, rounds);
    case JixStrategyKind::observe30:
    case JixStrategyKind::observe50:
    case JixStrategyKind::zeroPayout:
    case JixStrategyKind::bigWin: return evaluateObservation(kind, settings, anchor, rounds);
    case JixStrategyKind::ladder:
    case JixStrategyKind::flatTail:
      return evaluateStakePlan(kind, settings, anchor, context, rounds, ladderApproval, ladderConfirmedAt);
    // Already handled above; this case and any kind not listed fall through to the unavailable
    // result.
    case JixStrategyKind::godsWarSignals: break;
  }
  return JixStrategyResult::plain(Phase::unavailable, "方案條件待核對");
}

}  // namespace jix::strategy
