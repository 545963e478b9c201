#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace jix::slots {

// One worker thread that runs a slot ledger's file reads and writes in the order they were
// submitted, so that a save of a large history (megabytes encoded, written and fsynced) does not
// stall the main thread. Destruction finishes every job already submitted.
class SlotLedgerWriter {
 public:
  using Job = std::function<void()>;

  SlotLedgerWriter();
  ~SlotLedgerWriter();
  SlotLedgerWriter(const SlotLedgerWriter&) = delete;
  SlotLedgerWriter& operator=(const SlotLedgerWriter&) = delete;

  void submit(Job job);
  // Blocks until every submitted job has finished.
  void wait();
  // The same, giving up at `deadline`; false when a job was still waiting or running then.
  [[nodiscard]] bool waitUntil(std::chrono::steady_clock::time_point deadline);

 private:
  void run();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  std::deque<Job> jobs_;
  bool busy_ = false;
  bool stopping_ = false;
  std::thread worker_;
};

}  // namespace jix::slots
