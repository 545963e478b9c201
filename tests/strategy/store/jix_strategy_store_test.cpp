/*
 * Drives JixStrategyStore on a fake clock and in-memory defaults through start, sync,
 * refreshClock, stop and member switches. It checks the result the store publishes, each owner's
 * history and the notices about interruptions, failed saves and unreadable lists. A started plan
 * waits until a ready context anchors it, then counts only rounds that start after that anchor. A
 * stale clock, a review, an alert or a scope change ends or freezes the segment. The final part
 * runs two stores side by side, one fed one continuing round list and the other a fresh copy each
 * time, and requires identical results after every change.
 */
#include "strategy/store/jix_strategy_store.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

#include "strategy/store/strategy_fixtures.hpp"
#include "support/fakes/fake_clock.hpp"

namespace jix::strategy {
namespace {

using namespace testing;
using Phase = JixStrategyResult::Phase;

// Two distinct owner keys for the profile-switch tests.
const std::string kOwner = "0123456789abcdef01234567";
const std::string kOtherOwner = "fedcba9876543210fedcba98";

class JixStrategyStoreTest : public ::testing::Test {
 protected:
  // Every test starts with kOwner loaded, so history writes have a profile.
  JixStrategyStoreTest() { store_.switchMember(kOwner); }

  // A fresh slot context at the clock's time with the given rounds.
  JixStrategyContext slot(std::vector<JixStrategyRound> rounds, JixStrategyGame game = JixStrategyGame::seth1) {
    // Builds a context for the given game at the current time holding the given rounds.
    return context(game, std::move(rounds), clock_.nowMs());
  }
  // Rounds that start after the clock's current time, as rounds played after an anchor do.
  std::vector<JixStrategyRound> played(int count, std::int64_t cost = 100, std::int64_t payout = 50) {
    std::vector<JixStrategyRound> rounds;
    // Rounds start at base+1, base+2, and so on. A context synced at base therefore anchors before
    // all of them: played(3) at time T gives starts T+1, T+2 and T+3.
    const std::int64_t base = clock_.nowMs();
    for (int i = 1; i <= count; ++i) {
      rounds.push_back({"p" + platform::text::formatInt(i), kScope, base + i, base + i, cost, payout, std::nullopt,
                        std::nullopt, false});
    }
    return rounds;
  }
  void syncAfter(std::int64_t ms, std::vector<JixStrategyRound> rounds) {
    clock_.advanceMs(ms);
    // The context is always for seth1, slot's default game.
    store_.sync(slot(std::move(rounds)), std::nullopt);
  }

