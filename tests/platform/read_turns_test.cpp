#include "platform/read_turns.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace jix::platform {
namespace {

// A reader that finds every turn taken waits until one is given back, and no longer.
TEST(ReadTurnsTest, AReaderWaitsWhileEveryTurnIsHeld) {
  ReadTurns turns(1);
  std::atomic<bool> secondRead = false;
  std::thread second;
  {
    const auto first = turns.take();
    second = std::thread([&] {
      const auto turn = turns.take();
      secondRead = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(secondRead);
  }
  second.join();
  EXPECT_TRUE(secondRead);
  // The turn came back with the second reader: a third takes it at once.
  const auto third = turns.take();
}

// A load the user has left behind stops waiting for its turn, without one.
TEST(ReadTurnsTest, AReaderNoLongerWantedGivesUpWaiting) {
  ReadTurns turns(1);
  const auto held = turns.take();
  std::atomic<bool> wanted = true;
  std::atomic<bool> gaveUp = false;
  std::thread waiting([&] { gaveUp = !turns.takeWhile([&] { return wanted.load(); }).has_value(); });
  wanted = false;
  waiting.join();
  EXPECT_TRUE(gaveUp);
  // A wanted reader with a turn free takes it.
  ReadTurns free(1);
  EXPECT_TRUE(free.takeWhile([] { return true; }).has_value());
}

TEST(ReadTurnsTest, OneReaderAlwaysGoesOnAndTheSharedTurnsAreReady) {
  ReadTurns none(0);
  { const auto turn = none.take(); }
  const auto turn = none.take();
  const auto shared = ReadTurns::shared().take();
}

}  // namespace
}  // namespace jix::platform
