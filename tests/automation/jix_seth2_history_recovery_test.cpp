/*
 * Drives the Seth2 history recovery check against a real on-disk journal that SetUp leaves holding
 * one dispatched spin with a candidate room recorded. window() builds a history read that passes
 * every check, and each test bends one part of the setup (the window, the journal's files, its
 * lock or one failing open call) to see which of candidate, missingReceipt, needsReview or
 * noPending inspect returns. Any doubt about the read or the journal must come back as
 * needsReview, never as an answer.
 */
#include "automation/jix_seth2_history_recovery.hpp"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "automation/journal_test_support.hpp"
#include "support/temp_dir.hpp"

namespace jix::automation {
namespace {

namespace fs = std::filesystem;
using Journal = JixPendingActionJournal;
using Kind = JixSeth2HistoryResult::Kind;

constexpr std::string_view kOrigin = "https://atg-game.example";
// Three room ids of 24 characters: one recorded as the candidate in SetUp, one recorded only as a
// receipt in one test, and one never recorded.
const std::string kCandidateRoom(24, 'e');
const std::string kReceiptRoom(24, 'f');
const std::string kUnmarkedRoom(24, '1');
// kNow is one minute after the action was created; every freshness check is measured against it.
constexpr std::int64_t kCreated = 1'700'000'000'000;
constexpr std::int64_t kNow = kCreated + 60'000;

// A history row for golden-seth staking 100 that ended two seconds after the action was created;
// net is the win or loss over the stake.
JixSeth2HistoryRow row(const std::string& room, std::int64_t net = 150) {
  return JixSeth2HistoryRow{room, "golden-seth", 100, net, kCreated + 2'000, false};
}

// A verified, complete and fresh read whose one marked row paid 250 on a stake of 100.
JixSeth2HistoryWindow window() {
  // Times line up as observedAt one second before kNow, queriedAt one second before that, and a
  // range from ten seconds before creation through the query time.
  JixSeth2HistoryWindow w;
  w.origin = std::string(kOrigin);
  w.accountRef = "jix-test-acc";
  w.game = "golden-seth";
  w.version = "v1.1.5_8";
  w.originVerified = w.accountVerified = w.complete = true;
  w.observedAt = kNow - 1'000;
  w.queriedAt = w.observedAt - 1'000;
  w.from = kCreated - 10'000;
  w.through = w.queriedAt;
  w.rows = {row(kUnmarkedRoom), row(kCandidateRoom)};
  // The starting balance 10'000, less the stake of 100, plus the payout of 250 (stake 100 plus net
  // 150), gives 10'150; BalanceDoesNotAddUp moves it by one.
  w.balanceAtQuery = 10'000 - 100 + 250;
  return w;
}

// Fails the opening of one named entry with EIO.
class FailingOpen : public platform::SystemCalls {
 public:
  std::string name;
  // Only the entry whose name matches fails; every other open goes to the real call, so the
  // journal works normally up to that one file.
  int openat(int directoryFd, const char* entry, int flags, mode_t mode) override {
    if (name == entry) {
      errno = EIO;
      return -1;
    }
    return SystemCalls::openat(directoryFd, entry, flags, mode);
  }
};

class Seth2HistoryRecoveryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The journal is opened anew on each call, so state carries over only through the files in
    // dir(), as it would across a restart.
    Journal j = journal();
    ASSERT_TRUE(j.reserve(action_).ok());
    ASSERT_TRUE(j.markDispatching(action_).ok());
    ASSERT_TRUE(j.recordObservedSeth2Candidate(action_, kCandidateRoom).ok());
  }
  [[nodiscard]] std::string dir() const { return (temp_.path() / "journal").string(); }
  // The calls default to the real system calls; a test passes a failing one to reach a specific
  // error path.
  [[nodiscard]] Journal journal(platform::SystemCalls& calls = platform::SystemCalls::real()) const {
    return Journal(dir(), calls);
  }
  [[nodiscard]] JixSeth2HistoryResult inspect(const JixSeth2HistoryWindow& w, std::int64_t now = kNow) const {
    return JixSeth2HistoryRecovery::inspect(journal(), w, now, kOrigin);
  }