  platform::FakeClock clock_{kT0};
  platform::MemoryDefaults defaults_;
  // Declared after clock_ and defaults_, which it is built from.
  JixStrategyStore store_{defaults_, clock_};
};

TEST_F(JixStrategyStoreTest, StartsWaitingAndAnchorsOnAReadyFreshContext) {
  EXPECT_EQ(store_.result().phase, Phase::idle);
  // observe30 needs a seth1 context before it shows anything but the waiting headline.
  ASSERT_TRUE(store_.start(JixStrategyGame::seth1, JixStrategyKind::observe30, {}));
  EXPECT_EQ(store_.result().headline, "等待戰神賽特");
  auto busy = slot({});
  busy.ready = false;
  store_.sync(busy, std::nullopt);
  EXPECT_EQ(store_.result().headline, "等候本輪結束");

  // Built at the anchor's time, so each of these rounds starts 1 to 3 ms after the anchor.
  const auto rounds = played(3);
  store_.sync(slot({}), std::nullopt);  // the anchor: rounds after it count
  syncAfter(1'000, rounds);
  EXPECT_EQ(store_.result().phase, Phase::watching);
  EXPECT_EQ(store_.result().rounds, 3);
  EXPECT_TRUE(store_.resultMatchesCurrentScope());
}

TEST_F(JixStrategyStoreTest, RefusesAStartThatCannotRunAndKeepsTheRunningPlan) {
  ASSERT_TRUE(store_.start(JixStrategyGame::seth1, JixStrategyKind::observe30, {}));
  // Both refused starts leave the running observe30 plan in place. The godsWar plan is accepted
  // only once roundLimit is raised from 10 to 20.
  EXPECT_FALSE(store_.start(JixStrategyGame::baccarat, JixStrategyKind::observe30, {}));
  auto settings = JixStrategySettings();
  settings.roundLimit = 10;
  EXPECT_FALSE(store_.start(JixStrategyGame::godsWar, JixStrategyKind::godsWarSignals, settings));
  settings.roundLimit = 20;
  EXPECT_EQ(store_.kind(), JixStrategyKind::observe30);
  EXPECT_TRUE(store_.start(JixStrategyGame::godsWar, JixStrategyKind::godsWarSignals, settings));
}

TEST_F(JixStrategyStoreTest, AStaleTickEndsTheSegmentAndRecordsItAsInterrupted) {
  ASSERT_TRUE(store_.start(JixStrategyGame::seth1, JixStrategyKind::observe30, {}));
  store_.sync(slot({}), std::nullopt);
  const auto rounds = played(12);
  syncAfter(1'000, rounds);
  ASSERT_EQ(store_.result().rounds, 12);

  // 3,999 ms after the last context the run still watches. One more millisecond, 4,000 in all,
  // ends the segment.
  clock_.advanceMs(3'999);
  store_.refreshClock();
  EXPECT_EQ(store_.result().phase, Phase::watching);
  clock_.advanceMs(1);
  store_.refreshClock();
  EXPECT_EQ(store_.result().headline, "等待戰神賽特");
  EXPECT_EQ(store_.result().detail, "開啟後自動偵測，不需重新選打法。");
  // The ended segment is kept as the interrupted run with its 12 rounds, and is written to history
  // marked interrupted.
  ASSERT_TRUE(store_.interruptedRun());
  EXPECT_EQ(store_.interruptedRun()->rounds, 12);
  ASSERT_EQ(store_.history().size(), 1U);
  EXPECT_EQ(store_.history()[0].interrupted, true);
  EXPECT_EQ(store_.continuityNotice(), "上段已觀察 12 局；連線或機台變動後會重新計數。");

  // The next fresh context starts a new segment with its own record id.
  store_.sync(slot(rounds), std::nullopt);
  auto next = played(2);
  // Renamed because played(2) would reuse the ids p1 and p2 already seen.
  for (auto& round : next) round.id = "next-" + round.id;
  syncAfter(1'000, next);
  store_.stop();
  ASSERT_EQ(store_.history().size(), 2U);
  // history()[0] holds the newer two-round segment, so history is ordered newest first.
  EXPECT_NE(store_.history()[0].id, store_.history()[1].id);
  EXPECT_EQ(store_.history()[0].rounds, 2);
  EXPECT_FALSE(store_.history()[0].interrupted);
  EXPECT_FALSE(store_.historyNotice());
}

TEST_F(JixStrategyStoreTest, ABaccaratAnchorExcludesTheRoundInProgressOnlyOnceBettingHasClosed) {
  // A fresh start each pass. With betting still open the in-progress round counts once it arrives
  // (1 round). With betting closed it was excluded at the anchor (0 rounds).
  for (const bool bettingOpen : {true, false}) {
    ASSERT_TRUE(store_.start(JixStrategyGame::baccarat, JixStrategyKind::banker, {}));
    auto table = context(JixStrategyGame::baccarat, {}, clock_.nowMs());
    table.bettingOpen = bettingOpen;
    table.inProgressRoundID = "7:next";
    store_.sync(table, std::nullopt);
    clock_.advanceMs(10);
    table.receivedAt = clock_.nowMs();
    table.rounds = {
        {"7:next", kScope, clock_.nowMs(), clock_.nowMs(), 0, 0, std::string("banker"), std::nullopt, false}};
    store_.sync(table, std::nullopt);
    EXPECT_EQ(store_.result().rounds, bettingOpen ? 1 : 0) << bettingOpen;
  }
}

TEST_F(JixStrategyStoreTest, LadderConfirmationsAreTakenOnlyWhenAsked) {
  ASSERT_TRUE(store_.start(JixStrategyGame::seth1, JixStrategyKind::ladder, {}));
  store_.sync(slot({}), std::nullopt);
  auto rounds = played(50);
  syncAfter(100, rounds);
  // Fifty rounds bring the first stage confirmation.
  ASSERT_EQ(store_.result().requiresStageConfirmation, 1);

  store_.confirmLadderStage();
  EXPECT_EQ(store_.result().headline, "第二階段 · 0 / 20 局");
  store_.confirmLadderStage();  // nothing is asked now
  EXPECT_EQ(store_.result().headline, "第二階段 · 0 / 20 局");

  // A round that started before the confirmation but arrives after it pauses the run.
  auto late = rounds.back();
  late.id = "late";
  rounds.push_back(late);
  syncAfter(1'000, rounds);
  EXPECT_EQ(store_.result().phase, Phase::paused);
  EXPECT_EQ(store_.result().headline, "確認前的紀錄較晚送達");
  syncAfter(1'000, rounds);
  EXPECT_EQ(store_.result().headline, "確認前的紀錄較晚送達");  // paused: nothing evaluates
}

TEST_F(JixStrategyStoreTest, AnAlertFreezesTheSegmentUntilTheScopeChanges) {
  JixStrategySettings settings;
  // The loss boundary is 1.0; two rounds of cost 100 and payout 50 reach the alert below.
  settings.lossBoundary = 1.0;
  ASSERT_TRUE(store_.start(JixStrategyGame::seth1, JixStrategyKind::sessionGuard, settings));
  store_.sync(slot({}), std::nullopt);
  auto rounds = played(2);
  syncAfter(1'000, rounds);
  ASSERT_EQ(store_.result().headline, "已到停損提醒線");
  const auto frozen = store_.result();
  // p3 starts after the current time, so it would count if the segment were not frozen.
  rounds.push_back(played(3).back());
  syncAfter(1'000, rounds);
  EXPECT_EQ(store_.result(), frozen);
  clock_.advanceMs(10'000);
  store_.refreshClock();
  EXPECT_EQ(store_.result(), frozen);  // stale data does not end a frozen alert

  // Only a new scope releases the frozen alert and starts counting from 0.
  auto moved = slot({});
  moved.scope = "scope-2";
  store_.sync(moved, std::nullopt);
  EXPECT_EQ(store_.result().phase, Phase::watching);
  EXPECT_EQ(store_.result().rounds, 0);
}

TEST_F(JixStrategyStoreTest, AFinishedPlanIsRecordedOnceAndTurnsUnavailableUnderReview) {
  ASSERT_TRUE(store_.start(JixStrategyGame::seth1, JixStrategyKind::observe30, {}));
  store_.sync(slot({}), std::nullopt);
  // Thirty rounds finish observe30 and write one completed record.
  syncAfter(100, played(30));
  ASSERT_EQ(store_.result().phase, Phase::finished);
  ASSERT_EQ(store_.history().size(), 1U);
  EXPECT_TRUE(store_.history()[0].completed);

  auto review = slot({});
  review.reviewRequired = true;
  // A review after finishing marks that record needsReview and withholds suggestions for seth1.
  store_.sync(review, std::nullopt);
  EXPECT_EQ(store_.result().phase, Phase::unavailable);
  EXPECT_EQ(store_.result().headline, "已完成的紀錄待核對");
  EXPECT_EQ(store_.history()[0].needsReview, true);
  EXPECT_TRUE(store_.suggestions(JixStrategyGame::seth1).empty());

  // Stopping a finished plan writes no second record.
  store_.stop();
  EXPECT_EQ(store_.history().size(), 1U);
  EXPECT_FALSE(store_.historyNotice());
}

TEST_F(JixStrategyStoreTest, AFailedWriteStaysQueuedAndARetrySavesIt) {
  ASSERT_TRUE(store_.start(JixStrategyGame::seth1, JixStrategyKind::observe30, {}));
  store_.sync(slot({}), std::nullopt);
  syncAfter(1'000, played(5));
  defaults_.setFailsWrites(true);
  // 5,000 ms passes the 4,000 ms staleness limit, so the segment ends and its write is attempted
  // while writes fail.
  clock_.advanceMs(5'000);
  store_.refreshClock();
  EXPECT_TRUE(store_.historySaveFailed());
  EXPECT_TRUE(store_.canRetryHistorySave());
  EXPECT_EQ(store_.continuityNotice(), "上段已觀察 5 局，但尚未保存；請檢查儲存空間。");

  defaults_.setFailsWrites(false);
  // The queued record is written on retry, and the notice loses its unsaved wording.
  store_.retryHistorySave();
  EXPECT_FALSE(store_.historySaveFailed());
  EXPECT_FALSE(store_.canRetryHistorySave());
  EXPECT_EQ(store_.history().size(), 1U);
  EXPECT_EQ(store_.continuityNotice(), "上段已觀察 5 局；連線或機台變動後會重新計數。");
}

TEST_F(JixStrategyStoreTest, StopWithoutAVerifiedSegmentSaysSoUnlessAWriteFailed) {
  ASSERT_TRUE(store_.start(JixStrategyGame::seth1, JixStrategyKind::observe30, {}));
  store_.stop();
  EXPECT_EQ(store_.historyNotice(), "這次沒有可完整核對的紀錄，未加入推薦。");
  // Stop resets the result to a default-constructed one.
  EXPECT_EQ(store_.result(), JixStrategyResult());

  store_.switchMember(std::nullopt);
  ASSERT_TRUE(store_.start(JixStrategyGame::seth1, JixStrategyKind::observe30, {}));
  store_.sync(slot({}), std::nullopt);
  syncAfter(1'000, played(2));
  // With no member the record cannot be queued, so the store reports a failed save instead of the
  // empty-run notice.
  store_.stop();  // no profile: the record cannot be queued
  EXPECT_TRUE(store_.historySaveFailed());
  EXPECT_FALSE(store_.historyNotice());
}

TEST_F(JixStrategyStoreTest, ProfileSwitchKeepsEachOwnersHistoryApart) {
  ASSERT_TRUE(store_.start(JixStrategyGame::seth1, JixStrategyKind::observe30, {}));
  store_.sync(slot({}), std::nullopt);
  syncAfter(1'000, played(4));
  // Switching to the owner already loaded changes nothing, not even the running plan.
  store_.switchMember(kOwner);  // the same profile: nothing happens
  EXPECT_TRUE(store_.enabled());

  // Another owner sees no history and no running plan. Switching back reloads kOwner's history,
  // where the switch left the segment recorded as interrupted.
  store_.switchMember(kOtherOwner);
  EXPECT_FALSE(store_.enabled());
  EXPECT_TRUE(store_.history().empty());
  store_.switchMember(kOwner);
  ASSERT_EQ(store_.history().size(), 1U);
  EXPECT_EQ(store_.history()[0].interrupted, true);
  EXPECT_EQ(store_.latestInterrupted(JixStrategyGame::seth1), store_.history()[0]);
}

// A corrupt older list beside a readable one: the warning shows, the usual plays still come from
// the readable runs, and reading again goes on without the older list, which stays as stored.
TEST_F(JixStrategyStoreTest, AnUnreadableOlderListNeverHidesTheReadableRunsAndARereadSetsItAside) {
  const auto observe = [this](int rounds) {
    ASSERT_TRUE(store_.start(JixStrategyGame::seth1, JixStrategyKind::observe30, {}));
    store_.sync(slot({}), std::nullopt);
    syncAfter(1'000, played(rounds));
    store_.stop();
  };
  observe(3);
  // The key for the list at version 1; the list at version 2 is broken further down.
  const std::string legacyKey = *JixStrategyHistory::key(kOwner, 1);
  defaults_.setString(legacyKey, "broken");
  store_.switchMember(kOtherOwner);
  // Switching away and back rereads both lists from defaults.
  store_.switchMember(kOwner);
  EXPECT_TRUE(store_.historyReadIssue());
  EXPECT_FALSE(store_.historyUnreadable());
  ASSERT_EQ(store_.history().size(), 1U);
  ASSERT_TRUE(store_.suggestion(JixStrategyGame::seth1));
  EXPECT_EQ(store_.suggestion(JixStrategyGame::seth1)->uses, 1);

  // A reread sets the unreadable older list aside, but leaves the stored string unchanged.
  store_.retryHistoryLoad();
  EXPECT_FALSE(store_.historyReadIssue());
  observe(2);  // a later write reloads the history
  EXPECT_EQ(store_.history().size(), 2U);
  EXPECT_FALSE(store_.historyReadIssue());
  EXPECT_EQ(store_.suggestion(JixStrategyGame::seth1)->uses, 2);
  EXPECT_EQ(defaults_.getString(legacyKey), "broken");

  // The list itself unreadable: nothing is known, and reading again cannot set it aside.
  defaults_.setString(*JixStrategyHistory::key(kOwner, 2), "broken");
  store_.retryHistoryLoad();
  EXPECT_TRUE(store_.historyReadIssue());
  EXPECT_TRUE(store_.historyUnreadable());
  EXPECT_TRUE(store_.history().empty());
  EXPECT_TRUE(store_.suggestions(JixStrategyGame::seth1).empty());
}

TEST_F(JixStrategyStoreTest, AReviewOfOneGameMarksOnlyThatGamesRuns) {
  // One three-round observe30 run per game, each ending on stop.
  for (const auto game : {JixStrategyGame::seth1, JixStrategyGame::seth2}) {
    ASSERT_TRUE(store_.start(game, JixStrategyKind::observe30, {}));
    store_.sync(slot({}, game), std::nullopt);
    const auto rounds = played(3);
    clock_.advanceMs(1'000);
    store_.sync(slot(rounds, game), std::nullopt);
    store_.stop();
  }
  ASSERT_EQ(store_.history().size(), 2U);
  auto review = slot({}, JixStrategyGame::seth2);
  review.reviewRequired = true;
  store_.sync(review, std::nullopt);
  for (const auto& record : store_.history()) {
    // A review of seth2 marks only records whose game is "golden-seth".
    EXPECT_EQ(record.markedForReview(), record.game == "golden-seth") << record.game;
  }
  // The marks are written through, so loading from defaults gives the same history.
  EXPECT_EQ(JixStrategyHistory::load(kOwner, defaults_), store_.history());
  EXPECT_EQ(store_.suggestion(JixStrategyGame::seth1)->uses, 1);
}

TEST_F(JixStrategyStoreTest, PublishesItsOwnWaitingResultsInOrder) {
  struct Row {
    const char* name;
    JixStrategyGame game;
    JixStrategyKind kind;
    std::function<void(JixStrategyContext&)> change;
    const char* headline;
  };
  // Each row starts a new plan over the previous one and applies its change to a fresh context.
  // The review row shows that review wins over a missing ledger, and the fixed-stake row shows
  // that it does not need a ledger.
  const Row rows[] = {
      {"another game", JixStrategyGame::seth1, JixStrategyKind::observe30,
       [](auto& c) { c.game = JixStrategyGame::seth2; }, "等待戰神賽特"},
      {"review before ledger", JixStrategyGame::seth1, JixStrategyKind::observe30,
       [](auto& c) { c.reviewRequired = true, c.hasRoundLedger = false; }, "本局待核對，暫停打法提示"},
      {"no ledger", JixStrategyGame::seth1, JixStrategyKind::observe30, [](auto& c) { c.hasRoundLedger = false; },
       "等待完整逐局連線"},
      {"fixed stake needs no ledger", JixStrategyGame::seth1, JixStrategyKind::fixedStake,
       [](auto& c) { c.hasRoundLedger = false; }, "固定注額偵測中"},
      {"ladder without a mode", JixStrategyGame::godsWar, JixStrategyKind::ladder, [](auto& c) { c.ready = false; },
       "等待辨識目前遊戲模式"},
      {"table not ready", JixStrategyGame::baccarat, JixStrategyKind::banker, [](auto& c) { c.ready = false; },
       "等待牌桌重新開局"},
      {"round in progress", JixStrategyGame::thor1, JixStrategyKind::bigWin, [](auto& c) { c.ready = false; },
       "等候本輪結束"},
  };
  for (const auto& row : rows) {
    ASSERT_TRUE(store_.start(row.game, row.kind, {})) << row.name;
    auto current = slot({}, row.game);
    row.change(current);
    store_.sync(current, std::nullopt);
    EXPECT_EQ(store_.result().headline, row.headline) << row.name;
  }
}

TEST_F(JixStrategyStoreTest, NotifiesOncePerChangeAndNotAtAllWithoutOne) {
  int notices = 0;
  auto connection = store_.changed.connect([&] { ++notices; });
  ASSERT_TRUE(store_.start(JixStrategyGame::seth1, JixStrategyKind::observe30, {}));
  // One notice per change. A refreshClock with nothing stale, a switch to the same member and a
  // confirmation nobody asked for add none.
  EXPECT_EQ(notices, 1);
  store_.refreshClock();
  EXPECT_EQ(notices, 1);
  store_.sync(slot({}), std::nullopt);
  EXPECT_EQ(notices, 2);
  store_.switchMember(kOwner);
  store_.confirmLadderStage();
  EXPECT_EQ(notices, 2);
}

TEST_F(JixStrategyStoreTest, GameCloseWaitsForTheGamePage) {
  ASSERT_TRUE(store_.start(JixStrategyGame::seth2, JixStrategyKind::observe50, {}));
  store_.sync(slot({}, JixStrategyGame::seth2), std::nullopt);
  // After the game closes, the store drops the current game and waits for its page.
  store_.gameDidClose();
  EXPECT_EQ(store_.result().headline, "等待開啟戰神賽特 2");
  EXPECT_FALSE(store_.currentGame());
}

}  // namespace
}  // namespace jix::strategy

namespace jix::strategy {
namespace {

// How the history changes before a sync.
enum class HistoryStep {
  append,
  appendFive,
  // Drops the 3 oldest rounds from the same list.
  dropOldest,
  // Flips the last payout between 0 and 900.
  replaceLast,
  // Erases the round before the last one.
  removeCounted,
  // Re-appends the first round's id at this step's time, breaking id uniqueness.
  repeatExcludedId,
  newScope,
  // Alternates between sessionGuard and observe50.
  newPlan
};

// Two stores see the same syncs: one is handed the rounds as one list that goes on from sync to
// sync, as the context factory hands them, and may extend what it kept; the other is handed each
// history built anew, and recomputes everything. They must decide alike at every step.
//
// With `uniqueIds`, the list carries its producer's promise that no id repeats, as a slot ledger's
// does, and the incremental store may tell the rounds held at the anchor by their positions.
// Some of those rounds carry a page clock running ahead, so only their exclusion keeps them out.
class IncrementalSync {
 public:
  IncrementalSync(JixStrategyGame game, JixStrategyKind kind, bool uniqueIds = false)
      : game_(game), kind_(kind), uniqueIds_(uniqueIds) {
    // Twenty rounds played before the plan. r0, r4, r8, r12 and r16 carry a clock 3,000 ms ahead,
    // so their starts (now+2,200) fall after the anchor taken 1,000 ms later. Only their exclusion
    // at the anchor keeps them out.
    for (int i = 0; i < 20; ++i) append(i % 4 == 0 ? 3'000 : 0);  // played before the plan starts
    promise();
    clock_.advanceMs(1'000);
    start(kind_);
  }

  void apply(HistoryStep step) {
    // Each step moves the clock 1 s, so appended rounds (starting 800 ms before now) begin after
    // the previous sync.
    clock_.advanceMs(1'000);
    switch (step) {
      case HistoryStep::append: append(); break;
      case HistoryStep::appendFive:
        for (int i = 0; i < 5; ++i) append();
        break;
      case HistoryStep::dropOldest: rounds_.dropFront(3); break;
      case HistoryStep::replaceLast: {
        auto list = copy();
        list.back().payout = list.back().payout == 0 ? 900 : 0;
        // A rebuilt list is a new object, so the promise is given again.
        rounds_ = JixStrategyRounds(std::move(list));
        promise();
        break;
      }
      case HistoryStep::removeCounted: {
        auto list = copy();
        list.erase(list.end() - 2);
        rounds_ = JixStrategyRounds(std::move(list));
        promise();
        break;
      }
      case HistoryStep::repeatExcludedId: {
        auto again = rounds_.front();
        again.startedAt = clock_.nowMs() - 800;
        again.settledAt = clock_.nowMs() - 400;
        again.scope = scope_;
        // Pushed onto the same list, so the incremental store sees an id already excluded at the
        // anchor arrive again.
        rounds_.push_back(again);
        break;
      }
      case HistoryStep::newScope: scope_ += "+"; break;
      case HistoryStep::newPlan:
        kind_ = kind_ == JixStrategyKind::sessionGuard ? JixStrategyKind::observe50 : JixStrategyKind::sessionGuard;
        start(kind_);
        break;
    }
    sync();
  }

  void sync() {
    auto context = testing::context(game_, {}, clock_.nowMs());
    context.scope = scope_;
    context.mode = "thor";
    // The incremental store gets the one continuing list. The recomputing store gets a fresh list
    // copied from it each time.
    context.rounds = rounds_;
    incremental_.sync(context, std::nullopt);
    context.rounds = JixStrategyRounds(copy());
    recomputing_.sync(context, std::nullopt);
    // Both are confirmed together so their stages stay in step. A confirmation asked by only one
    // of them shows up as a result mismatch.
    if (incremental_.result().requiresStageConfirmation) {
      incremental_.confirmLadderStage();
      recomputing_.confirmLadderStage();
    }
    // The most rounds ever counted, used to show that a row was not passed with nothing counted.
    counted_ = std::max(counted_, recomputing_.result().rounds);
  }

  [[nodiscard]] const JixStrategyResult& incremental() const { return incremental_.result(); }
  [[nodiscard]] const JixStrategyResult& recomputed() const { return recomputing_.result(); }
  [[nodiscard]] int mostCounted() const { return counted_; }

 private:
  void start(JixStrategyKind kind) {
    JixStrategySettings settings;
    settings.roundLimit = 60;
    ASSERT_TRUE(incremental_.start(game_, kind, settings));
    ASSERT_TRUE(recomputing_.start(game_, kind, settings));
    sync();  // the anchor
  }
  void promise() {
    if (uniqueIds_) rounds_.promiseUniqueIds();
  }
  void append(std::int64_t aheadMs = 0) {
    const int index = next_++;
    const std::int64_t now = clock_.nowMs() + aheadMs;
    // Worked numbers: r5 pays 200 and r6 pays 0, since indexes divisible by 3 pay 0 and the rest
    // pay (index % 7) * 40. r0, r11 and r22 are free games.
    rounds_.push_back({"r" + platform::text::formatInt(index), scope_, now - 800, now - 400, 100,
                       index % 3 == 0 ? 0 : (index % 7) * 40, std::nullopt, std::string("thor"), index % 11 == 0});
  }
  [[nodiscard]] std::vector<JixStrategyRound> copy() const { return {rounds_.begin(), rounds_.end()}; }

  JixStrategyGame game_;
  JixStrategyKind kind_;
  bool uniqueIds_;
  std::string scope_ = testing::kScope;
  JixStrategyRounds rounds_;
  int next_ = 0;
  int counted_ = 0;
  platform::FakeClock clock_{testing::kT0};
  platform::MemoryDefaults defaults_;
  JixStrategyStore incremental_{defaults_, clock_};
  JixStrategyStore recomputing_{defaults_, clock_};
};

TEST(JixStrategyStoreIncrementalTest, DecidesAsAStoreThatRecomputesEverySync) {
  using enum HistoryStep;
  struct Row {
    const char* name;
    JixStrategyGame game;
    JixStrategyKind kind;
    std::vector<std::pair<HistoryStep, int>> steps;  // each step, repeated
  };
  const std::vector<Row> rows{
      {"ladder through its stages", JixStrategyGame::seth1, JixStrategyKind::ladder, {{append, 95}, {appendFive, 6}}},
      {"appends at the cap",
       JixStrategyGame::seth1,
       JixStrategyKind::ladder,
       {{append, 10}, {dropOldest, 1}, {append, 5}, {dropOldest, 8}}},
      {"ledger trimmed past the counted rounds",
       JixStrategyGame::seth1,
       JixStrategyKind::sessionGuard,
       {{append, 12}, {dropOldest, 12}, {append, 4}}},
      {"last round replaced",
       JixStrategyGame::seth1,
       JixStrategyKind::sessionGuard,
       {{append, 6}, {replaceLast, 1}, {append, 3}, {replaceLast, 2}}},
      {"counted round removed",
       JixStrategyGame::seth1,
       JixStrategyKind::observe30,
       {{appendFive, 2}, {removeCounted, 1}, {append, 4}}},
      {"an excluded id again",
       JixStrategyGame::seth1,
       JixStrategyKind::observe30,
       {{append, 3}, {repeatExcludedId, 2}, {append, 2}}},
      {"scope changes", JixStrategyGame::seth1, JixStrategyKind::ladder, {{append, 4}, {newScope, 1}, {append, 6}}},
      {"plan changes",
       JixStrategyGame::seth1,
       JixStrategyKind::sessionGuard,
       {{append, 4}, {newPlan, 1}, {append, 5}, {newPlan, 1}, {appendFive, 1}}},
      {"signals over a window",
       JixStrategyGame::godsWar,
       JixStrategyKind::godsWarSignals,
       {{appendFive, 14}, {dropOldest, 5}, {replaceLast, 1}, {append, 3}}},
  };
  for (const auto& row : rows) {
    for (const bool uniqueIds : {false, true}) {
      if (uniqueIds &&
          std::ranges::any_of(row.steps, [](const auto& step) { return step.first == repeatExcludedId; })) {
        continue;  // the promise would be broken
      }
      IncrementalSync run(row.game, row.kind, uniqueIds);
      int step = 0;
      for (const auto& [change, times] : row.steps) {
        for (int i = 0; i < times; ++i, ++step) {
          run.apply(change);
          // The step index runs across all of a row's steps, so a failure names the exact sync.
          ASSERT_EQ(run.incremental(), run.recomputed())
              << row.name << (uniqueIds ? " (unique ids)" : "") << ", step " << step;
        }
      }
      EXPECT_GT(run.mostCounted(), 0) << row.name << ": some rounds counted";
    }
  }
}

}  // namespace
}  // namespace jix::strategy
