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

TEST(ReadTurnsTest, OneReaderAlwaysGoesOnAndTheSharedTurnsAreReady) {
  ReadTurns none(0);
  { const auto turn = none.take(); }
  const auto turn = none.take();
  const auto shared = ReadTurns::shared().take();
}

}  // namespace
}  // namespace jix::platform