  jix::test::TempDir temp_;
  JixPendingAction action_ = test::goldenSethSpin();
};

TEST_F(Seth2HistoryRecoveryTest, TheOneMarkedRowIsTheSpinWithItsPayout) {
  // The expected result is candidate, with a payout of 250 and a net of 150.
  EXPECT_EQ(inspect(window()), (JixSeth2HistoryResult{Kind::candidate, 250, 150, false}));
}

struct WindowCase {
  const char* name;
  std::function<void(JixSeth2HistoryWindow&)> change;
  Kind expected;
};

TEST_F(Seth2HistoryRecoveryTest, EveryDoubtAboutTheReadIsAReview) {
  // Limits pinned by pairs here: an observation 4'999 ms old passes and 5'000 fails, and a range
  // starting 5'000 ms before creation passes while 4'999 fails. A room id with a capital letter
  // does not match the recorded one, so it reads as no marked row.
  const WindowCase cases[] = {
      {"OtherOrigin", [](auto& w) { w.origin = "https://elsewhere.example"; }, Kind::needsReview},
      {"OriginNotVerified", [](auto& w) { w.originVerified = false; }, Kind::needsReview},
      {"AccountNotVerified", [](auto& w) { w.accountVerified = false; }, Kind::needsReview},
      {"Incomplete", [](auto& w) { w.complete = false; }, Kind::needsReview},
      {"OtherAccount", [](auto& w) { w.accountRef = "someone-else"; }, Kind::needsReview},
      {"OtherVersion", [](auto& w) { w.version = "v1.1.5_9"; }, Kind::needsReview},
      {"ObservedFiveSecondsAgo", [](auto& w) { w.observedAt = kNow - 5'000; }, Kind::needsReview},
      {"ObservedJustUnderFiveSecondsAgo",
       [](auto& w) {
         // queriedAt and through move with observedAt so the query still comes one second before
         // the observation and only the observation's age changes.
         w.observedAt = kNow - 4'999;
         w.queriedAt = w.observedAt - 1'000;
         w.through = w.queriedAt;
       },
       Kind::candidate},
      {"ObservedInTheFuture", [](auto& w) { w.observedAt = kNow + 1; }, Kind::needsReview},
      {"QueryTookFifteenSeconds", [](auto& w) { w.queriedAt = w.observedAt - 15'000; }, Kind::needsReview},
      {"RangeStartsOnly4999BeforeTheAction", [](auto& w) { w.from = kCreated - 4'999; }, Kind::needsReview},
      {"RangeStarts5000BeforeTheAction", [](auto& w) { w.from = kCreated - 5'000; }, Kind::candidate},
      {"RangeEndsBeforeTheQuery", [](auto& w) { w.through = w.queriedAt - 1; }, Kind::needsReview},
      {"RangeEndsTooLate", [](auto& w) { w.through = w.queriedAt + 1'001; }, Kind::needsReview},
      {"TooManyRows", [](auto& w) { w.rows.resize(1'001, row(kUnmarkedRoom)); }, Kind::needsReview},
      {"NoMarkedRow", [](auto& w) { w.rows = {row(kUnmarkedRoom)}; }, Kind::missingReceipt},
      {"NoRows", [](auto& w) { w.rows.clear(); }, Kind::missingReceipt},
      {"RoomIdNotHex", [](auto& w) { w.rows = {row("E" + kCandidateRoom.substr(1))}; }, Kind::missingReceipt},
      {"StakeDiffers", [](auto& w) { w.rows[1].stake = 101; }, Kind::needsReview},
      {"GameDiffers", [](auto& w) { w.rows[1].game = "other"; }, Kind::needsReview},
      {"LostMoreThanTheStake", [](auto& w) { w.rows[1].net = -101; }, Kind::needsReview},
      {"EndedLongBeforeTheAction", [](auto& w) { w.rows[1].endedAt = kCreated - 5'001; }, Kind::needsReview},
      {"EndedAfterTheObservation", [](auto& w) { w.rows[1].endedAt = w.observedAt + 1'001; }, Kind::needsReview},
      {"BalanceMissing", [](auto& w) { w.balanceAtQuery.reset(); }, Kind::needsReview},
      {"BalanceDoesNotAddUp", [](auto& w) { w.balanceAtQuery = 10'151; }, Kind::needsReview},
  };
  for (const WindowCase& row : cases) {
    // Each row starts from the passing window, so the expected kind comes from that row's change
    // alone.
    JixSeth2HistoryWindow w = window();
    row.change(w);
    EXPECT_EQ(inspect(w).kind, row.expected) << row.name;
  }
}

TEST_F(Seth2HistoryRecoveryTest, ASpinThatPaidNothingIsACandidateWithPayoutZero) {
  JixSeth2HistoryWindow w = window();
  // A net of -100 loses the whole stake of 100, so the payout is 0 and the balance must read 9'900
  // for the check to pass.
  w.rows[1].net = -100;
  w.balanceAtQuery = 10'000 - 100;
  EXPECT_EQ(inspect(w), (JixSeth2HistoryResult{Kind::candidate, 0, -100, false}));
}

TEST_F(Seth2HistoryRecoveryTest, ARecordedReceiptCountsAndTwoMarkedRowsAreAReview) {
  Journal j = journal();
  // A room recorded as a receipt counts as marked just like the candidate room, and two marked
  // rows in one read leave the spin ambiguous.
  ASSERT_TRUE(j.recordReceipt(action_, kReceiptRoom).ok());
  JixSeth2HistoryWindow w = window();
  w.rows = {row(kReceiptRoom)};
  EXPECT_EQ(inspect(w).kind, Kind::candidate);
  w.rows = {row(kReceiptRoom), row(kCandidateRoom)};
  EXPECT_EQ(inspect(w).kind, Kind::needsReview);
}

TEST_F(Seth2HistoryRecoveryTest, TheJournalDecidesWhetherThereIsAnythingToRecover) {
  // Without the unresolved-action file nothing is pending whatever the window holds, while a file
  // that cannot be parsed is a doubt, not an absence.
  fs::remove(fs::path(dir()) / "unresolved-action.json");
  EXPECT_EQ(inspect(window()).kind, Kind::noPending);
  test::spit(fs::path(dir()) / "unresolved-action.json", "{");
  EXPECT_EQ(inspect(window()).kind, Kind::needsReview);
}

// A marker check that cannot be made is no evidence that the marker is missing: the answer must
// stay a review, never "no receipt".
TEST_F(Seth2HistoryRecoveryTest, AMarkerCheckThatMeetsABusyLockOrAnErrorIsAReview) {
  const platform::DirectoryResult opened = platform::openDirectoryNoFollow(dir());
  ASSERT_TRUE(opened.ok());
  {
    // While this lock is held inside the block, the markers cannot be read, so both the marked and
    // the unmarked window must come back as needsReview.
    const platform::FileLock held = platform::FileLock::tryAcquire(opened.directory, Journal::kLockName);
    ASSERT_TRUE(held.held());
    EXPECT_EQ(inspect(window()).kind, Kind::needsReview);
    JixSeth2HistoryWindow unmarked = window();
    unmarked.rows = {row(kUnmarkedRoom)};
    EXPECT_EQ(inspect(unmarked).kind, Kind::needsReview);
  }
  FailingOpen failing;
  // Failing the open of receipt-ids makes the marker list unreadable, so an unmarked window must
  // still be a review and not missingReceipt.
  failing.name = "receipt-ids";
  JixSeth2HistoryWindow unmarked = window();
  unmarked.rows = {row(kUnmarkedRoom)};
  EXPECT_EQ(JixSeth2HistoryRecovery::inspect(journal(failing), unmarked, kNow, kOrigin).kind, Kind::needsReview);
  // With the lock free and the calls working, the same reads give their real answers.
  EXPECT_EQ(inspect(unmarked).kind, Kind::missingReceipt);
  EXPECT_EQ(inspect(window()).kind, Kind::candidate);
}

}  // namespace
}  // namespace jix::automation
