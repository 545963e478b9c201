/*
 * Tests GameCompanionStore against a fake clock, a manual scheduler, a temporary directory and
 * GatedCalls, which wraps the FaultyCalls system calls. The fixture builds one store per test, and
 * its helpers make packets half a second apart so each one is read later than the last. Saves and
 * profile loads run on a background writer and report back as scheduler posts. Tests therefore
 * either call flushSaves, or spin until pendingPosts is non-zero and then runPosted, before they
 * read the store or its files. GatedCalls can hold the rename onto the state file, so tests can
 * check queued saves, lock order and the finishWrites deadline while a write is in flight.
 */
#include "slots/store/game_companion_store.hpp"

#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "../../support/faulty_system_calls.hpp"
#include "../../support/temp_dir.hpp"
#include "slots/store/slot_ledger_fixtures.hpp"
#include "support/fakes/fake_clock.hpp"
#include "support/fakes/manual_scheduler.hpp"

namespace jix::slots {
namespace {

namespace fs = std::filesystem;
namespace json = platform::json;
using test::kNow;
using test::kProfileKey;

// Returns the file's bytes unchanged; a file that cannot be opened reads as an empty string, which
// idsOnDisk and the decoders then get to judge.
std::string readText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Creates the member folder first, so a test can seed a profile before the store ever opens it.
// The temporary stream is flushed and closed at the end of the statement, so the file is complete
// before the store reads it.
void writeText(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// Builds `count` records numbered from `first`, started 10 ms apart. For example spins(1, 3, t)
// gives spins 1, 2 and 3 started at t, t + 10 and t + 20, so the list is already in start order.
std::vector<ReaderRecord> spins(std::int64_t first, std::int64_t count, std::int64_t startedAt) {
  std::vector<ReaderRecord> list;
  for (std::int64_t i = 0; i < count; ++i) list.push_back(test::record(first + i, startedAt + i * 10));
  return list;
}

// The real calls with FaultyCalls' faults, whose renames onto the state file can be held the way a
// slow disk holds a write. It notes a release of the folder's lock while such a write runs.
class GatedCalls : public jix::test::FaultyCalls {
 public:
  // Only a rename whose target is the state file's name is counted or held. The count is taken
  // before the call, so a rename that FaultyCalls then fails still counts as a write.
  int renameat(int fromDirectoryFd, const char* fromName, int toDirectoryFd, const char* toName) override {
    const bool state = std::string_view(toName) == SlotLedgerFolder::kStateName;
    if (state) {
      // writing_ is set before any wait, so a lock release during a held write is caught as
      // happening inside that write.
      std::unique_lock lock(mutex_);
      ++stateWrites_;
      writing_ = true;
      if (holding_) {
        // held_ together with the notify wakes waitUntilHeld. The wait's predicate makes the
        // rename sleep through spurious wakeups until release() clears holding_.
        held_ = true;
        wake_.notify_all();
        wake_.wait(lock, [this] { return !holding_; });
      }
    }
    // The rename runs without the mutex, so flock calls from other threads can still record an
    // unlock while it is in progress.
    const int result = FaultyCalls::renameat(fromDirectoryFd, fromName, toDirectoryFd, toName);
    if (state) {
      std::lock_guard lock(mutex_);
      // writing_ is cleared whatever the rename returned, so later unlocks are not taken as
      // happening during a write.
      writing_ = false;
    }
    return result;
  }
  int flock(int fd, int operation) override {
    // LOCK_UN is tested as a bit, so an unlock combined with other flags is still noticed.
    if ((operation & LOCK_UN) != 0) {
      std::lock_guard lock(mutex_);
      if (writing_) lockReleasedDuringWrite_ = true;
    }
    // Every flock call is forwarded to FaultyCalls, including the unlocks that were only noted
    // here.
    return FaultyCalls::flock(fd, operation);
  }

  // Clearing held_ makes the next waitUntilHeld wait for a new held write instead of returning at
  // once for an earlier one. holding_ stays set until release, so every state rename in between
  // waits.
  void hold() {
    std::lock_guard lock(mutex_);
    holding_ = true;
    held_ = false;
  }
  void release() {
    {
      std::lock_guard lock(mutex_);
      // The flag is cleared under the mutex, and the notify is sent after the lock is dropped, so
      // the woken rename can take the mutex at once.
      holding_ = false;
    }
    wake_.notify_all();
  }
  // Returns once a write of the state file is held.
  void waitUntilHeld() {
    std::unique_lock lock(mutex_);
    // Shares wake_ with renameat, whose notify_all after setting held_ ends this wait.
    wake_.wait(lock, [this] { return held_; });
  }
  int stateWrites() {
    std::lock_guard lock(mutex_);
    // Counts every attempted state rename since construction; tests compare differences, so writes
    // from earlier loads do not matter.
    return stateWrites_;
  }
  bool lockReleasedDuringWrite() {
    std::lock_guard lock(mutex_);
    return lockReleasedDuringWrite_;
  }

 private:
  // Guards every flag below, since renameat and flock run on the store's writer thread while the
  // test thread calls hold, release and the getters.
  std::mutex mutex_;
  std::condition_variable wake_;
  bool holding_ = false;
  bool held_ = false;
  bool writing_ = false;
  int stateWrites_ = 0;
  bool lockReleasedDuringWrite_ = false;
};

// Each test starts with a store that has no profile yet; tests that need files call openProfile or
// seed the folder first.
class GameCompanionStoreTest : public testing::Test {
 protected:
  GameCompanionStoreTest() { reopen(); }

  void reopen() {
    // The old store is destroyed before the new one is built, so two stores never exist at once
    // over the same directory and its folder lock.
    store_.reset();
    store_ = std::make_unique<GameCompanionStore>(clock_, scheduler_, dir_.path().string(), test::origins(),
                                                  std::nullopt, false, calls_);
  }
  // Both let the writer finish, so that what the ledger wrote can be read back.
  void openProfile() {
    // Switching to the fixture's profile starts the load on the writer, and flushSaves waits for
    // it, so the store is usable once this returns.
    store_->switchMember(kProfileKey, std::nullopt);
    store_->flushSaves();
  }

  // Profiles live under members/<key> in the temporary directory; the state and rounds files below
  // are the two that the store writes.
  fs::path folder() const { return dir_.path() / "members" / kProfileKey; }
  fs::path statePath() const { return folder() / "slot-state-v1.json"; }
  fs::path roundsPath() const { return folder() / "rounds.json"; }

  // A packet of the followed frame read now, half a second after the previous one.
  json::Value next() {
    // Each packet is read 500 ms after the previous one, so checkedAt keeps rising and the reader
    // stays well inside the 4,000 ms staleness window.
    clock_.advanceMs(500);
    return test::packet(clock_.nowMs());
  }
  // A settled spin whose save is left to the writer.
  void sendWithoutWaiting(const ReaderRecord& record) {
    // Unlike send, the save is not waited for, so tests can queue work behind a held write. The
    // ASSERT only ends this helper, not the test.
    ASSERT_TRUE(store_->receive(readyWith({record}), test::kThirdOrigin, test::kNonce));
  }
  // Starts the spin 5,000 ms before now plus its number, so higher numbers start later: spin(3)
  // starts at now − 4,997.
  ReaderRecord spin(std::int64_t number) { return test::record(number, clock_.nowMs() - 5'000 + number); }
  std::vector<std::string> idsOnDisk() const {
    std::vector<std::string> ids;
    // A missing or undecodable state file yields no ids, so the comparisons that use this helper
    // fail rather than crash.
    if (const auto file = SlotHistoryFile::decode(readText(statePath()))) {
      for (const auto& record : file->records) ids.push_back(record.id());
    }
    return ids;
  }
  bool send(const json::Value& body, const std::string& origin = test::kThirdOrigin) {
    // Only the accepted flag is kept. flushSaves runs after every packet, so the disk and the
    // ledger are settled before the caller asserts.
    const bool accepted = store_->receive(body, origin, test::kNonce).accepted();
    store_->flushSaves();
    return accepted;
  }
  // "running" with a spin of 1.00 started `ago` ms before the packet.
  json::Value running(std::int64_t startedAt) {
    // `startedAt` is a clock time, not a span. running(clock_.nowMs()) called before next()
    // advances the clock gives a spin started 500 ms before the packet was read.
    auto body = next();
    body["state"] = "running";
    body["pending"] = test::pending(startedAt);
    return body;
  }
  json::Value readyWith(const std::vector<ReaderRecord>& records) {
    auto body = next();
    // Records are appended to the packet's "records" array; the packet's state is left as next()
    // makes it.
    for (const auto& r : records) body["records"].push_back(r.toJson());
    return body;
  }
  // Opens a spin and settles it with `payout` cents; returns the record.
  ReaderRecord playSpin(std::int64_t spin, std::int64_t payout) {
    // Worked through from a clock at T: started is T + 100, the running packet is read at T + 600,
    // settledAt becomes T + 600, and the ready packet is read at T + 1,100. The spin is therefore
    // opened before it is settled, and it settles before the packet reports it.
    const std::int64_t started = clock_.nowMs() + 100;
    clock_.advanceMs(100);
    EXPECT_TRUE(send(running(started)));
    auto r = test::record(spin, started, payout);
    r.settledAt = clock_.nowMs();
    EXPECT_TRUE(send(readyWith({r})));
    return r;
  }

  // Declared before the scheduler that uses it. store_ is declared last, so it is destroyed first,
  // while the clock, the scheduler, the directory and calls_ still exist for its writer.
  platform::FakeClock clock_{kNow};
  platform::ManualScheduler scheduler_{clock_};
  jix::test::TempDir dir_;
  GatedCalls calls_;
  std::unique_ptr<GameCompanionStore> store_;
};

TEST_F(GameCompanionStoreTest, SettledSpinIsRecordedOnceAndWrittenOwnerOnly) {
  openProfile();
  EXPECT_FALSE(fs::exists(statePath())) << "loading writes nothing";
  // A first plain packet establishes the reader, so the running packet that follows is judged
  // against a live connection.
  ASSERT_TRUE(send(next()));
  EXPECT_EQ(store_->state(), "ready");
  const auto started = clock_.nowMs();
  ASSERT_TRUE(send(running(started)));
  EXPECT_TRUE(store_->journalPending());
  auto r = test::record(1, started, 0);
  // Settled 400 ms after the running packet and 100 ms before the ready packet that reports it is
  // read.
  r.settledAt = clock_.nowMs() + 400;
  ASSERT_TRUE(send(readyWith({r})));
  ASSERT_EQ(store_->records().size(), 1U);
  EXPECT_FALSE(store_->journalPending());
  EXPECT_FALSE(store_->reviewLatched());
  EXPECT_FALSE(store_->saveFailed());
  // Masking with perms::all compares only the permission bits: 0700 for the member folder and 0600
  // for the state file.
  EXPECT_EQ(fs::status(folder()).permissions() & fs::perms::all, fs::perms::owner_all);
  EXPECT_EQ(fs::status(statePath()).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_NE(readText(roundsPath()).find("\"spinId\":\"1\""), std::string::npos);

  // The same record again changes nothing, so nothing is written: a failing disk goes unnoticed.
  calls_.fault = jix::test::FaultyCalls::Fault::rename;
  ASSERT_TRUE(send(readyWith({r})));
  EXPECT_EQ(store_->records().size(), 1U);
  EXPECT_FALSE(store_->saveFailed());
}

// Worked: 490 loaded records plus 20 and then 5 new ones make 515, and the 500 cap drops the
// oldest 15. Spin 16 comes first and spin 1024, the last of 1020 to 1024, comes last.
TEST_F(GameCompanionStoreTest, LedgerKeepsTheNewest500WhenPacketsAdd25To490) {
  SlotHistoryFile file;
  file.records = spins(1, 490, kNow - 1'000'000);
  writeText(statePath(), file.encode());
  openProfile();
  ASSERT_EQ(store_->records().size(), 490U);
  ASSERT_TRUE(send(next()));
  ASSERT_TRUE(send(readyWith(spins(1'000, 20, kNow - 500'000))));
  ASSERT_TRUE(send(readyWith(spins(1'020, 5, kNow - 400'000))));
  ASSERT_EQ(store_->records().size(), 500U);
  EXPECT_EQ(store_->records().front().spinId, "16");
  EXPECT_EQ(store_->records().back().spinId, "1024");
  EXPECT_TRUE(std::is_sorted(store_->records().begin(), store_->records().end(), ledgerBefore));
  // The rounds file must hold the same list in the same order as the ledger in memory.
  const auto written = decodeRecordList(readText(roundsPath()));
  ASSERT_TRUE(written);
  EXPECT_EQ(*written, store_->records());
}

// Spins 1 to 400 span kNow − 1,000,000 to kNow − 996,010, and the rounds file's spins 401 to 800
// start 4,000 ms later, right after them. Of the 800 merged records the newest 500 are spins 301
// to 800, and both files are rewritten to that list.
TEST_F(GameCompanionStoreTest, TwoFilesOf400RecordsLoadAsTheNewest500AndBothAreRewritten) {
  SlotHistoryFile file;
  file.records = spins(1, 400, kNow - 1'000'000);
  writeText(statePath(), file.encode());
  writeText(roundsPath(), encodeRecordList(spins(401, 400, kNow - 1'000'000 + 4'000)));
  openProfile();
  ASSERT_EQ(store_->records().size(), 500U);
  EXPECT_EQ(store_->records().front().spinId, "301");
  EXPECT_EQ(store_->records().back().spinId, "800");
  EXPECT_FALSE(store_->compatibilityDirty());
  EXPECT_EQ(SlotHistoryFile::decode(readText(statePath()))->records, store_->records());
  EXPECT_EQ(*decodeRecordList(readText(roundsPath())), store_->records());
}

TEST_F(GameCompanionStoreTest, OnlyARoundsFileLoadsWithoutWritingAndAStateFileAloneRewritesBoth) {
  // With only the rounds file present, loading must not create a state file.
  writeText(roundsPath(), encodeRecordList(spins(1, 3, kNow - 100'000)));
  openProfile();
  EXPECT_EQ(store_->records().size(), 3U);
  EXPECT_FALSE(fs::exists(statePath()));

  fs::remove(roundsPath());
  SlotHistoryFile file;
  file.records = spins(1, 3, kNow - 100'000);
  writeText(statePath(), file.encode());
  // Switching to the same profile again loads it afresh; this time the state file alone is
  // present, and the rounds file is written from it.
  openProfile();
  EXPECT_TRUE(fs::exists(roundsPath()));
  EXPECT_FALSE(store_->compatibilityDirty());
}

TEST_F(GameCompanionStoreTest, ReleaseOfAHeldRoundIsRolledBackWhenItsSaveFails) {
  openProfile();
  ASSERT_TRUE(send(next()));
  // A "review" packet makes the current sl2602 round a held one with the reason "ambiguous".
  auto review = next();
  review["state"] = "review";
  ASSERT_TRUE(send(review));
  ASSERT_TRUE(store_->reviewLatched());
  EXPECT_EQ(store_->reviewGame(), "sl2602");
  EXPECT_EQ(store_->journalPending()->reason, "ambiguous");

  auto seth = next();
  seth["game"] = "golden-seth";
  seth["version"] = "v1.1.5_8";
  // With fsync failing, the packet from the other game is accepted, but releasing the held round
  // is undone: the latch stays, nothing is unresolved, and the state stays "review".
  calls_.fault = jix::test::FaultyCalls::Fault::fileFsync;
  ASSERT_TRUE(send(seth, test::kAtgOrigin));
  EXPECT_TRUE(store_->reviewLatched());
  EXPECT_TRUE(store_->unresolved().empty());
  EXPECT_EQ(store_->unresolvedCount(), 0U);
  EXPECT_TRUE(store_->saveFailed());
  EXPECT_EQ(store_->state(), "review");
  const auto before = SlotHistoryFile::decode(readText(statePath()));
  ASSERT_TRUE(before && before->pending) << "the failed write left the previous file in place";

  // With the fault cleared, the same release goes through: the held round becomes one unresolved
  // and incomplete round, and the store returns to "ready".
  calls_.fault = jix::test::FaultyCalls::Fault::none;
  seth["checkedAt"] = clock_.nowMs();
  ASSERT_TRUE(send(seth, test::kAtgOrigin));
  EXPECT_FALSE(store_->reviewLatched());
  EXPECT_EQ(store_->unresolvedCount(), 1U);
  EXPECT_FALSE(store_->saveFailed());
  EXPECT_EQ(store_->state(), "ready");
  EXPECT_EQ(store_->incompleteCount("sl2602"), 1U);
}

TEST_F(GameCompanionStoreTest, DoubtfulPacketsLatchReviewWithTheirReason) {
  struct Row {
    const char* name;
    std::function<void(json::Value&, std::int64_t)> bend;
    const char* reason;
  };
  // Each row bends a ready packet in one way and names the reason the held round must carry;
  // "invalid" marks packets that contradict themselves, and "ambiguous" those that leave the
  // outcome unknown.
  const std::vector<Row> rows = {
      {"running without a spin", [](json::Value& b, std::int64_t) { b["state"] = "running"; }, "ambiguous"},
      {"ready with a spin", [](json::Value& b, std::int64_t now) { b["pending"] = test::pending(now); }, "ambiguous"},
      {"joining", [](json::Value& b, std::int64_t) { b["state"] = "joining"; }, "ambiguous"},
      {"the reader asks",
       [](json::Value& b, std::int64_t now) {
         b["state"] = "running";
         b["pending"] = test::pending(now);
         b["pending"]["needsReview"] = true;
       },
       "ambiguous"},
      {"a spin without start",
       [](json::Value& b, std::int64_t now) {
         b["state"] = "running";
         b["pending"] = test::pending(now);
         b["pending"].erase("startedAt");
       },
       "invalid"},
      {"a record of another game",
       [](json::Value& b, std::int64_t now) {
         auto r = test::record(1, now - 5'000);
         r.game = "golden-seth";
         b["records"].push_back(r.toJson());
       },
       "invalid"},
  };
  for (const auto& row : rows) {
    // A fresh ledger without files for each row.
    store_->switchMember(std::nullopt, std::nullopt);
    // A plain packet first, so the bent packet is judged as a follow-up on an open connection.
    ASSERT_TRUE(send(next())) << row.name;
    auto body = next();
    row.bend(body, clock_.nowMs());
    ASSERT_TRUE(send(body)) << row.name;
    EXPECT_TRUE(store_->reviewLatched()) << row.name;
    EXPECT_EQ(store_->state(), "review") << row.name;
    ASSERT_TRUE(store_->journalPending()) << row.name;
    EXPECT_EQ(store_->journalPending()->reason, std::optional<std::string>(row.reason)) << row.name;
    // A doubtful packet records nothing, not even the records it carries.
    EXPECT_TRUE(store_->records().empty()) << row.name;
  }
}

TEST_F(GameCompanionStoreTest, CollidingRecordIsHeldOnceAndLaterCleanRecordsWaitForTheLatch) {
  openProfile();
  ASSERT_TRUE(send(next()));
  // A first spin is recorded cleanly, so that a second report of the same spin can collide with
  // it.
  const auto r = playSpin(7, 0);
  ASSERT_EQ(store_->records().size(), 1U);
  auto changed = r;
  // Same spin, same id, one millisecond later settlement: the ledger holds the recorded round for
  // review instead of adding or replacing it.
  changed.settledAt += 1;
  ASSERT_TRUE(send(readyWith({changed})));
  EXPECT_TRUE(store_->reviewLatched());
  EXPECT_EQ(store_->journalPending()->reason, "ambiguous");
  EXPECT_EQ(store_->journalPending()->cost, 1.0);
  EXPECT_TRUE(store_->unresolved().empty()) << "the held round is that record; it is not journalled twice";
  EXPECT_TRUE(store_->historyNeedsReview("sl2602"));
  EXPECT_EQ(store_->reviewRecordIDs(), std::set<std::string>{r.id()});
  // While the game's history needs review, no record of it counts as verified.
  EXPECT_TRUE(store_->verifiedRecords("sl2602", std::nullopt).empty());

  // While latched a clean packet is shown but records nothing.
  auto clean = test::record(8, clock_.nowMs() - 2'000);
  ASSERT_TRUE(send(readyWith({clean})));
  EXPECT_EQ(store_->records().size(), 1U);
  EXPECT_EQ(store_->state(), "review");
}

TEST_F(GameCompanionStoreTest, VanishedRoundLatchesUnlessItsRecordCloses) {
  openProfile();
  ASSERT_TRUE(send(next()));
  const auto started = clock_.nowMs();
  ASSERT_TRUE(send(running(started)));
  auto wrongCost = test::record(1, started);
  // The record's cost does not match the spin that was opened; after and net are changed along
  // with it so that the record's own sum still holds and only the mismatch remains.
  wrongCost.cost = 200;
  wrongCost.after = wrongCost.before - 200;
  wrongCost.net = -200;
  ASSERT_TRUE(send(readyWith({wrongCost})));
  EXPECT_TRUE(store_->reviewLatched());
  EXPECT_TRUE(store_->records().empty());
}

TEST_F(GameCompanionStoreTest, HeldFreeGameIsClosedOnlyByARecordThatAwardedFreeGames) {
  // Each pass starts a fresh ledger without files. A held free game is closed by a record with
  // freeAwarded 1, while 0 leaves the round latched and records nothing.
  for (const std::int64_t awarded : {0, 1}) {
    store_->switchMember(std::nullopt, std::nullopt);
    ASSERT_TRUE(send(next()));
    const auto started = clock_.nowMs();
    auto spin = running(started);
    spin["pending"]["freeGame"] = true;
    ASSERT_TRUE(send(spin));
    auto r = test::record(1, started);
    r.freeAwarded = awarded;
    ASSERT_TRUE(send(readyWith({r})));
    EXPECT_EQ(store_->reviewLatched(), awarded == 0) << awarded;
    EXPECT_EQ(store_->records().size(), awarded == 0 ? 0U : 1U) << awarded;
  }
}

TEST_F(GameCompanionStoreTest, CleanPacketOfAnotherGameWithASpinPendingIsHeldAgainAfterTheRelease) {
  // No profile is opened, so this runs on the ledger in memory alone.
  ASSERT_TRUE(send(next()));
  auto review = next();
  review["state"] = "review";
  ASSERT_TRUE(send(review));
  auto seth = next();
  seth["game"] = "golden-seth";
  seth["version"] = "v1.1.5_8";
  seth["state"] = "running";
  seth["pending"] = test::pending(clock_.nowMs());
  // The packet of another game releases the held sl2602 round into the unresolved list. Its own
  // pending spin then latches a new hold for golden-seth.
  ASSERT_TRUE(send(seth, test::kAtgOrigin));
  EXPECT_EQ(store_->unresolvedCount(), 1U) << "the sl2602 round was released";
  EXPECT_TRUE(store_->reviewLatched());
  EXPECT_EQ(store_->reviewGame(), "golden-seth");
}

TEST_F(GameCompanionStoreTest, ObservationRestartsAfterA4000msGapInTheReadersClock) {
  ASSERT_TRUE(send(next()));
  for (const std::int64_t gap : {3'999, 4'000}) {
    const auto epoch = store_->strategyObservationEpoch();
    auto body = next();
    // The wall clock is moved along with checkedAt, so a 4,000 ms jump is not refused as clock
    // skew; only the gap in the reader's clock is tested.
    body["checkedAt"] = store_->lastCheckedAt() + gap;
    clock_.setWallMs(store_->lastCheckedAt() + gap);
    ASSERT_TRUE(send(body));
    // A gap of 3,999 ms keeps the epoch, and 4,000 ms starts a new one.
    EXPECT_EQ(store_->strategyObservationEpoch() != epoch, gap == 4'000) << gap;
  }
  const auto epoch = store_->strategyObservationEpoch();
  auto other = next();
  // A packet from another room also starts a new epoch, and the observation is anchored to that
  // room.
  other["current"]["room"] = "18";
  ASSERT_TRUE(send(other));
  EXPECT_GT(store_->strategyObservationEpoch(), epoch);
  EXPECT_EQ(store_->anchoredRoom(), "18");
}

TEST_F(GameCompanionStoreTest, ConnectionEndsFourSecondsAfterTheLastPacket) {
  ASSERT_TRUE(send(next()));
  // connected() is computed from the clock alone, while the published state changes only when
  // refreshStaleness runs.
  clock_.advanceMs(3'999);
  EXPECT_TRUE(store_->connected());
  store_->refreshStaleness();
  EXPECT_EQ(store_->state(), "ready");
  // 3,999 ms plus 1 makes 4,000 ms since the last packet, and at that point the reader counts as
  // gone.
  clock_.advanceMs(1);
  EXPECT_FALSE(store_->connected());
  store_->refreshStaleness();
  EXPECT_EQ(store_->state(), "stale");
}

TEST_F(GameCompanionStoreTest, DisconnectMidSpinHoldsTheRoundInThePreviousProfilesFiles) {
  openProfile();
  ASSERT_TRUE(send(next()));
  ASSERT_TRUE(send(running(clock_.nowMs())));
  // Switching to a valid 24-letter key while a spin is open ends the connection; the open round is
  // written into the previous profile's files as interrupted and held for review.
  store_->switchMember(std::string(24, 'b'), std::nullopt);
  const auto old = SlotHistoryFile::decode(readText(statePath()));
  ASSERT_TRUE(old && old->pending);
  EXPECT_EQ(old->pending->reason, "interrupted");
  EXPECT_TRUE(old->pending->review);
  EXPECT_FALSE(store_->reviewLatched()) << "the new profile starts clean";

  // Reopening the first profile reads that stored round back as held.
  openProfile();
  EXPECT_TRUE(store_->reviewLatched()) << "a stored open round loads held";
  EXPECT_EQ(store_->state(), "review");
  EXPECT_EQ(store_->incompleteCount("sl2602"), 1U);
}

TEST_F(GameCompanionStoreTest, ReaderRefreshMovesTheHeldRoundOnlyWhenTheMachineIsIdle) {
  openProfile();
  ASSERT_TRUE(send(next()));
  auto review = next();
  review["state"] = "review";
  ASSERT_TRUE(send(review));
  auto unknownAuto = next();
  unknownAuto["state"] = "review";
  // Without autoActive the machine's auto state is unknown, so the reader refresh is refused and
  // the held round stays where it is.
  unknownAuto["current"].erase("autoActive");
  ASSERT_TRUE(send(unknownAuto));
  EXPECT_FALSE(store_->prepareReaderRefresh());
  auto idle = next();
  idle["state"] = "review";
  ASSERT_TRUE(send(idle));
  // A full packet, which shows the machine idle, lets the refresh move the held round into the
  // unresolved list and return the store to "waiting".
  EXPECT_TRUE(store_->prepareReaderRefresh());
  EXPECT_EQ(store_->unresolvedCount(), 1U);
  EXPECT_EQ(store_->state(), "waiting");
  EXPECT_FALSE(store_->reviewLatched());
}

TEST_F(GameCompanionStoreTest, SpinsSettledWhileAWriteIsHeldAreSavedOnceAsTheNewest) {
  openProfile();
  ASSERT_TRUE(send(next()));
  const int writesBefore = calls_.stateWrites();
  // The next state write will stop inside its rename until release().
  calls_.hold();
  sendWithoutWaiting(spin(1));
  calls_.waitUntilHeld();
  // Spins 2 to 4 arrive while spin 1's write is held; the ledger takes them at once.
  for (std::int64_t number = 2; number <= 4; ++number) sendWithoutWaiting(spin(number));
  EXPECT_EQ(store_->records().size(), 4U) << "the ledger does not wait for the disk";
  calls_.release();
  store_->flushSaves();
  // The three spins queued behind the held write are saved together in one write, not three.
  EXPECT_EQ(calls_.stateWrites() - writesBefore, 2) << "the held write, then one of the three queued behind it";
  std::vector<std::string> ids;
  for (const auto& record : store_->records()) ids.push_back(record.id());
  // The newest ledger reaches the disk, in the same order as in memory.
  EXPECT_EQ(idsOnDisk(), ids);
  const auto rounds = decodeRecordList(readText(roundsPath()));
  ASSERT_TRUE(rounds);
  EXPECT_EQ(*rounds, store_->records());
  EXPECT_FALSE(store_->compatibilityDirty());
}

TEST_F(GameCompanionStoreTest, ABackgroundSaveReportsItsOutcomeThroughTheSchedulerWhileTheStoreLives) {
  openProfile();
  ASSERT_TRUE(send(next()));
  int notices = 0;
  auto connection = store_->changed.connect([&] { ++notices; });
  // Runs earlier posts first, so the only post left is the report of this save. The counter is
  // reset after the send, because the send itself may notify; then the test spins until the writer
  // posts.
  const auto settleAndWaitForTheReport = [&](std::int64_t number) {
    scheduler_.runPosted();
    sendWithoutWaiting(spin(number));
    notices = 0;
    while (scheduler_.pendingPosts() == 0) std::this_thread::yield();
  };

  calls_.fault = jix::test::FaultyCalls::Fault::rename;
  settleAndWaitForTheReport(1);
  // The failure is posted, not applied directly, so saveFailed changes only when runPosted takes
  // the report.
  EXPECT_FALSE(store_->saveFailed()) << "known on the main thread only when the report is taken";
  scheduler_.runPosted();
  EXPECT_TRUE(store_->saveFailed());
  EXPECT_EQ(notices, 1);
  // A failed save leaves the two files out of step, and the later successful save clears this.
  EXPECT_TRUE(store_->compatibilityDirty());

  calls_.fault = jix::test::FaultyCalls::Fault::none;
  settleAndWaitForTheReport(2);
  scheduler_.runPosted();
  EXPECT_FALSE(store_->saveFailed());
  EXPECT_EQ(notices, 1);
  EXPECT_FALSE(store_->compatibilityDirty());
  EXPECT_EQ(idsOnDisk().size(), 2U);

  // A report that outlives its store is dropped.
  calls_.fault = jix::test::FaultyCalls::Fault::rename;
  settleAndWaitForTheReport(3);
  // The handler is disconnected and the store destroyed before the report is run, so runPosted
  // must drop a report whose store is gone.
  connection.disconnect();
  store_.reset();
  scheduler_.runPosted();
}

TEST_F(GameCompanionStoreTest, AProfileSwitchOrTheStoresEndFinishesTheHeldWriteBeforeTheLockGoes) {
  const struct {
    const char* name;
    std::function<void()> end;
  } cases[] = {
      {"switch to the same profile", [this] { openProfile(); }},
      {"store destroyed", [this] { store_.reset(); }},
  };
  std::int64_t number = 0;
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    // A fresh store for each case, and a new spin number, so each case's spin has its own id.
    reopen();
    openProfile();
    ASSERT_TRUE(send(next()));
    calls_.hold();
    const auto settled = spin(++number);
    sendWithoutWaiting(settled);
    calls_.waitUntilHeld();
    // Release comes from another thread while this thread is inside end(), which must block until
    // the rename has finished.
    std::thread releaser([this] { calls_.release(); });
    row.end();
    releaser.join();
    // No unlock happened while a state rename was running.
    EXPECT_FALSE(calls_.lockReleasedDuringWrite());
    const auto ids = idsOnDisk();
    EXPECT_NE(std::find(ids.begin(), ids.end(), settled.id()), ids.end());
    // Only the profile switch leaves a store; its ledger must match the file the held write
    // produced.
    if (store_) {
      EXPECT_FALSE(store_->storageCorrupt());
      EXPECT_EQ(store_->records().size(), ids.size());
    }
  }
}

TEST_F(GameCompanionStoreTest, ProfileHeldByAnotherProcessIsNeverWritten) {
  fs::create_directories(folder());
  platform::UniqueFd directory(::open(folder().c_str(), O_DIRECTORY | O_RDONLY | O_CLOEXEC));
  // The lock is taken on the profile folder before the store opens it, and `other` holds it until
  // the test ends.
  const auto other = platform::FileLock::tryAcquire(directory, SlotLedgerFolder::kLockName);
  ASSERT_TRUE(other.held());
  openProfile();
  // A profile locked by someone else is treated as unusable storage: it is not loaded, and every
  // save counts as failed.
  EXPECT_TRUE(store_->storageCorrupt());
  EXPECT_TRUE(store_->saveFailed());
  ASSERT_TRUE(send(next()));
  // Even a spin that settles cleanly writes no file.
  playSpin(1, 0);
  EXPECT_FALSE(fs::exists(statePath()));
  EXPECT_FALSE(fs::exists(roundsPath()));
  EXPECT_EQ(store_->reminder(), "紀錄未儲存");
}

TEST_F(GameCompanionStoreTest, CorruptFileIsNeverOverwrittenAndLeavesNoJournalBehind) {
  SlotHistoryFile file;
  file.records = spins(1, 2, kNow - 100'000);
  // The changed net no longer agrees with the record's other amounts, so the whole file fails to
  // load.
  file.records[1].net += 1;  // breaks the record's own sum
  SlotIncompleteRound open;
  open.game = "sl2602";
  open.version = "v0.0.63";
  open.room = "17";
  open.startedAt = kNow - 50'000;
  open.observedAt = kNow - 50'000;
  file.pending = open;
  const auto text = file.encode();
  writeText(statePath(), text);
  openProfile();
  // The pending round in the unreadable file is neither journalled nor latched, and the store
  // waits as with an empty profile.
  EXPECT_TRUE(store_->storageCorrupt());
  EXPECT_FALSE(store_->journalPending());
  EXPECT_FALSE(store_->reviewLatched());
  EXPECT_EQ(store_->state(), "waiting");
  ASSERT_TRUE(send(next()));
  playSpin(3, 0);
  EXPECT_EQ(store_->records().size(), 1U) << "the new spin lives in memory only";
  // The file keeps its exact bytes, and an explicit save reports failure instead of overwriting
  // it.
  EXPECT_EQ(readText(statePath()), text);
  EXPECT_FALSE(store_->save());
}

TEST_F(GameCompanionStoreTest, OversizedRoundsFileMarksTheProfileUnreadable) {
  // A rounds file of 2,000,001 spaces is refused whole, so nothing at all is loaded from the
  // profile.
  writeText(roundsPath(), std::string(2'000'001, ' '));
  openProfile();
  EXPECT_TRUE(store_->storageCorrupt());
  EXPECT_TRUE(store_->records().empty());
}

TEST_F(GameCompanionStoreTest, WallClockSetBackBetweenRunsKeepsTheProfileWritable) {
  openProfile();
  ASSERT_TRUE(send(next()));
  playSpin(1, 0);
  ASSERT_TRUE(fs::exists(statePath()));
  // The wall clock moves back an hour, so the stored records now look newer than the clock; the
  // profile must still load and stay writable.
  clock_.setWallMs(kNow - 3'600'000);
  reopen();
  openProfile();
  EXPECT_FALSE(store_->storageCorrupt());
  EXPECT_EQ(store_->records().size(), 1U);
}

// A record settled in 2099 and a journal entry observed in 2099 that knows neither spin nor
// start: the profile still reads, and the entry holds the machine's history for review without
// covering the spins played after it.
TEST_F(GameCompanionStoreTest, AFutureDatedJournalEntryNeverHidesLaterSpins) {
  constexpr std::int64_t k2099 = 4'102'444'800'000;
  SlotHistoryFile file;
  file.records = spins(1, 3, kNow - 100'000);
  file.records.push_back(test::record(4, k2099));
  // The held round carries the same far-off time as record 4.
  file.unresolved = {test::heldRound(k2099)};
  writeText(statePath(), file.encode());
  openProfile();
  ASSERT_FALSE(store_->storageCorrupt());
  ASSERT_TRUE(send(next()));
  const auto later = playSpin(10, 500);
  ASSERT_EQ(store_->records().size(), 5U);
  // The spin settled now is not among the records the held entry covers, though the game's history
  // still needs review.
  EXPECT_FALSE(store_->reviewRecordIDs().contains(later.id()));
  EXPECT_TRUE(store_->historyNeedsReview("sl2602"));
}

TEST_F(GameCompanionStoreTest, MalformedProfileKeyLeavesTheStoreWithoutFiles) {
  // 24 uppercase letters and 23 lowercase ones are both rejected as profile keys.
  for (const std::string& key : {std::string(24, 'A'), std::string(23, 'a')}) {
    store_->switchMember(key, std::nullopt);
    EXPECT_FALSE(store_->hasStorage());
    // Without storage there is nothing to write, so save() reports success and creates no folder.
    EXPECT_TRUE(store_->save());
  }
  EXPECT_FALSE(fs::exists(dir_.path() / "members"));
}

TEST_F(GameCompanionStoreTest, RemindersCountTheMachinesSpinsSinceThePlanStarted) {
  ASSERT_TRUE(send(next()));
  // Plans can be chosen before any spin; each reminder counts only the spins played after its
  // selection.
  store_->selectPlan(CompanionPlan::zeroPayout);
  EXPECT_EQ(store_->reminder(), "連續零派彩 0 / 20 局");
  playSpin(1, 0);
  playSpin(2, 500);
  playSpin(3, 0);
  playSpin(4, 0);
  // Of payouts 0, 500, 0 and 0, only the two zero spins after the last payout count.
  EXPECT_EQ(store_->reminder(), "連續零派彩 2 / 20 局");

  store_->selectPlan(CompanionPlan::payout100);
  EXPECT_EQ(store_->reminder(), "等待完整一局的派彩紀錄");
  playSpin(5, 12'345);
  // A payout of 12,345 appears as 123.45 in the reminder.
  EXPECT_EQ(store_->reminder(), "本局派彩 123.45 倍 · 可先停看");

  store_->selectPlan(CompanionPlan::observe30);
  // Five spins were played before, but a newly selected plan starts again from 0.
  EXPECT_EQ(store_->reminder(), "本房觀察 0 / 30 局");
  store_->selectPlan(CompanionPlan::record);
  EXPECT_EQ(store_->reminder(), "已完成 0 局");
}

TEST_F(GameCompanionStoreTest, FixedStakeWaitsForAReadyBaselineAndToleratesRounding) {
  store_->selectPlan(CompanionPlan::fixedStake);
  // No baseline stake until a ready packet gives one.
  EXPECT_FALSE(store_->baselineStake());
  auto body = next();
  ASSERT_TRUE(send(body));
  EXPECT_EQ(store_->reminder(), "單注維持 1.00");
  body = next();
  body["current"]["stake"] = 1.004;
  ASSERT_TRUE(send(body));
  // 1.004 is treated as the baseline of 1.00, while 1.01 counts as a change.
  EXPECT_EQ(store_->reminder(), "單注維持 1.00");
  body = next();
  body["current"]["stake"] = 1.01;
  ASSERT_TRUE(send(body));
  EXPECT_EQ(store_->reminder(), "單注已變更 · 起始 1.00");
}

TEST_F(GameCompanionStoreTest, StatusAndTitleTexts) {
  // Before any packet the texts are the store's defaults.
  EXPECT_EQ(store_->statusText(), "開啟遊戲後自動偵測");
  EXPECT_EQ(store_->title(), "JIX 遊戲旁伴");
  auto body = next();
  body["state"] = "running";
  body["pending"] = test::pending(clock_.nowMs());
  body["current"]["freeActive"] = true;
  body["current"]["freeRemaining"] = 3;
  ASSERT_TRUE(send(body));
  // The remaining free-game count of 3 appears in the status, and the title follows the packet's
  // game.
  EXPECT_EQ(store_->statusText(), "免費遊戲剩餘 3 次");
  EXPECT_EQ(store_->title(), "天堂．奢華");
}

TEST_F(GameCompanionStoreTest, NotifiesOncePerOperationAndNeverForARefusal) {
  int notices = 0;
  auto connection = store_->changed.connect([&] { ++notices; });
  auto refused = next();
  // A wrong 48-letter nonce is refused without any notice.
  refused["nonce"] = std::string(48, 'b');
  EXPECT_FALSE(send(refused));
  EXPECT_EQ(notices, 0);
  ASSERT_TRUE(send(next()));
  EXPECT_EQ(notices, 1);
  store_->switchMember(kProfileKey, std::nullopt);
  EXPECT_EQ(notices, 2) << "a profile switch ends the connection and starts the load, with one notice";
  store_->flushSaves();
  EXPECT_EQ(notices, 3) << "the load's end is one more";
  // A flush with nothing pending adds no further notice.
  store_->flushSaves();
  EXPECT_EQ(notices, 3);
}

TEST_F(GameCompanionStoreTest, EachRefusalIsAnsweredByNameAndChangesNothing) {
  struct Row {
    const char* name;
    std::function<void(json::Value&)> bend;
    GameCompanionRefusal refusal;
    std::string origin = test::kThirdOrigin;
  };
  // Rows default to the sl2602 site; one row uses another game's site with an sl2602 packet. The
  // 33,000-character padding pushes the body over 32 KiB (32,768 bytes); 20 records are accepted
  // elsewhere, so 21 exceeds the count limit.
  const std::vector<Row> rows = {
      {"no object", [](json::Value& b) { b = json::Value::array(); }, GameCompanionRefusal::undecodable},
      {"over 32 KiB", [](json::Value& b) { b["padding"] = std::string(33'000, 'x'); }, GameCompanionRefusal::tooLarge},
      {"no state", [](json::Value& b) { b.erase("state"); }, GameCompanionRefusal::undecodable},
      {"other channel", [](json::Value& b) { b["channel"] = "jix:mobile-rooms"; }, GameCompanionRefusal::channel},
      {"other nonce", [](json::Value& b) { b["nonce"] = std::string(48, 'b'); }, GameCompanionRefusal::nonce},
      {"unknown game", [](json::Value& b) { b["game"] = "slot9"; }, GameCompanionRefusal::game},
      {"another game's site", [](json::Value&) {}, GameCompanionRefusal::origin, test::kAtgOrigin},
      {"other version", [](json::Value& b) { b["version"] = "v0.0.6"; }, GameCompanionRefusal::version},
      {"unknown state", [](json::Value& b) { b["state"] = "spinning"; }, GameCompanionRefusal::state},
      {"frame id with uppercase", [](json::Value& b) { b["frameID"] = "Frame1"; }, GameCompanionRefusal::frameID},
      {"21 records",
       [](json::Value& b) {
         // Twenty-one records, numbered 100 to 120.
         for (int i = 0; i < 21; ++i) b["records"].push_back(test::record(100 + i, kNow).toJson());
       },
       GameCompanionRefusal::tooManyRecords},
      {"read 6 s ahead", [](json::Value& b) { b["checkedAt"] = b["checkedAt"].get<std::int64_t>() + 6'000; },
       GameCompanionRefusal::clockSkew},
      {"count 1001", [](json::Value& b) { b["totals"]["count"] = 1'001; }, GameCompanionRefusal::totals},
      {"another frame while the followed one is live", [](json::Value& b) { b["frameID"] = "frame2"; },
       GameCompanionRefusal::otherFrame},
      {"read before the last packet", [](json::Value& b) { b["checkedAt"] = b["checkedAt"].get<std::int64_t>() - 501; },
       GameCompanionRefusal::outOfOrder},
      {"stake 0", [](json::Value& b) { b["current"]["stake"] = 0; }, GameCompanionRefusal::current},
      {"pending started after the reading", [](json::Value& b) { b["pending"] = test::pending(kNow + 60'000); },
       GameCompanionRefusal::pending},
  };
  std::set<std::string_view> names;
  for (const auto& row : rows) {
    // A followed frame, so that the rows about another frame or an older reading have one.
    const auto followed = next();
    // The packet taken in each row reports its own game, frame and reading time.
    const auto taken = store_->receive(followed, test::kThirdOrigin, test::kNonce);
    ASSERT_TRUE(taken) << row.name;
    EXPECT_EQ(taken.value().game, "sl2602");
    EXPECT_EQ(taken.value().frameID, "frame1");
    EXPECT_EQ(taken.value().checkedAt, followed["checkedAt"].get<std::int64_t>());
    // The state as it is before the refused packet, to show that the refusal changes none of it.
    const auto checkedAt = store_->lastCheckedAt();
    const auto epoch = store_->strategyObservationEpoch();
    int notices = 0;
    auto connection = store_->changed.connect([&] { ++notices; });
    auto body = next();
    row.bend(body);
    const auto refused = store_->receive(body, row.origin, test::kNonce);
    ASSERT_FALSE(refused) << row.name;
    EXPECT_EQ(refused.refusal(), row.refusal) << row.name;
    EXPECT_EQ(notices, 0) << row.name;
    EXPECT_EQ(store_->lastCheckedAt(), checkedAt) << row.name;
    EXPECT_EQ(store_->strategyObservationEpoch(), epoch) << row.name;
    // Collects the name of each reason; a shared or empty name would shrink the set or show up as
    // "".
    names.insert(name(row.refusal));
  }
  // 17 rows but 16 reasons, since "no object" and "no state" are both undecodable.
  EXPECT_EQ(names.size(), 16U) << "every reason has its own name";
  EXPECT_EQ(names.count(""), 0U);
}

TEST_F(GameCompanionStoreTest, OperationsThatChangeNothingNotifyNobody) {
  openProfile();
  ASSERT_TRUE(send(next()));
  int notices = 0;
  auto connection = store_->changed.connect([&] { ++notices; });
  // The packet is fresh, so staleness changes nothing and no notice goes out.
  store_->refreshStaleness();
  EXPECT_EQ(notices, 0) << "a live reader stays as it is";
  EXPECT_FALSE(store_->prepareReaderRefresh());
  EXPECT_EQ(notices, 0) << "nothing is held, so the refresh is refused";
  store_->flushSaves();
  EXPECT_EQ(notices, 0) << "the save of that packet changed nothing published";
  // 4,000 ms since the last packet: the first refresh makes the reader stale and notifies once.
  clock_.advanceMs(4'000);
  store_->refreshStaleness();
  EXPECT_EQ(notices, 1);
  EXPECT_EQ(store_->state(), "stale");
  store_->refreshStaleness();
  EXPECT_EQ(notices, 1) << "already stale";
  // No posted work is left to notify.
  scheduler_.runPosted();
  EXPECT_EQ(notices, 1);
}

TEST_F(GameCompanionStoreTest, APacketKeptDuringTheLoadIsAnsweredAsTaken) {
  store_->switchMember(kProfileKey, std::nullopt);
  ASSERT_TRUE(store_->loading());
  const auto body = next();
  // The store is still loading, yet the packet is answered with its game, frame and reading time,
  // and lastCheckedAt moves at once.
  const auto taken = store_->receive(body, test::kThirdOrigin, test::kNonce);
  ASSERT_TRUE(taken);
  EXPECT_EQ(taken.value().game, "sl2602");
  EXPECT_EQ(taken.value().frameID, "frame1");
  EXPECT_EQ(taken.value().checkedAt, body["checkedAt"].get<std::int64_t>());
  EXPECT_EQ(taken.value().checkedAt, store_->lastCheckedAt());
}

TEST_F(GameCompanionStoreTest, FinishingTheWritesGivesUpAtItsDeadlineWhileTheDiskHoldsOne) {
  openProfile();
  ASSERT_TRUE(send(next()));
  calls_.hold();
  const auto settled = spin(1);
  sendWithoutWaiting(settled);
  calls_.waitUntilHeld();
  // A deadline already passed returns false while the rename is still held.
  EXPECT_FALSE(store_->finishWrites(std::chrono::steady_clock::now())) << "the disk still holds the write";
  calls_.release();
  // After the release, a minute is ample for the write to finish, and the settled spin is then on
  // disk.
  EXPECT_TRUE(store_->finishWrites(std::chrono::steady_clock::now() + std::chrono::minutes(1)));
  const auto ids = idsOnDisk();
  EXPECT_NE(std::find(ids.begin(), ids.end(), settled.id()), ids.end());
}

TEST_F(GameCompanionStoreTest, TheStatusDuringTheLoadFollowsThePacketsKeptForIt) {
  // During the load the status follows the kept packets: none, a plain one, then a running one.
  store_->switchMember(kProfileKey, std::nullopt);
  EXPECT_EQ(store_->statusText(), "開啟遊戲後自動偵測");
  ASSERT_TRUE(store_->receive(next(), test::kThirdOrigin, test::kNonce));
  EXPECT_EQ(store_->statusText(), "等待完整一局");
  ASSERT_TRUE(store_->receive(running(clock_.nowMs()), test::kThirdOrigin, test::kNonce));
  EXPECT_EQ(store_->statusText(), "本局進行中");
  // Disconnecting clears the reader, so the status returns to the default even though the load has
  // not finished.
  store_->disconnect();
  EXPECT_EQ(store_->statusText(), "開啟遊戲後自動偵測") << "the reader is gone";
  ASSERT_TRUE(store_->loading());
}

// ---- The load in the background -----------------------------------------------------------------

TEST_F(GameCompanionStoreTest, AProfileLoadsOnTheWriterAndArrivesThroughTheScheduler) {
  SlotHistoryFile file;
  file.records = spins(1, 3, kNow - 100'000);
  file.pending = test::heldRound(kNow - 50'000);
  // The stored round is not marked for review in the file, yet it loads as held with the reason
  // "interrupted".
  file.pending->review = false;
  writeText(statePath(), file.encode());
  writeText(roundsPath(), encodeRecordList(file.records));
  const auto before = readText(statePath());
  int notices = 0;
  auto connection = store_->changed.connect([&] { ++notices; });
  store_->switchMember(kProfileKey, std::nullopt);
  // The switch itself notifies; the counter is reset so that only the load's arrival is counted.
  notices = 0;
  EXPECT_TRUE(store_->loading());
  EXPECT_TRUE(store_->records().empty());
  EXPECT_FALSE(store_->reviewLatched());
  EXPECT_EQ(store_->state(), "waiting");
  EXPECT_EQ(store_->statusText(), "開啟遊戲後自動偵測") << "the pages wait as for a reader";

  while (scheduler_.pendingPosts() == 0) std::this_thread::yield();
  EXPECT_TRUE(store_->loading()) << "taken on the main thread only";
  scheduler_.runPosted();
  EXPECT_FALSE(store_->loading());
  EXPECT_EQ(notices, 1);
  EXPECT_EQ(store_->records().size(), 3U);
  EXPECT_TRUE(store_->reviewLatched()) << "the stored open round loads held";
  EXPECT_EQ(store_->journalPending()->reason, "interrupted");
  // Loading leaves the state file byte for byte as it was.
  EXPECT_EQ(readText(statePath()), before);
}

TEST_F(GameCompanionStoreTest, PacketsDuringTheLoadAreAppliedAfterItInTheirOrder) {
  SlotHistoryFile file;
  file.records = spins(1, 3, kNow - 100'000);
  writeText(statePath(), file.encode());
  writeText(roundsPath(), encodeRecordList(file.records));
  const auto before = readText(statePath());
  store_->switchMember(kProfileKey, std::nullopt);
  ASSERT_TRUE(store_->loading());
  ASSERT_TRUE(store_->receive(next(), test::kThirdOrigin, test::kNonce));
  // The game and frame are visible at once, but the reader does not count as connected until the
  // load is over.
  EXPECT_EQ(store_->game(), "sl2602") << "the session sees the game at once";
  EXPECT_EQ(store_->sourceFrame(), "frame1");
  EXPECT_FALSE(store_->connected());
  auto other = next();
  other["frameID"] = "frame2";
  // The kept connection still follows frame1, so a frame2 packet is refused.
  EXPECT_FALSE(store_->receive(other, test::kThirdOrigin, test::kNonce)) << "judged against the kept connection";
  const auto started = clock_.nowMs();
  ASSERT_TRUE(store_->receive(running(started), test::kThirdOrigin, test::kNonce));
  auto settled = test::record(50, started);
  settled.settledAt = clock_.nowMs() + 400;
  ASSERT_TRUE(store_->receive(readyWith({settled}), test::kThirdOrigin, test::kNonce));
  // The running and ready packets are only kept until the load ends; none of them is applied or
  // written yet.
  EXPECT_EQ(store_->records().size(), 0U);
  EXPECT_EQ(readText(statePath()), before) << "nothing of the packets is written meanwhile";

  // Finishing the load applies the kept packets in order: the spin opens, settles and becomes the
  // fourth record, and the new ledger is then written.
  store_->flushSaves();
  EXPECT_FALSE(store_->loading());
  ASSERT_EQ(store_->records().size(), 4U);
  EXPECT_EQ(store_->records().back().id(), settled.id());
  EXPECT_FALSE(store_->reviewLatched()) << "the spin opened and settled in order";
  EXPECT_EQ(store_->state(), "ready");
  const auto ids = idsOnDisk();
  EXPECT_NE(std::find(ids.begin(), ids.end(), settled.id()), ids.end());
}

TEST_F(GameCompanionStoreTest, AHeldRoundInTheFilesHoldsThePacketsKeptDuringTheLoad) {
  SlotHistoryFile file;
  auto open = test::heldRound(kNow - 50'000);
  open.review = false;
  file.pending = open;
  writeText(statePath(), file.encode());
  store_->switchMember(kProfileKey, std::nullopt);
  ASSERT_TRUE(store_->receive(next(), test::kThirdOrigin, test::kNonce));
  const auto clean = test::record(9, clock_.nowMs() - 2'000);
  // The record is clean and would be kept, but the held round from the file latches the ledger
  // once the load ends.
  ASSERT_TRUE(store_->receive(readyWith({clean}), test::kThirdOrigin, test::kNonce));
  store_->flushSaves();
  EXPECT_TRUE(store_->reviewLatched());
  EXPECT_EQ(store_->state(), "review");
  EXPECT_TRUE(store_->records().empty()) << "a latched ledger records nothing, also what waited for the load";
}

TEST_F(GameCompanionStoreTest, AReaderLostDuringTheLoadInterruptsTheSpinItOpened) {
  store_->switchMember(kProfileKey, std::nullopt);
  ASSERT_TRUE(store_->receive(running(clock_.nowMs()), test::kThirdOrigin, test::kNonce));
  // 4,000 ms without packets, then a disconnect: the reader goes away while the load still waits
  // and its spin is still open.
  clock_.advanceMs(4'000);
  store_->refreshStaleness();
  store_->disconnect();
  EXPECT_FALSE(store_->game());
  EXPECT_FALSE(store_->sourceFrame());
  store_->flushSaves();
  // Once the load finishes, the spin the reader opened is journalled as interrupted, both in
  // memory and in the state file.
  EXPECT_TRUE(store_->reviewLatched()) << "the spin the reader opened was interrupted";
  EXPECT_EQ(store_->journalPending()->reason, "interrupted");
  EXPECT_EQ(store_->state(), "review");
  const auto onDisk = SlotHistoryFile::decode(readText(statePath()));
  ASSERT_TRUE(onDisk && onDisk->pending);
  EXPECT_EQ(onDisk->pending->reason, "interrupted");
}

TEST_F(GameCompanionStoreTest, ASwitchDuringALoadAppliesWhatWaitedForItAndHoldsTheOpenRoundInThatProfile) {
  SlotHistoryFile file;
  file.records = spins(1, 3, kNow - 100'000);
  const auto before = file.encode();
  const std::string other(24, 'b');
  const struct {
    const char* name;
    bool loadFinished;  // the writer read the first profile before the switch
  } rows[] = {{"load still queued or running", false}, {"load read, not yet taken", true}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // Each row starts from a clean members folder and a fresh store.
    fs::remove_all(dir_.path() / "members");
    writeText(statePath(), before);
    reopen();
    store_->switchMember(kProfileKey, std::nullopt);
    if (row.loadFinished) {
      while (scheduler_.pendingPosts() == 0) std::this_thread::yield();
    }
    const auto started = clock_.nowMs();
    ASSERT_TRUE(store_->receive(running(started), test::kThirdOrigin, test::kNonce));
    auto settled = test::record(50, started);
    settled.settledAt = clock_.nowMs() + 400;
    ASSERT_TRUE(store_->receive(readyWith({settled}), test::kThirdOrigin, test::kNonce));
    // A second spin is left open, so the switch must journal it as interrupted in the first
    // profile.
    ASSERT_TRUE(store_->receive(running(clock_.nowMs()), test::kThirdOrigin, test::kNonce));
    ASSERT_TRUE(store_->loading());
    store_->switchMember(other, std::nullopt);
    // The load's post is run after the switch; the kept packets are still applied to the first
    // profile, and the new profile stays empty.
    scheduler_.runPosted();
    store_->flushSaves();
    EXPECT_FALSE(store_->loading());
    EXPECT_TRUE(store_->records().empty()) << "the other profile holds nothing";
    EXPECT_FALSE(store_->game());
    const auto ids = idsOnDisk();
    ASSERT_EQ(ids.size(), 4U);
    EXPECT_EQ(ids.back(), settled.id());
    const auto onDisk = SlotHistoryFile::decode(readText(statePath()));
    ASSERT_TRUE(onDisk && onDisk->pending) << "the round open at the switch";
    EXPECT_EQ(onDisk->pending->reason, "interrupted");
    EXPECT_FALSE(fs::exists(dir_.path() / "members" / other / "slot-state-v1.json"));
  }
}

TEST_F(GameCompanionStoreTest, TheStoresEndDuringALoadWritesWhatWaitedForIt) {
  SlotHistoryFile file;
  file.records = spins(1, 3, kNow - 100'000);
  writeText(statePath(), file.encode());
  store_->switchMember(kProfileKey, std::nullopt);
  const auto started = clock_.nowMs();
  ASSERT_TRUE(store_->receive(running(started), test::kThirdOrigin, test::kNonce));
  auto settled = test::record(50, started);
  settled.settledAt = clock_.nowMs() + 400;
  ASSERT_TRUE(store_->receive(readyWith({settled}), test::kThirdOrigin, test::kNonce));
  ASSERT_TRUE(store_->loading());
  // Destroying the store during the load still writes the kept spin into the profile; runPosted
  // then finds nothing to apply.
  store_.reset();
  scheduler_.runPosted();
  reopen();
  // A new store reads 3 stored spins plus the kept one.
  openProfile();
  ASSERT_EQ(store_->records().size(), 4U);
  EXPECT_EQ(store_->records().back().id(), settled.id());
}

TEST_F(GameCompanionStoreTest, ALoadThatOutlivesItsStoreIsDropped) {
  writeText(roundsPath(), encodeRecordList(spins(1, 3, kNow - 100'000)));
  store_->switchMember(kProfileKey, std::nullopt);
  while (scheduler_.pendingPosts() == 0) std::this_thread::yield();
  store_.reset();
  scheduler_.runPosted();
}

// ---- Kept review answers ------------------------------------------------------------------------

}  // namespace

// Drops the review answers the store keeps, so that the next questions compute them afresh.
class GameCompanionStoreTestAccess {
 public:
  // Clears the cached answers through a const reference, so the next query recomputes them from
  // the ledger.
  static void forgetReviewAnswers(const GameCompanionStore& store) { store.answers_ = {}; }
};

namespace {

// Every review answer the pages and the strategy context ask for, for each game and room.
struct ReviewAnswersSeen {
  // Keyed by game; `verified` uses "game/room" with "*" for no room, and `incomplete` also has an
  // "(all)" entry for every game together.
  std::map<std::string, SlotReviewScope> scopes;
  std::map<std::string, bool> needsReview;
  std::map<std::string, std::size_t> incomplete;
  std::map<std::string, std::vector<std::string>> verified;
  std::set<std::string> reviewIds;
  std::vector<std::string> planRows;

  friend bool operator==(const ReviewAnswersSeen&, const ReviewAnswersSeen&) = default;
};

// Queries each game from profiles() for its scope, whether it needs review, its incomplete count,
// and the verified ids for no room and for rooms 17 and 18. These queries are the ones that fill
// the store's cache.
ReviewAnswersSeen reviewAnswersOf(const GameCompanionStore& store) {
  ReviewAnswersSeen seen;
  seen.incomplete["(all)"] = store.incompleteCount(std::nullopt);
  for (const auto& [game, profile] : GameCompanionStore::profiles()) {
    seen.scopes[game] = store.reviewScope(game);
    seen.needsReview[game] = store.historyNeedsReview(game);
    seen.incomplete[game] = store.incompleteCount(game);
    for (const std::optional<std::string>& room :
         {std::optional<std::string>(), std::optional<std::string>("17"), std::optional<std::string>("18")}) {
      auto& ids = seen.verified[game + "/" + room.value_or("*")];
      for (const auto& record : store.verifiedRecords(game, room)) ids.push_back(record.id());
    }
  }
  seen.reviewIds = store.reviewRecordIDs();
  for (const auto& row : store.planRows()) seen.planRows.push_back(row.id());
  return seen;
}

TEST_F(GameCompanionStoreTest, KeptReviewAnswersEqualFreshOnesAfterEveryChange) {
  SlotHistoryFile file;
  // 498 records, one in room 18 and one held as an ambiguous unresolved round, so every answer has
  // something to reflect.
  file.records = spins(1, 498, kNow - 10'000'000);
  file.records[5].room = "18";
  auto held = SlotIncompleteRound::fromRecord(file.records[7], kNow - 9'000'000, "ambiguous");
  held.review = true;
  file.unresolved = {held};
  writeText(statePath(), file.encode());
  SlotHistoryFile wholeGame;
  wholeGame.records = spins(1, 2, kNow - 100'000);
  wholeGame.reviewAllGames = std::vector<std::string>{"sl2602"};
  // A second profile holds all of sl2602 for review, for the row that switches to it.
  writeText(dir_.path() / "members" / std::string(24, 'c') / "slot-state-v1.json", wholeGame.encode());

  std::int64_t spinNumber = 1'000;
  ReaderRecord lastSpin;
  const struct {
    const char* name;
    std::function<void()> change;
    bool answersChange;
  } rows[] = {
      {"a profile loaded", [&] { openProfile(); }, true},
      {"a packet without news", [&] { ASSERT_TRUE(send(next())); }, false},
      {"a spin opened", [&] { ASSERT_TRUE(send(running(clock_.nowMs()))); }, false},
      {"a spin settled",
       [&] {
         auto r = test::record(++spinNumber, clock_.nowMs() - 500);
         r.settledAt = clock_.nowMs();
         lastSpin = r;
         ASSERT_TRUE(send(readyWith({r})));
       },
       true},
      {"the oldest records trimmed at the cap",
       [&] {
         std::vector<ReaderRecord> more;
         for (int i = 0; i < 3; ++i) {
           // Three more spins 10 ms apart, settled in the same order. After the spin settled just
           // before, 499 records plus these 3 make 502, so the 2 oldest are trimmed.
           more.push_back(test::record(++spinNumber, clock_.nowMs() - 900 + i * 10));
           more.back().settledAt = clock_.nowMs() - 100 + i;
         }
         ASSERT_TRUE(send(readyWith(more)));
       },
       true},
      {"a recorded spin reported otherwise, held for review",
       [&] {
         // The last spin reported again with a different settlement collides with its record and
         // is held for review.
         auto changed = lastSpin;
         changed.settledAt += 1;
         ASSERT_TRUE(send(readyWith({changed})));
       },
       true},
      {"a failed release of the held round, undone",
       [&] {
         // The release fails on fsync and is rolled back, so no answer may change.
         calls_.fault = jix::test::FaultyCalls::Fault::fileFsync;
         auto seth = next();
         seth["game"] = "golden-seth";
         seth["version"] = "v1.1.5_8";
         ASSERT_TRUE(send(seth, test::kAtgOrigin));
         calls_.fault = jix::test::FaultyCalls::Fault::none;
       },
       false},
      {"the held round released to the unresolved list",
       [&] {
         // The release succeeds, yet moving the held round to the unresolved list changes none of
         // the answers.
         auto seth = next();
         seth["game"] = "golden-seth";
         seth["version"] = "v1.1.5_8";
         ASSERT_TRUE(send(seth, test::kAtgOrigin));
       },
       false},
      {"a reader lost mid-spin",
       [&] {
         ASSERT_TRUE(send(next()));
         ASSERT_TRUE(send(running(clock_.nowMs())));
         store_->disconnect();
       },
       true},
      {"a profile holding a whole game for review",
       [&] {
         store_->switchMember(std::string(24, 'c'), std::nullopt);
         store_->flushSaves();
       },
       true},
      {"an unreadable profile",
       [&] {
         // An unreadable state file, then the same profile reopened, marks the storage unreadable.
         writeText(statePath(), "{");
         openProfile();
       },
       true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // before, kept and fresh: answers before the change, cached answers after it, and answers
    // recomputed with an empty cache.
    const auto before = reviewAnswersOf(*store_);
    row.change();
    const auto kept = reviewAnswersOf(*store_);
    GameCompanionStoreTestAccess::forgetReviewAnswers(*store_);
    const auto fresh = reviewAnswersOf(*store_);
    // The cached answers must equal the recomputed ones after every change; answersChange says
    // whether the change should alter them at all.
    EXPECT_TRUE(kept == fresh);
    EXPECT_EQ(before != fresh, row.answersChange);
  }
}

TEST(GameCompanionAmountTest, TwoDecimalsWithoutGroupingKeepingTheSign) {
  EXPECT_EQ(GameCompanionStore::amount(1234.5), "1234.50");
  // −0.004 rounds to zero but keeps its sign, giving "-0.00".
  EXPECT_EQ(GameCompanionStore::amount(-0.004), "-0.00");
  EXPECT_EQ(GameCompanionStore::amount(123.45), "123.45");
  EXPECT_EQ(GameCompanionStore::amount(0), "0.00");
}

}  // namespace
}  // namespace jix::slots
