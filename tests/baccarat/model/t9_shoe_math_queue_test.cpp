/*
 * Checks the background odds queue: each request is computed off the main thread and its answer is
 * posted to the manual scheduler, so no callback runs until the test drains the posted work
 * itself. The fixture polls the scheduler's pending posts to wait for the worker, then runs them
 * by hand. The cases cover exact odds and an impossible shoe, a newer request for the same id
 * replacing an older one, and answers that are dropped after cancel or after the queue is
 * destroyed.
 */
#include "baccarat/model/t9_shoe_math_queue.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "baccarat/model/baccarat_math.hpp"
#include "platform/clock.hpp"
#include "support/fakes/fake_clock.hpp"
#include "support/fakes/manual_scheduler.hpp"

namespace jix::baccarat {
namespace {

// Thirteen ranks of 32 cards each, 416 cards in all.
constexpr std::array<int, 13> kFullShoe{32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32};

class T9ShoeMathQueueTest : public ::testing::Test {
 protected:
  // Waits for the worker to post `count` answers; the worker never runs them itself.
  bool waitForPosts(std::size_t count) {
    // Polls at most 2,000 times at 5 ms, about ten seconds, before giving up; the caller asserts
    // on the returned flag.
    for (int i = 0; i < 2'000 && scheduler.pendingPosts() < count; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return scheduler.pendingPosts() >= count;
  }

  platform::FakeClock clock;
  platform::ManualScheduler scheduler{clock};
};

TEST_F(T9ShoeMathQueueTest, AnswersOnTheMainThreadWithTheExactOdds) {
  T9ShoeMathQueue queue(scheduler);
  std::vector<std::optional<BaccaratOdds>> answers;
  queue.calculate(1, kFullShoe, [&](auto odds) { answers.push_back(odds); });
  auto broken = kFullShoe;
  // One rank above its full count cannot come from this shoe, so this request is answered with no
  // odds.
  broken[0] = 33;
  queue.calculate(2, broken, [&](auto odds) { answers.push_back(odds); });
  ASSERT_TRUE(waitForPosts(2));
  EXPECT_TRUE(answers.empty()) << "nothing runs before the main loop does";
  scheduler.runPosted();
  ASSERT_EQ(answers.size(), 2u);
  EXPECT_EQ(answers[0], BaccaratMath::exact(kFullShoe));
  EXPECT_NEAR(answers[0]->banker, 0.45859742, 1e-8);
  EXPECT_FALSE(answers[1]);
  // The static overload computes synchronously and must agree with the queued answer.
  EXPECT_EQ(T9ShoeMathQueue::calculate(kFullShoe), answers[0]);
}

TEST_F(T9ShoeMathQueueTest, ANewerRequestForTheSameShoeCancelsTheOlder) {
  T9ShoeMathQueue queue(scheduler);
  auto older = kFullShoe;
  older[3] = 20;
  bool olderAnswered = false;
  std::optional<BaccaratOdds> newer;
  bool otherAnswered = false;
  queue.calculate(7, older, [&](auto) { olderAnswered = true; });
  queue.calculate(8, kFullShoe, [&](auto) { otherAnswered = true; });
  queue.calculate(7, kFullShoe, [&](auto odds) { newer = odds; });
  // Two or three answers, depending on whether the older one had already started.
  ASSERT_TRUE(waitForPosts(2));
  // Gives a third post time to arrive in case the worker had already started the older request;
  // that answer must still be discarded when it runs.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  scheduler.runUntilIdle();
  EXPECT_FALSE(olderAnswered);
  EXPECT_TRUE(otherAnswered);
  EXPECT_EQ(newer, BaccaratMath::exact(kFullShoe));
}

TEST_F(T9ShoeMathQueueTest, CancelledAndOrphanedAnswersAreDropped) {
  bool answered = false;
  {
    T9ShoeMathQueue queue(scheduler);
    queue.calculate(4, kFullShoe, [&](auto) { answered = true; });
    // Cancelling id 4 drops its answer; id 5's answer is posted, but the queue is destroyed at the
    // closing brace before the scheduler runs it.
    queue.cancel(4);
    queue.calculate(5, kFullShoe, [&](auto) { answered = true; });
    ASSERT_TRUE(waitForPosts(1));
  }
  scheduler.runUntilIdle();
  EXPECT_FALSE(answered) << "the queue is gone before its answer runs";
}

}  // namespace
}  // namespace jix::baccarat
