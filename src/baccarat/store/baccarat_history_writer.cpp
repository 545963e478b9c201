/*
 * Runs submitted jobs one at a time on a single worker thread started by the first submit, holding
 * at most one pending job that a newer submit overwrites; `wake_` signals work or shutdown,
 * `idle_` signals that nothing is pending or running.
 */
#include "baccarat/store/baccarat_history_writer.hpp"

#include <utility>

namespace jix::baccarat {

BaccaratHistoryWriter::~BaccaratHistoryWriter() {
  {
    std::lock_guard lock(mutex_);
    // Set under the lock, so the worker's wait predicate cannot miss it between its check and its
    // sleep.
    stopping_ = true;
  }
  wake_.notify_one();
  if (worker_.joinable()) {
    worker_.join();
  }
}

void BaccaratHistoryWriter::submit(Job job) {
  {
    std::lock_guard lock(mutex_);
    waiting_ = std::move(job);
    if (!worker_.joinable()) {
      // Started under the lock, so two racing first submits create one thread.
      worker_ = std::thread([this] { run(); });
    }
  }
  wake_.notify_one();
}

void BaccaratHistoryWriter::wait() {
  std::unique_lock lock(mutex_);
  idle_.wait(lock, [this] { return !waiting_ && !busy_; });
}

bool BaccaratHistoryWriter::waitUntil(std::chrono::steady_clock::time_point deadline) {
  std::unique_lock lock(mutex_);
  return idle_.wait_until(lock, deadline, [this] { return !waiting_ && !busy_; });
}

bool BaccaratHistoryWriter::idle() {
  const std::lock_guard lock(mutex_);
  return !waiting_ && !busy_;
}

void BaccaratHistoryWriter::run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stopping_ || waiting_; });
    if (!waiting_) {
      return;  // stopping, and nothing is left to write
    }
    Job job = std::exchange(waiting_, nullptr);
    busy_ = true;
    // Unlocked while the job runs, so submit can replace the next job and idle() answers at once.
    lock.unlock();
    job();
    lock.lock();
    busy_ = false;
    // A job submitted during the run keeps waiters blocked; the loop takes it next.
    if (!waiting_) {
      idle_.notify_all();
    }
  }
}

}  // namespace jix::baccarat
