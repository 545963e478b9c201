#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace jix::baccarat {

// One worker thread that reads and writes the table store's round history, so that decoding,
// encoding, writing and syncing a full history (some 700 KB) does not stall the main thread at a
// profile switch or on every recorded round. Each write holds the whole history, so a write asked
// for while another still waits to start replaces it: only the newest is ever written. (The store
// asks for no write while a load is in hand, and a load replaces only a load it has discarded.)
// A write already started runs to its end. The thread starts with the first write; destruction
// finishes the write in hand and the one waiting.
class BaccaratHistoryWriter {
 public:
  using Job = std::function<void()>;

  BaccaratHistoryWriter() = default;
  ~BaccaratHistoryWriter();
  BaccaratHistoryWriter(const BaccaratHistoryWriter&) = delete;
  BaccaratHistoryWriter& operator=(const BaccaratHistoryWriter&) = delete;

  // Puts `job` in place of the one waiting to start, if any.
  void submit(Job job);
  // Blocks until no job waits or runs.
  void wait();
  // The same, giving up at `deadline`; false when a job still waited or ran then.
  [[nodiscard]] bool waitUntil(std::chrono::steady_clock::time_point deadline);
  // Whether no job waits or runs now.
  [[nodiscard]] bool idle();

 private:
  void run();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  Job waiting_;
  bool busy_ = false;
  bool stopping_ = false;
  std::thread worker_;
};

}  // namespace jix::baccarat
