/*
 * Runs one plan at a time over the contexts the reader supplies. `start` sets the game, kind and
 * settings, `sync` stores each new context, and `start`, `sync`, `confirmLadderStage` and
 * `refreshClock` all end in `evaluate`. `evaluate` decides whether the anchor (the point the plan
 * counts from) still stands, makes a new one once a context is ready, and hands the rounds after
 * it to the evaluator. Public changes go through `changes_.assign` inside `changes_.batch()`.
 * Finished and alert-ended results are held and republished until the run is cleared, and data
 * under review is never saved to history.
 */
#include "strategy/store/jix_strategy_store.hpp"

#include <algorithm>

#include "platform/uuid.hpp"
#include "strategy/store/jix_strategy_evaluator.hpp"

namespace jix::strategy {
namespace {

using Phase = JixStrategyResult::Phase;

// Only "thor" and "seth" count as a known mode; an absent mode is not valid.
bool validMode(const std::optional<std::string>& mode) { return mode && (*mode == "thor" || *mode == "seth"); }

std::string newRunID() { return platform::Uuid::random().uppercase(); }

}  // namespace

JixStrategyStore::JixStrategyStore(platform::Defaults& historyDefaults, const platform::Clock& clock)
    : historyDefaults_(historyDefaults), clock_(clock), historyRunID_(newRunID()) {}

// Mode matters only for godsWar. For any other game, or with no game set, any two modes match.
bool JixStrategyStore::sameMode(const std::optional<std::string>& a, const std::optional<std::string>& b) const {
  return game_.get() != JixStrategyGame::godsWar || a == b;
}

void JixStrategyStore::publish(JixStrategyResult result) { changes_.assign(result_, std::move(result)); }

std::optional<JixStrategyGame> JixStrategyStore::currentGame() const {
  if (!latest_) return std::nullopt;
  return latest_->game;
}

bool JixStrategyStore::canReadCurrentRounds() const { return latest_ && latest_->hasRoundLedger; }

std::optional<std::string> JixStrategyStore::currentMode() const {
  // No mode is reported from a stale context or from one under review.
  if (!latest_ || !latest_->fresh(clockNow()) || latest_->reviewRequired) return std::nullopt;
  return latest_->mode;
}

bool JixStrategyStore::hasExcludedHistory() const {
  // Reported only when the latest context belongs to the plan's game.
  return latest_ && game_.get() == latest_->game && latest_->hasExcludedHistory;
}

bool JixStrategyStore::resultMatchesCurrentScope() const {
  // True only when a plan and an anchor exist and the latest context is connected, of the plan's
  // game, not under review, and in the anchor's scope and mode.
  return game_.get() && latest_ && anchor_ && latest_->game == *game_.get() && latest_->connected &&
         !latest_->reviewRequired && latest_->scope == anchor_->scope && sameMode(latest_->mode, anchor_->mode);
}

bool JixStrategyStore::start(JixStrategyGame game, JixStrategyKind kind, const JixStrategySettings& settings,
                             std::optional<std::int64_t> now) {
  // For godsWarSignals with the zero guard on, roundLimit must be at least zeroLimit. For example,
  // 10 rounds against a zero limit of 20 is refused.
  if (!supports(kind, game) || !settings.valid()) return false;
  if (kind == JixStrategyKind::godsWarSignals && settings.godsWar.zeroEnabled &&
      settings.roundLimit < settings.zeroLimit) {
    return false;
  }
  auto batch = changes_.batch();
  const std::int64_t at = now.value_or(clockNow());
  // The running plan's history is saved first, while game, kind and settings still describe that
  // plan.
  saveCurrentHistory(at, false);
  changes_.assign(game_, game);
  changes_.assign(kind_, kind);
  changes_.assign(settings_, settings);
  clearRun();
  // A fresh run id, so the new plan's history is not recorded under the old run.
  historyRunID_ = newRunID();
  changes_.assign(historyNotice_, std::nullopt);
  evaluate(at);
  return true;
}

void JixStrategyStore::pause() {
  if (!kind_.get()) return;
  auto batch = changes_.batch();
  saveCurrentHistory(clockNow(), false);
  paused_ = true;
  // The last result is republished with only its phase and texts changed. `evaluate` does nothing
  // while paused_ is set, and only `clearRun` clears it.
  JixStrategyResult paused = result_.get();
  paused.phase = Phase::paused;
  paused.headline = "方案已暫停";
  paused.detail = "重新啟用會從新的一段開始。";
  publish(std::move(paused));
}

void JixStrategyStore::stop(std::optional<std::int64_t> now) {
  auto batch = changes_.batch();
  saveCurrentHistory(now.value_or(clockNow()), false);
  // The notice appears only when a plan ran, nothing from it was saved, and no save failure is
  // already being shown.
  if (kind_.get() && !historyRunSaved_ && !historySaveFailed_.get()) {
    changes_.assign(historyNotice_, std::string("這次沒有可完整核對的紀錄，未加入推薦。"));
  }
  clearPlan();
}

void JixStrategyStore::clearPlan() {
  changes_.assign(game_, std::nullopt);
  changes_.assign(kind_, std::nullopt);
  clearRun();
  publish(JixStrategyResult());
}

void JixStrategyStore::clearRun() {
  anchor_.reset();
  finishedResult_.reset();
  endedAlertResult_.reset();
  paused_ = false;
  ladderApproval_ = 0;
  ladderConfirmedAt_.clear();
  historyRunEligible_ = false;
  historyRunSaved_ = false;
  lastVerifiedCheckpoint_.reset();
  changes_.assign(interruptedRun_, std::nullopt);
}

void JixStrategyStore::confirmLadderStage(std::optional<std::int64_t> now) {
  if (kind_.get() != JixStrategyKind::ladder || paused_) return;
  const auto& requested = result_.get().requiresStageConfirmation;
  // Only the next stage is accepted. For example, with approval 1, a request for stage 2 goes
  // through, while a request for stage 3 is ignored.
  if (!requested || *requested != ladderApproval_ + 1) return;
  const std::int64_t at = now.value_or(clockNow());
  // Confirmation needs a fresh, ready context of the plan's game that is not under review and has
  // no free game running.
  if (!latest_ || latest_->game != game_.get() || !latest_->fresh(at) || !latest_->ready || latest_->reviewRequired ||
      latest_->freeGameRunning) {
    return;
  }
  auto batch = changes_.batch();
  ladderApproval_ = *requested;
  ladderConfirmedAt_.push_back(at);
  evaluate(at);
}

void JixStrategyStore::sync(const JixStrategyContext& context, std::optional<std::int64_t> now) {
  auto batch = changes_.batch();
  // Held finished or alert results of this game are replaced by unavailable ones, so a record now
  // under review is not shown as final.
  if (context.reviewRequired) {
    applyReviewMarks(context);
    if (game_.get() == context.game) {
      static constexpr const char* kExcluded = "部分資料已暫時排除，請重新啟用觀察。";
      if (finishedResult_)
        finishedResult_ = JixStrategyResult::plain(Phase::unavailable, "已完成的紀錄待核對", kExcluded);
      if (endedAlertResult_)
        endedAlertResult_ = JixStrategyResult::plain(Phase::unavailable, "提醒紀錄待核對", kExcluded);
    }
  }
  latest_ = context;
  evaluate(now.value_or(clockNow()));
}

void JixStrategyStore::refreshClock() {
  auto batch = changes_.batch();
  evaluate(clockNow());
}

void JixStrategyStore::gameDidClose() {
  auto batch = changes_.batch();
  // The interrupted checkpoint is preserved before the context and anchor are dropped.
  preserveInterruptedCheckpoint();
  latest_.reset();
  anchor_.reset();
  historyRunEligible_ = false;
  if (kind_.get() && game_.get() && !paused_ && !finishedResult_ && !endedAlertResult_) {
    publish(JixStrategyResult::plain(Phase::waiting, "等待開啟" + std::string(title(*game_.get()))));
  }
}

void JixStrategyStore::reset() {
  auto batch = changes_.batch();
  preserveInterruptedCheckpoint();
  clearPlan();
  latest_.reset();
  changes_.assign(historyNotice_, std::nullopt);
}

void JixStrategyStore::switchMember(const std::optional<std::string>& profileKey) {
  // Calling again with the same key changes nothing. Otherwise the plan is cleared and history is
  // reloaded for the new owner, and any unsaved history is retried.
  if (profileKey == historyOwner_) return;
  auto batch = changes_.batch();
  preserveInterruptedCheckpoint();
  clearPlan();
  latest_.reset();
  changes_.assign(historyNotice_, std::nullopt);
  historyOwner_ = profileKey;
  reloadHistory();
  changes_.assign(historySaveFailed_, false);
  retryHistorySave();
}

// Requires latest_ to be set. When ids are unique, the rounds before the anchor are remembered by
// lineage and end position instead of by ids. For example, lineage 7 at first position 100 with 50
// rounds gives heldEnd 150, so only positions 150 and later can count.
void JixStrategyStore::makeAnchor(std::int64_t now) {
  const JixStrategyContext& context = *latest_;
  JixStrategyAnchor anchor;
  anchor.scope = context.scope;
  anchor.at = now;
  anchor.stake = context.stake;
  anchor.mode = context.mode;
  if (context.game != JixStrategyGame::baccarat && context.rounds.uniqueIds()) {
    // Tens of thousands of ids copied into a set took longer than a frame: the positions say it.
    anchor.heldLineage = context.rounds.lineage();
    anchor.heldEnd = context.rounds.firstPosition() + context.rounds.size();
    anchor.held = context.rounds;
  } else {
    anchor.excluded.reserve(context.rounds.size() + 1);
    for (const auto& round : context.rounds) anchor.excluded.insert(round.id);
  }
  // While bets are still taken the round in progress can be joined, so it counts; once betting
  // has closed, the user could not have started with it.
  if (!context.bettingOpen && context.inProgressRoundID) anchor.excluded.insert(*context.inProgressRoundID);
  anchor_ = std::move(anchor);
  // A new generation makes `countableRounds` start its kept list over.
  ++anchorGeneration_;
  ladderApproval_ = 0;
  ladderConfirmedAt_.clear();
  historyRunID_ = newRunID();
  historyRunEligible_ = true;
  historyRunSaved_ = false;
}

// Requires anchor_ for any game but baccarat. The result is kept in countable_ between calls, so
// each call converts only the positions it has not seen.
const JixStrategyRounds& JixStrategyStore::countableRounds(const JixStrategyContext& context) {
  if (context.game == JixStrategyGame::baccarat) return context.rounds;
  JixStrategyAnchor& anchor = *anchor_;
  const JixStrategyRounds& rounds = context.rounds;
  if (anchor.heldLineage != 0 && anchor.heldLineage != rounds.lineage()) {
    // Positions of another lineage say nothing about the held rounds: from now on their ids do.
    anchor.excluded.reserve(anchor.excluded.size() + anchor.held.size());
    for (const auto& round : anchor.held) anchor.excluded.insert(round.id);
    anchor.heldLineage = 0;
    anchor.heldEnd = 0;
    anchor.held.clear();
  }
  const std::uint64_t first = rounds.firstPosition();
  const std::uint64_t end = first + rounds.size();
  auto& kept = countable_;
  // Only a list that went on from the one last seen is extended: same anchor, same lineage, no
  // older round back at the front and none gone from the end. Anything else starts over.
  const bool extends = kept.anchorGeneration == anchorGeneration_ && rounds.lineage() != 0 &&
                       kept.lineage == rounds.lineage() && first >= kept.first && end >= kept.end;
  if (!extends) {
    kept = CountableRounds{anchorGeneration_, rounds.lineage(), first, first, {}, {}};
  }
  std::size_t dropped = 0;
  while (dropped < kept.positions.size() && kept.positions[dropped] < first) ++dropped;
  kept.positions.erase(kept.positions.begin(), kept.positions.begin() + static_cast<std::ptrdiff_t>(dropped));
  kept.rounds.dropFront(dropped);
  // Starting at the largest of these skips rounds already converted, rounds no longer in the list,
  // and rounds held before the anchor. After a start over, kept.end equals first.
  for (std::uint64_t position = std::max({kept.end, first, anchor.heldEnd}); position < end; ++position) {
    const JixStrategyRound& round = rounds[static_cast<std::size_t>(position - first)];
    if (round.scope != anchor.scope || anchor.excluded.contains(round.id)) continue;
    kept.rounds.push_back(round);
    kept.positions.push_back(position);
  }
  kept.first = first;
  kept.end = end;
  return kept.rounds;
}

void JixStrategyStore::evaluate(std::int64_t now) {
  if (!game_.get() || !kind_.get() || paused_) return;
  const JixStrategyGame game = *game_.get();
  const JixStrategyKind kind = *kind_.get();
  // A finished result is republished unchanged until the run is cleared.
  if (finishedResult_) {
    publish(*finishedResult_);
    return;
  }
  if (endedAlertResult_) {
    const bool keep = [&] {
      // The alert result stays unless a fresh context of this game, not under review, shows
      // another scope or another known godsWar mode.
      if (endedAlertResult_->phase == Phase::unavailable || !anchor_ || !latest_) return true;
      if (latest_->game != game || !latest_->fresh(now) || latest_->reviewRequired) return true;
      return latest_->scope == anchor_->scope &&
             (game != JixStrategyGame::godsWar || !validMode(latest_->mode) || latest_->mode == anchor_->mode);
    }();
    if (keep) {
      publish(*endedAlertResult_);
      return;
    }
    endedAlertResult_.reset();
  }
  const auto endSegment = [&] {
    preserveInterruptedCheckpoint();
    anchor_.reset();
    historyRunEligible_ = false;
  };
  if (!latest_ || latest_->game != game || !latest_->fresh(now)) {
    endSegment();
    publish(JixStrategyResult::plain(Phase::waiting, "等待" + std::string(title(game)),
                                     "開啟後自動偵測，不需重新選打法。"));
    return;
  }
  const JixStrategyContext& context = *latest_;
  if (context.reviewRequired) {
    // Data under review is never recorded, not even as an interrupted segment.
    lastVerifiedCheckpoint_.reset();
    anchor_.reset();
    historyRunEligible_ = false;
    publish(JixStrategyResult::plain(Phase::waiting, "本局待核對，暫停打法提示"));
    return;
  }
  // Only fixedStake can run without a round ledger.
  if (kind != JixStrategyKind::fixedStake && !context.hasRoundLedger) {
    endSegment();
    publish(JixStrategyResult::plain(Phase::waiting, "等待完整逐局連線", "連接已核對版本後自動開始。"));
    return;
  }
  if ((kind == JixStrategyKind::ladder || kind == JixStrategyKind::flatTail) && game == JixStrategyGame::godsWar &&
      !validMode(context.mode)) {
    publish(JixStrategyResult::plain(Phase::waiting, "等待辨識目前遊戲模式"));
    return;
  }
  const bool anchorStands = anchor_ && anchor_->scope == context.scope && sameMode(context.mode, anchor_->mode);
  if (!anchorStands) {
    if (anchor_) preserveInterruptedCheckpoint();
    // No new anchor is made until the context is ready.
    if (!context.ready) {
      if (game == JixStrategyGame::baccarat) {
        publish(JixStrategyResult::plain(Phase::waiting, "等待牌桌重新開局"));
      } else {
        publish(JixStrategyResult::plain(Phase::waiting, "等候本輪結束", "結束後，會從完整一局開始觀察。"));
      }
      return;
    }
    makeAnchor(now);
  }
  auto result = JixStrategyEvaluator::evaluate(kind, settings_.get(), *anchor_, context, countableRounds(context), now,
                                               ladderApproval_, ladderConfirmedAt_);
  publish(result);
  // The checkpoint is remembered after publishing, from the result just evaluated.
  rememberVerifiedCheckpoint(now);
  // A paused result stops further evaluation, an alert ending is held, and a finished run is saved
  // to history and held.
  if (result.phase == Phase::paused) {
    paused_ = true;
  } else if (result.phase == Phase::notice && result.observationEndedByAlert) {
    endedAlertResult_ = result;
  } else if (result.phase == Phase::finished) {
    saveCurrentHistory(now, true);
    finishedResult_ = result;
  }
}

}  // namespace jix::strategy
