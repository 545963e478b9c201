#include "baccarat/store/baccarat_history_writer.hpp"

#include <gtest/gtest.h>

#include <future>
#include <mutex>
#include <vector>

namespace jix::baccarat {
namespace {

// The writes asked for while one is being written: only the newest of them follows it, and the
// writer is idle only once that one is done too.
TEST(BaccaratHistoryWriter, WritesOnlyTheNewestOfTheWritesAskedForMeanwhile) {
  std::mutex mutex;
  std::vector<int> ran;
  const auto record = [&](int id) {
    const std::lock_guard lock(mutex);
    ran.push_back(id);
  };
  std::promise<void> started;
  std::promise<void> release;
  auto released = release.get_future().share();
  BaccaratHistoryWriter writer;
  writer.submit([&, released] {
    started.set_value();
    released.wait();
    record(1);
  });
  started.get_future().wait();
  for (int id = 2; id <= 4; ++id) {
    writer.submit([&, id] { record(id); });
  }
  release.set_value();
  writer.wait();
  const std::lock_guard lock(mutex);
  EXPECT_EQ(ran, (std::vector<int>{1, 4}));
}

TEST(BaccaratHistoryWriter, FinishesTheWriteWaitingWhenDestroyed) {
  std::promise<void> release;
  auto released = release.get_future().share();
  bool last = false;
  {
    BaccaratHistoryWriter writer;
    writer.submit([released] { released.wait(); });
    writer.submit([&last] { last = true; });
    release.set_value();
  }
  EXPECT_TRUE(last);
}

}  // namespace
}  // namespace jix::baccarat
