/*
 * Tests JixRoomSwitchStore, which runs one machine switch from a single approval. It moves from
 * synchronizing through preparing, sent and verifying to completed, or to failed or uncertain. The
 * flow is driven by awaitFresh, resume, event, returned, observe, tick and the failure calls.
 * Times are milliseconds around kT: an approval is usable for 15,000 ms, a reading counts as fresh
 * for 4,000 ms, and a whole switch lasts 45,000 ms. The tests also check the detail, headline,
 * consumed ids and change notices the store exposes, and that an uncertain switch is never resent.
 */
#include "radar/store/jix_room_switch_store.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "support/room_switches.hpp"

namespace jix::radar {
namespace {

using Phase = JixRoomSwitchStore::Phase;
using test::RoomSwitches;

// kT is the base time in milliseconds that the approvals and readings below are built around.
constexpr std::int64_t kT = 1'700'000'000'000;
const std::string kMember = "member";
// kRefused is the detail the store shows whenever it refuses an approval.
const std::string kRefused = "請先開啟同款遊戲，並等本輪與免費局結算完成。";

JixRoomSwitchContext ready(std::int64_t checkedAt, std::string room = "77") {
  return RoomSwitches::readyContext(kMember, checkedAt, std::move(room));
}

// A store that accepted an approval of machine 42 given at kT, at kT.
struct Started {
  JixRoomSwitchStore store;
  JixRoomSwitchApproval approval = RoomSwitches::approval(kT);
  // Builds the approval and a ready reading at kT through the RoomSwitches fixture. Every test
  // that uses Started begins in synchronizing.
  Started() { EXPECT_TRUE(store.awaitFresh(approval, ready(kT), kT)); }
  // Moves on to preparing with a fresh reading of machine 77 at `now`.
  void prepare(std::int64_t now = kT) { ASSERT_TRUE(store.resume(ready(now), now)); }
  // send() goes through preparing and then the "sent" event, leaving the store in sent.
  void send() {
    prepare();
    store.event(approval.id, "sent", std::nullopt);
    ASSERT_EQ(store.phase(), Phase::sent);
  }
};

TEST(JixRoomSwitchGameState, TheFirstStateThatAppliesWithItsHint) {
  using S = JixRoomSwitchGameState;
  struct Row {
    const char* name;
    std::optional<std::string> spin;
    std::optional<bool> autoActive;
    bool free;
    bool pending;
    S expected;
    const char* hint;
  };
  // evaluate picks the first state that applies: a free series, then automatic spinning with a
  // round pending, then a pending round or the "spining" status, then unknown for a missing or
  // other status or an unknown auto flag. Only "idle" with auto known to be off is ready.
  const Row rows[] = {
      {"free series first", "idle", true, true, true, S::free, "請等免費局結束後再換機。"},
      {"automatic before a round", "idle", true, false, true, S::automatic, "請先停止自動轉，再等這輪結束。"},
      {"round in progress", "idle", false, false, true, S::settling, "請等這輪結算完成後再換機。"},
      {"no spin status", std::nullopt, false, false, false, S::unknown, "請回到遊戲，等待 JIX 同步遊戲狀態。"},
      {"spinning", "spining", false, false, false, S::settling, "請等這輪結算完成後再換機。"},
      {"idle and auto known off", "idle", false, false, false, S::ready, "遊戲已準備好。"},
      {"idle but auto unknown", "idle", std::nullopt, false, false, S::unknown, "請回到遊戲，等待 JIX 同步遊戲狀態。"},
      {"other status", "stopped", false, false, false, S::unknown, "請回到遊戲，等待 JIX 同步遊戲狀態。"},
  };
  for (const auto& row : rows) {
    const S state = S::evaluate(row.spin, row.autoActive, row.free, row.pending);
    EXPECT_EQ(state, row.expected) << row.name;
    EXPECT_EQ(state.hint(), row.hint) << row.name;
  }
}

TEST(JixRoomSwitchContext, ReadyOnlyForAFreshReadingOfAnIdleGameOnARoom) {
  struct Row {
    const char* name;
    std::int64_t age;
    void (*change)(JixRoomSwitchContext&);
    bool ready;
  };
  // A reading is ready only when its age is 0 to 3,999 ms, the member is set, the state is not
  // "stale", the spin is not "spining", and the number is canonical and non-zero. "007" passes
  // because it canonicalises to "7".
  const Row rows[] = {
      {"fresh", 0, [](JixRoomSwitchContext&) {}, true},
      {"3,999 ms old", 3'999, [](JixRoomSwitchContext&) {}, true},
      {"4,000 ms old", 4'000, [](JixRoomSwitchContext&) {}, false},
      {"from the future", -1, [](JixRoomSwitchContext&) {}, false},
      {"no member", 0, [](JixRoomSwitchContext& c) { c.member.clear(); }, false},
      {"stale reader", 0, [](JixRoomSwitchContext& c) { c.state = "stale"; }, false},
      {"spinning", 0, [](JixRoomSwitchContext& c) { c.spinStatus = "spining"; }, false},
      {"room 0", 0, [](JixRoomSwitchContext& c) { c.number = "0"; }, false},
      {"room 007", 0, [](JixRoomSwitchContext& c) { c.number = "007"; }, true},
  };
  for (const auto& row : rows) {
    auto context = ready(kT - row.age);
    row.change(context);
    EXPECT_EQ(context.ready(kT), row.ready) << row.name;
  }
  // A page's time far in the past must not wrap around into "fresh".
  EXPECT_FALSE(ready(std::numeric_limits<std::int64_t>::min()).ready(kT));
}

TEST(JixRoomSwitchStore, AcceptsAnApprovalUntil14999MillisecondsAfterItWasGiven) {
  struct Row {
    std::int64_t now;
    bool accepted;
  };
  // An approval given at kT is accepted from kT to kT + 14,999 and refused 1 ms earlier or at kT +
  // 15,000. Acceptance records the start time and member and marks the id as consumed. Refusal
  // sets failed with kRefused and keeps no approval.
  for (const Row row : {Row{kT - 1, false}, Row{kT, true}, Row{kT + 14'999, true}, Row{kT + 15'000, false}}) {
    JixRoomSwitchStore store;
    const bool accepted = store.awaitFresh(RoomSwitches::approval(kT), ready(row.now), row.now);
    EXPECT_EQ(accepted, row.accepted) << row.now - kT;
    if (row.accepted) {
      EXPECT_EQ(store.phase(), Phase::synchronizing);
      EXPECT_EQ(store.detail(), "同步最新牌局狀態後才會換機。");
      EXPECT_EQ(store.startedAt(), row.now);
      EXPECT_EQ(store.member(), kMember);
      EXPECT_TRUE(store.consumed().contains(std::string(32, 'a')));
    } else {
      EXPECT_EQ(store.phase(), Phase::failed);
      EXPECT_EQ(store.detail(), kRefused);
      EXPECT_FALSE(store.approval());
    }
  }
}

TEST(JixRoomSwitchStore, RefusesAnApprovalForAGameThatCannotSwitch) {
  struct Row {
    const char* name;
    void (*change)(JixRoomSwitchApproval&, std::optional<JixRoomSwitchContext>&);
    bool accepted;
  };
  // A stale reader is enough to begin, since resume later waits for a fresh reading. A reader in
  // review, no reading, no member, a different game or version, a free series, a pending round or
  // an invalid approval is refused.
  const Row rows[] = {
      {"as given", [](auto&, auto&) {}, true},
      {"a stale reading is enough to begin", [](auto&, auto& c) { c->state = "stale"; }, true},
      {"reader in review", [](auto&, auto& c) { c->state = "review"; }, false},
      {"no reading", [](auto&, auto& c) { c.reset(); }, false},
      {"no profile", [](auto&, auto& c) { c->member.clear(); }, false},
      {"another game", [](auto&, auto& c) { c->game = "egyptian-mythology", c->version = "v3.4.31_3"; }, false},
      {"another version", [](auto&, auto& c) { c->version = "v1.1.5_9"; }, false},
      {"free series running", [](auto&, auto& c) { c->freeActive = true; }, false},
      {"round in progress", [](auto&, auto& c) { c->hasPending = true; }, false},
      {"invalid approval", [](auto& a, auto&) { a.revision = std::string(63, 'b'); }, false},
  };
  for (const auto& row : rows) {
    JixRoomSwitchStore store;
    auto approval = RoomSwitches::approval(kT);
    std::optional<JixRoomSwitchContext> context = ready(kT);
    row.change(approval, context);
    EXPECT_EQ(store.awaitFresh(approval, context, kT), row.accepted) << row.name;
    if (!row.accepted) {
      EXPECT_EQ(store.detail(), kRefused) << row.name;
    }
  }
}

TEST(JixRoomSwitchStore, AnApprovalStartsOneSwitchAtMost) {
  Started started;
  auto& store = started.store;
  // While it runs, the same approval again is ignored.
  EXPECT_FALSE(store.awaitFresh(started.approval, ready(kT), kT));
  EXPECT_EQ(store.phase(), Phase::synchronizing);
  store.synchronizationStopped(started.approval.id);
  // Once it ended, the same approval is refused.
  EXPECT_FALSE(store.awaitFresh(started.approval, ready(kT + 1), kT + 1));
  EXPECT_EQ(store.detail(), kRefused);
  // A reset forgets the ids; the age limit then keeps the old approval from being replayed.
  store.reset();
  // reset clears the consumed ids, yet at kT + 15,000 the approval is too old to be accepted
  // again.
  EXPECT_FALSE(store.awaitFresh(started.approval, ready(kT + 15'000), kT + 15'000));
}

TEST(JixRoomSwitchStore, ResumesOnlyOnAFreshReadingTakenSinceTheStart) {
  struct Row {
    const char* name;
    std::int64_t now;
    JixRoomSwitchContext context;
    Phase phase;
    const char* detail;
    bool send;
  };
  auto other = [](auto change) {
    auto context = ready(kT + 100);
    change(context);
    return context;
  };
  // resume sends only for a reading taken at or after the start, under 4,000 ms old, with the
  // approval under 15,000 ms old, for the same member and a non-stale reader. For example, a
  // reading at kT + 100 checked at kT + 4,099 is 3,999 ms old and passes, while at kT + 4,100 it
  // fails. A free series keeps synchronizing with its hint. A reading already on "042" completes
  // without sending.
  const Row rows[] = {
      {"fresh, another machine", kT + 100, ready(kT + 100), Phase::preparing, "由 JIX 操作遊戲原本的換機入口。", true},
      {"3,999 ms old", kT + 4'099, ready(kT + 100), Phase::preparing, "由 JIX 操作遊戲原本的換機入口。", true},
      {"4,000 ms old", kT + 4'100, ready(kT + 100), Phase::synchronizing, "同步最新牌局狀態後才會換機。", false},
      {"read before the start", kT, ready(kT - 1), Phase::synchronizing, "同步最新牌局狀態後才會換機。", false},
      {"approval 14,999 ms old", kT + 14'999, ready(kT + 14'999), Phase::preparing, "由 JIX 操作遊戲原本的換機入口。",
       true},
      {"approval 15,000 ms old", kT + 15'000, ready(kT + 15'000), Phase::synchronizing, "同步最新牌局狀態後才會換機。",
       false},
      {"another profile", kT + 100, other([](auto& c) { c.member = "else"; }), Phase::synchronizing,
       "同步最新牌局狀態後才會換機。", false},
      {"reader stale, game idle", kT + 100, other([](auto& c) { c.state = "stale"; }), Phase::synchronizing,
       "同步最新牌局狀態後才會換機。", false},
      {"free series started", kT + 100, other([](auto& c) { c.freeActive = true; }), Phase::synchronizing,
       "請等免費局結束後再換機。", false},
      {"already on the target", kT + 100, other([](auto& c) { c.number = "042"; }), Phase::completed,
       "遊戲目前已在這台。", false},
  };
  for (const auto& row : rows) {
    Started started;
    EXPECT_EQ(started.store.resume(row.context, row.now), row.send) << row.name;
    EXPECT_EQ(started.store.phase(), row.phase) << row.name;
    EXPECT_EQ(started.store.detail(), row.detail) << row.name;
  }
}

TEST(JixRoomSwitchStore, ASynchronizationThatTimesOutSaysWhatTheGameLastWaitedFor) {
  Started waiting;
  // With no hint recorded, the timeout detail says no usable state was read.
  waiting.store.synchronizationTimedOut(waiting.approval.id);
  EXPECT_EQ(waiting.store.detail(), "尚未讀到可換機狀態，沒有送出換機。請等遊戲連線後再試。");

  Started inFree;
  auto free = ready(kT + 100);
  free.freeActive = true;
  EXPECT_FALSE(inFree.store.resume(free, kT + 100));
  EXPECT_EQ(inFree.store.synchronizationHint(), "請等免費局結束後再換機。");
  // A timeout for another id is ignored. A timeout for the switch's own id fails with the last
  // hint as the detail and keeps the approval for display.
  inFree.store.synchronizationTimedOut("another id");
  EXPECT_EQ(inFree.store.phase(), Phase::synchronizing);
  inFree.store.synchronizationTimedOut(inFree.approval.id);
  EXPECT_EQ(inFree.store.phase(), Phase::failed);
  EXPECT_EQ(inFree.store.detail(), "請等免費局結束後再換機。");
  EXPECT_TRUE(inFree.store.approval());
  EXPECT_EQ(inFree.store.headline(), "換機未完成");
}

TEST(JixRoomSwitchStore, EachOperationFromEachPhase) {
  // How far a switch got before the operation: synchronizing, preparing, sent, verifying, uncertain.
  enum class From { synchronizing, preparing, sent, verifying, uncertain };
  struct Row {
    const char* name;
    From from;
    void (*operation)(JixRoomSwitchStore&, const std::string& id);
    Phase phase;
    const char* detail;  // nullptr: unchanged
  };
  const char* kBlockedSent = "尚未確認結果，不會自動重送換機。";
  const char* kReconnecting = "遊戲正在重新連線，換機結果仍待核對。";
  const char* kRejected = "遊戲目前無法切到這台，請選其他空機。";
  using S = JixRoomSwitchStore;
  // A nullptr detail means the row expects the detail unchanged and no change notice. Answers and
  // events for another approval, and answers arriving before preparing, leave the store alone. A
  // "blocked" answer after the send turns uncertain instead of failed, because the switch may
  // already have happened.
  const Row rows[] = {
      {"stopped", From::synchronizing, [](S& s, auto& id) { s.synchronizationStopped(id); }, Phase::failed,
       "遊戲連線已中斷，沒有送出換機。請重新連接。"},
      {"invalidated", From::synchronizing, [](S& s, auto& id) { s.synchronizationInvalidated(id); }, Phase::failed,
       "房間資料已更新或連線中斷，沒有送出換機。請重新選擇。"},
      {"stopped after the send", From::sent, [](S& s, auto& id) { s.synchronizationStopped(id); }, Phase::sent,
       nullptr},
      {"answer sent while preparing", From::preparing, [](S& s, auto& id) { s.returned(id, "sent", std::nullopt); },
       Phase::sent, "已送出一次換機，等待遊戲回報。"},
      {"answer sent after the event", From::sent, [](S& s, auto& id) { s.returned(id, "sent", std::nullopt); },
       Phase::sent, nullptr},
      {"answer sent while synchronizing", From::synchronizing,
       [](S& s, auto& id) { s.returned(id, "sent", std::nullopt); }, Phase::synchronizing, nullptr},
      {"occupied while preparing", From::preparing, [](S& s, auto& id) { s.returned(id, "blocked", "occupied"); },
       Phase::failed, "這台目前有人使用或已鎖定，請選其他空機。"},
      {"busy while preparing", From::preparing, [](S& s, auto& id) { s.returned(id, "blocked", "busy"); },
       Phase::failed, "請先停止自動轉，並等本輪與免費局結算完成。"},
      {"changed while preparing", From::preparing, [](S& s, auto& id) { s.returned(id, "blocked", "changed"); },
       Phase::failed, "遊戲或目前機台已變更，請重新確認。"},
      {"missing while preparing", From::preparing, [](S& s, auto& id) { s.returned(id, "blocked", "missing"); },
       Phase::failed, "目前找不到這台，請更新雷達後再試。"},
      {"pending while preparing", From::preparing, [](S& s, auto& id) { s.returned(id, "blocked", "pending"); },
       Phase::failed, "上次換機尚待確認，請先回遊戲查看目前機台，稍後再試。"},
      {"timeout while preparing", From::preparing, [](S& s, auto& id) { s.returned(id, "blocked", "timeout"); },
       Phase::failed, "遊戲回應逾時，沒有自動重試。"},
      {"unsupported while preparing", From::preparing, [](S& s, auto& id) { s.returned(id, "blocked", "unsupported"); },
       Phase::failed, "目前遊戲版本尚未能執行換機，請稍後再試。"},
      {"no reason while preparing", From::preparing, [](S& s, auto& id) { s.returned(id, "blocked", std::nullopt); },
       Phase::failed, "目前遊戲版本尚未能執行換機，請稍後再試。"},
      {"occupied after the send", From::sent, [](S& s, auto& id) { s.returned(id, "blocked", "occupied"); },
       Phase::uncertain, kBlockedSent},
      {"blocked while synchronizing", From::synchronizing, [](S& s, auto& id) { s.returned(id, "blocked", "busy"); },
       Phase::synchronizing, nullptr},
      {"unknown answer", From::verifying, [](S& s, auto& id) { s.returned(id, "done", std::nullopt); },
       Phase::uncertain, kReconnecting},
      {"no answer state", From::preparing, [](S& s, auto& id) { s.returned(id, std::nullopt, std::nullopt); },
       Phase::uncertain, kReconnecting},
      {"answer once uncertain", From::uncertain, [](S& s, auto& id) { s.returned(id, "blocked", "busy"); },
       Phase::uncertain, nullptr},
      {"transport failed", From::synchronizing, [](S& s, auto& id) { s.transportFailed(id); }, Phase::uncertain,
       kReconnecting},
      {"transport failed once uncertain", From::uncertain, [](S& s, auto& id) { s.transportFailed(id); },
       Phase::uncertain, nullptr},
      {"ack while sent", From::sent, [](S& s, auto& id) { s.event(id, "ack", std::nullopt); }, Phase::verifying,
       "正在核對遊戲目前機台。"},
      {"ack while preparing", From::preparing, [](S& s, auto& id) { s.event(id, "ack", std::nullopt); },
       Phase::preparing, nullptr},
      {"sent twice", From::verifying, [](S& s, auto& id) { s.event(id, "sent", std::nullopt); }, Phase::verifying,
       nullptr},
      {"rejected while synchronizing", From::synchronizing,
       [](S& s, auto& id) { s.event(id, "rejected", std::nullopt); }, Phase::failed, kRejected},
      {"rejected once uncertain", From::uncertain, [](S& s, auto& id) { s.event(id, "rejected", "full"); },
       Phase::failed, kRejected},
      {"blocked event while verifying", From::verifying, [](S& s, auto& id) { s.event(id, "blocked", std::nullopt); },
       Phase::uncertain, kBlockedSent},
      {"blocked event while preparing", From::preparing, [](S& s, auto& id) { s.event(id, "blocked", std::nullopt); },
       Phase::preparing, nullptr},
      {"unknown event", From::sent, [](S& s, auto& id) { s.event(id, "done", std::nullopt); }, Phase::sent, nullptr},
      {"event of another approval", From::preparing,
       [](S& s, auto&) { s.event(std::string(32, 'c'), "sent", std::nullopt); }, Phase::preparing, nullptr},
      {"answer of another approval", From::preparing,
       [](S& s, auto&) { s.returned(std::string(32, 'c'), "blocked", "busy"); }, Phase::preparing, nullptr},
  };
  for (const auto& row : rows) {
    Started started;
    auto& store = started.store;
    const std::string& id = started.approval.id;
    // Each starting phase is reached through the public steps: prepare, then "sent", then "ack"
    // for verifying or transportFailed for uncertain.
    if (row.from != From::synchronizing) started.prepare();
    if (row.from == From::sent || row.from == From::verifying || row.from == From::uncertain) {
      store.event(id, "sent", std::nullopt);
    }
    if (row.from == From::verifying) store.event(id, "ack", std::nullopt);
    if (row.from == From::uncertain) store.transportFailed(id);
    const std::string before = store.detail();
    int notices = 0;
    // The connection is made after setup, so only the operation under test is counted.
    auto connection = store.changed.connect([&] { ++notices; });
    row.operation(store, id);
    EXPECT_EQ(store.phase(), row.phase) << row.name;
    EXPECT_EQ(store.detail(), row.detail ? std::string(row.detail) : before) << row.name;
    // Exactly one notice is expected whenever the detail changes, and none otherwise.
    EXPECT_EQ(notices, row.detail ? 1 : 0) << row.name;
    // No operation in the table drops the approval, even those that fail.
    EXPECT_EQ(store.approval(), started.approval) << row.name;
  }
}

TEST(JixRoomSwitchStore, AReadingOfTheTargetMachineCompletesASentOrUncertainSwitch) {
  struct Row {
    const char* name;
    std::int64_t checkedAt;
    std::string room;
    bool completes;
  };
  // Completion needs a reading checked at or after the start and under 4,000 ms old whose number
  // canonicalises to the target 42. For example, "0042" at kT + 200 completes, while a reading at
  // kT - 3,800 is too old.
  const Row rows[] = {
      {"fresh on the target", kT + 200, "42", true},   {"target written with zeros", kT + 200, "0042", true},
      {"another machine", kT + 200, "77", false},      {"read before the start", kT - 1, "42", false},
      {"4,000 ms old", kT + 200 - 4'000, "42", false},
  };
  for (const bool uncertain : {false, true}) {
    for (const auto& row : rows) {
      Started started;
      started.send();
      if (uncertain) started.store.transportFailed(started.approval.id);
      started.store.observe(ready(row.checkedAt, row.room), kT + 200);
      EXPECT_EQ(started.store.phase() == Phase::completed, row.completes) << row.name << " " << uncertain;
      if (row.completes) {
        EXPECT_EQ(started.store.detail(), "已讀回遊戲機台號碼，換機完成。");
      }
    }
  }
  // Before anything was sent a reading proves nothing.
  Started preparing;
  preparing.prepare();
  // A reading of the target before anything was sent leaves the store preparing.
  preparing.store.observe(ready(kT + 200, "42"), kT + 200);
  EXPECT_EQ(preparing.store.phase(), Phase::preparing);
}

TEST(JixRoomSwitchStore, TheWholeSwitchEndsFortyFiveSecondsAfterItsStart) {
  struct Row {
    bool sent;
    std::int64_t after;
    Phase phase;
  };
  // The limit runs from the start time kT. At kT + 45,000 an unsent switch fails, while a sent one
  // turns uncertain, since its result is not known.
  const Row rows[] = {
      {false, 44'999, Phase::synchronizing},
      {false, 45'000, Phase::failed},
      {true, 44'999, Phase::sent},
      {true, 45'000, Phase::uncertain},
  };
  for (const auto& row : rows) {
    Started started;
    if (row.sent) started.send();
    started.store.tick(kT + row.after);
    EXPECT_EQ(started.store.phase(), row.phase) << row.after;
    if (row.phase == Phase::failed) {
      EXPECT_EQ(started.store.detail(), "尚未讀到可換機狀態，沒有送出換機。");
    }
    if (row.phase == Phase::uncertain) {
      EXPECT_EQ(started.store.detail(), "尚未讀回目標機台；可繼續查看遊戲，不會自動重送。");
      // An uncertain switch is left alone by further ticks and blocks a new one.
      started.store.tick(kT + 90'000);
      EXPECT_EQ(started.store.phase(), Phase::uncertain);
      EXPECT_FALSE(started.store.awaitFresh(RoomSwitches::approval(kT + 90'000, "42", std::string(32, 'd')),
                                            ready(kT + 90'000), kT + 90'000));
      // fail() and later ticks cannot move a switch out of uncertain.
      started.store.fail("x");
      EXPECT_EQ(started.store.phase(), Phase::uncertain);
    }
  }
}

TEST(JixRoomSwitchStore, HeadlineNamesTheMachineOfThePhase) {
  JixRoomSwitchStore store;
  // An idle store has an empty headline and is not busy.
  EXPECT_EQ(store.headline(), "");
  EXPECT_FALSE(store.busy());
  Started started;
  EXPECT_EQ(started.store.headline(), "正在同步遊戲");
  EXPECT_TRUE(started.store.blocksGameInput());
  started.prepare();
  EXPECT_EQ(started.store.headline(), "正在尋找機台 #42");
  started.store.event(started.approval.id, "sent", std::nullopt);
  EXPECT_EQ(started.store.headline(), "正在切換到 #42");
  started.store.transportFailed(started.approval.id);
  EXPECT_EQ(started.store.headline(), "換機結果待核對");
  // Game input is blocked while synchronizing but no longer once the switch is uncertain.
  EXPECT_FALSE(started.store.blocksGameInput());
  started.store.observe(ready(kT + 10, "42"), kT + 10);
  EXPECT_EQ(started.store.headline(), "已到機台 #42");
  // After completion a new switch may fail to start; the failure drops the approval.
  started.store.fail("請先在遊戲頁登入並開啟同款賽特，再回雷達確認換機。");
  EXPECT_EQ(started.store.headline(), "換機未完成");
  EXPECT_FALSE(started.store.approval());
  EXPECT_EQ(JixRoomSwitchStore::rawValue(started.store.phase()), "failed");
}

TEST(JixRoomSwitchStore, ResetForgetsEverythingAndNotifiesOnlyWhenSomethingWasHeld) {
  JixRoomSwitchStore idle;
  int notices = 0;
  auto connection = idle.changed.connect([&] { ++notices; });
  // Resetting an idle store sends no notice, while resetting a sent switch sends exactly one.
  idle.reset();
  EXPECT_EQ(notices, 0);

  Started started;
  started.send();
  auto startedConnection = started.store.changed.connect([&] { ++notices; });
  started.store.reset();
  EXPECT_EQ(notices, 1);
  const auto& store = started.store;
  EXPECT_EQ(store.phase(), Phase::idle);
  EXPECT_EQ(store.detail(), "");
  // After a reset the store holds no approval, member or hint, a start time of 0 and no consumed
  // ids.
  EXPECT_FALSE(store.approval() || store.member() || store.synchronizationHint());
  EXPECT_EQ(store.startedAt(), 0);
  EXPECT_TRUE(store.consumed().empty());
}

}  // namespace
}  // namespace jix::radar
