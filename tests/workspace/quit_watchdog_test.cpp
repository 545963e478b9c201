#include "workspace/quit_watchdog.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "app/browser_session_fixture.hpp"
#include "platform/log.hpp"

namespace jix::test {
namespace {

using namespace std::chrono_literals;
using Clock = QuitWatchdog::Clock;

// The log as the tests read it, where a line may take a while to write, as it does to a busy
// journal.
class SlowLog final : public platform::LogSink {
 public:
  void write(const platform::LogRecord& record) override {
    std::this_thread::sleep_for(delay);
    lines.write(record);
  }

  std::chrono::milliseconds delay{0};
  platform::CapturingLogSink lines;
};

// The application's quit over a real session, whose stores write through a disk the test slows
// down. The process's end is recorded instead of made, with the log as it stood at that moment.
class QuitWatchdogTest : public BrowserSessionTest {
 protected:
  struct Ending {
    int status = 0;
    std::vector<std::string> logged;

    friend void PrintTo(const Ending& ending, std::ostream* out) {
      *out << "exit " << ending.status << " after " << testing::PrintToString(ending.logged);
    }
  };

  QuitWatchdogTest() { makeReady(); }

  // A spin held for review, on its way into the RSG ledger's state file.
  void holdASpin() {
    const std::string nonce(48, 'a');
    ASSERT_TRUE(session().rsgRounds().receive(rsgReport(nonce, "PowerOfThor", "review"), kRsgOrigin,
                                              platform::Url::parse(kRsgGameUrl), nonce));
  }

  // The quit as the application runs it: the session's own end of the stores' writes, then the
  // session's destruction, unless the test puts something else in their place.
  void quit(QuitWatchdog::Bounds bounds, std::function<bool(Clock::time_point)> finish = {},
            std::function<void()> teardown = {}) {
    const platform::ScopedLogSink scoped(log_);
    QuitWatchdog watchdog(bounds, [this](int status) {
      const std::lock_guard lock(mutex_);
      endings_.push_back({status, lines()});
      ended_.notify_all();
    });
    watchdog.run(
        finish ? finish : [this](Clock::time_point deadline) { return session().finishStoreWrites(deadline); },
        teardown ? teardown : [this] { session_.reset(); });
  }

  // For a step that does not end by itself: holds until the process's end has been recorded, or
  // fails after far longer than any bound of these tests.
  bool waitForTheEnd() {
    std::unique_lock lock(mutex_);
    return ended_.wait_for(lock, 30s, [this] { return !endings_.empty(); });
  }

  std::vector<Ending> endings() {
    const std::lock_guard lock(mutex_);
    return endings_;
  }

  std::vector<std::string> lines() const {
    std::vector<std::string> messages;
    for (const auto& record : log_.lines.records()) messages.push_back(record.message);
    return messages;
  }

  SlowLog log_;
  std::mutex mutex_;
  std::condition_variable ended_;
  std::vector<Ending> endings_;
};

TEST_F(QuitWatchdogTest, AQuitWhoseStoresFinishEndsWithoutEndingTheProcessOrALine) {
  holdASpin();
  quit({.storeWrites = 5s, .report = 1s, .teardown = 5s});
  EXPECT_FALSE(session_) << "the teardown ran";
  EXPECT_THAT(endings(), testing::IsEmpty());
  EXPECT_THAT(lines(), testing::IsEmpty());
}

TEST_F(QuitWatchdogTest, AStoreThatDoesNotFinishIsNamedBeforeTheProcessEndsWithFailure) {
  disk_.fsyncDelayMs = 300;
  holdASpin();
  log_.delay = 200ms;
  quit({.storeWrites = 100ms, .report = 1s, .teardown = 5s});
  const auto ended = endings();
  ASSERT_FALSE(ended.empty());
  EXPECT_EQ(ended[0].status, EXIT_FAILURE);
  EXPECT_THAT(ended[0].logged,
              testing::Contains(testing::StartsWith("the RSG ledger still has files to write after 0 s")))
      << "the line is written before the process ends";
  EXPECT_EQ(ended.size(), 1u) << "the process ends once";
  EXPECT_TRUE(session_) << "nothing is torn down after the end";
}

// The stores finish inside their bound on a slow disk, and the teardown after them takes longer
// than what was left of it: nothing was left unwritten, so the quit is no failure.
TEST_F(QuitWatchdogTest, ATeardownThatOutlastsTheStoresBoundAfterTheyFinishedIsNoFailure) {
  disk_.fsyncDelayMs = 50;
  holdASpin();
  const QuitWatchdog::Bounds bounds{.storeWrites = 1'000ms, .report = 100ms, .teardown = 10s};
  Clock::time_point storesDeadline;
  quit(
      bounds,
      [&](Clock::time_point deadline) {
        storesDeadline = deadline;
        return session().finishStoreWrites(deadline);
      },
      [&] {
        session_.reset();
        std::this_thread::sleep_until(storesDeadline + bounds.report + 200ms);
      });
  EXPECT_THAT(endings(), testing::IsEmpty());
  EXPECT_THAT(lines(), testing::IsEmpty());
}

// A step that does not end within its bound: the watch ends the process and says why, with a
// failure only when the stores had not answered.
TEST_F(QuitWatchdogTest, AStepThatPassesItsBoundEndsTheProcessWithALineOfItsOwn) {
  struct Case {
    const char* name;
    bool storesHang;
    int status;
    const char* line;
  };
  for (const Case& row : {Case{"stores that do not answer", true, EXIT_FAILURE, "the stores had not answered"},
                          Case{"a teardown that hangs", false, EXIT_SUCCESS, "the process had not ended"}}) {
    SCOPED_TRACE(row.name);
    endings_.clear();
    log_.lines.clear();
    quit(
        {.storeWrites = 100ms, .report = 100ms, .teardown = 100ms},
        [&](Clock::time_point) { return !row.storesHang || !waitForTheEnd(); }, [&] { EXPECT_TRUE(waitForTheEnd()); });
    const auto ended = endings();
    ASSERT_EQ(ended.size(), 1u);
    EXPECT_EQ(ended[0].status, row.status);
    EXPECT_THAT(ended[0].logged, testing::ElementsAre(testing::StartsWith(row.line)));
  }
}

}  // namespace
}  // namespace jix::test
