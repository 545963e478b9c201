#pragma once

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>

namespace jix::platform {

// The long reads of a profile's files, which the stores run on threads of their own, take turns:
// at most one fewer run at a time than the processors the process may use. A profile opens by
// reading several ledgers of megabytes at once; on two processors those readers would otherwise
// take both from the main loop, whose turns then wait behind the parsing for many milliseconds.
class ReadTurns {
 public:
  // For the whole process: one fewer than the processors, and at least one.
  static ReadTurns& shared();

  explicit ReadTurns(std::size_t atOnce);
  ReadTurns(const ReadTurns&) = delete;
  ReadTurns& operator=(const ReadTurns&) = delete;

  // Held while the reading runs; the next waiting reader goes on once it is gone.
  class Turn {
   public:
    explicit Turn(ReadTurns& turns) : turns_(&turns) {}
    Turn(Turn&& other) noexcept : turns_(other.turns_) { other.turns_ = nullptr; }
    Turn(const Turn&) = delete;
    Turn& operator=(const Turn&) = delete;
    Turn& operator=(Turn&&) = delete;
    ~Turn() {
      if (turns_ != nullptr) turns_->release();
    }

   private:
    ReadTurns* turns_;
  };

  // Waits until fewer than `atOnce` readers hold a turn.
  [[nodiscard]] Turn take();
  // The same, but gives up, with nothing, once `wanted` answers false, which it asks every few
  // milliseconds while it waits: a load the user has already left behind does not keep the main
  // thread, which may be waiting for it, waiting for the other loads too.
  [[nodiscard]] std::optional<Turn> takeWhile(const std::function<bool()>& wanted);

 private:
  void release();

  std::mutex mutex_;
  std::condition_variable free_;
  std::size_t left_;
};

}  // namespace jix::platform
