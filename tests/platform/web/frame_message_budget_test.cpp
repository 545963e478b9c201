#include "platform/web/frame_message_budget.hpp"

#include <gtest/gtest.h>

#include <cstdint>

namespace jix::platform::web {
namespace {

constexpr std::int64_t kMs = 1'000'000;
constexpr std::int64_t kStart = 5'000 * kMs;
const FrameRef kFrame{WebViewId{1}, 4294967297ULL};
const FrameRef kOtherFrame{WebViewId{1}, 17179869185ULL};
const FrameRef kSameIdOtherView{WebViewId{2}, 4294967297ULL};

// Messages of `bytes` admitted out of `count` sent at `at`.
int admitted(FrameMessageBudget& budget, const FrameRef& frame, int count, std::size_t bytes, std::int64_t at) {
  int taken = 0;
  for (int index = 0; index < count; ++index) taken += budget.admit(frame, bytes, at).admitted ? 1 : 0;
  return taken;
}

TEST(FrameMessageBudget, BurstIsBoundedByCountAndByBytesAndRefillsOverTheSecond) {
  struct Row {
    const char* name;
    int sent;
    std::size_t bytes;
    int expected;
  };
  const Row rows[] = {
      {"small reports up to the count", 80, 200, 50},
      {"largest bodies up to the bytes", 5, ScriptMessage::kMaxBodyBytes, 1},
      {"mid-sized bodies until the bytes run out", 30, 16'384, 12},
      {"a body over the byte budget never", 1, FrameMessageBudget::kReaderLimits.bytesPerSecond + 1, 0},
  };
  for (const auto& row : rows) {
    FrameMessageBudget budget;
    EXPECT_EQ(admitted(budget, kFrame, row.sent, row.bytes, kStart), row.expected) << row.name;
  }

  FrameMessageBudget budget;
  ASSERT_EQ(admitted(budget, kFrame, 60, 100, kStart), 50);
  // A tenth of a second later, a tenth of the count is back, and nothing more.
  EXPECT_EQ(admitted(budget, kFrame, 10, 100, kStart + 100 * kMs), 5);
  // A quiet second gives the whole budget back, never more.
  EXPECT_EQ(admitted(budget, kFrame, 80, 100, kStart + 5'000 * kMs), 50);
}

TEST(FrameMessageBudget, EachFrameOfEachWebViewHasItsOwnBudget) {
  FrameMessageBudget budget;
  ASSERT_EQ(admitted(budget, kFrame, 60, 100, kStart), 50);
  EXPECT_EQ(admitted(budget, kOtherFrame, 60, 100, kStart), 50);
  // Frame ids are only unique within one web process: the same id in another web view is another frame.
  EXPECT_EQ(admitted(budget, kSameIdOtherView, 60, 100, kStart), 50);
}

TEST(FrameMessageBudget, DropsAreReportedAtMostOncePerSecondWithTheirCount) {
  FrameMessageBudget budget;
  std::uint64_t reported = 0;
  int reports = 0;
  // A flood for three seconds, one message every millisecond.
  for (std::int64_t at = kStart; at < kStart + 3'000 * kMs; at += kMs) {
    const auto decision = budget.admit(kFrame, 1'000, at);
    if (decision.droppedToReport > 0) {
      ++reports;
      reported += decision.droppedToReport;
    }
  }
  EXPECT_EQ(reports, 2);
  // 3,000 sent, 50 at once and then 50 a second; what was dropped in the last second is still due.
  EXPECT_GT(reported, 1'800U);
  EXPECT_LT(reported, 2'950U);
  const auto later = budget.admit(kFrame, 1'000, kStart + 5'000 * kMs);
  EXPECT_TRUE(later.admitted);
  EXPECT_EQ(reported + later.droppedToReport, 3'000U - 50U - 149U) << "every drop is reported exactly once";
}

TEST(FrameMessageBudget, QuietFramesAreForgottenWhenManyAreTracked) {
  FrameMessageBudget budget;
  for (std::uint64_t id = 0; id < FrameMessageBudget::kMaxTrackedFrames; ++id) {
    ASSERT_TRUE(budget.admit({WebViewId{1}, id}, 100, kStart).admitted);
  }
  EXPECT_EQ(budget.trackedFrames(), FrameMessageBudget::kMaxTrackedFrames);
  EXPECT_TRUE(budget.admit({WebViewId{1}, 100'000}, 100, kStart + 2'000 * kMs).admitted);
  EXPECT_EQ(budget.trackedFrames(), 1U);
}

}  // namespace
}  // namespace jix::platform::web
