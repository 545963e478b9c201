#pragma once

#include <cerrno>
#include <deque>
#include <functional>
#include <optional>
#include <stdexcept>
#include <utility>

#include "platform/files.hpp"

namespace jix::automation::test {

// The real system calls, except that every fsync fails while `failWrites` is set and every unlink
// while `failRemovals` is. Every journal write ends in an fsync, every removal starts with an
// unlink, and no read does either, so a test can fail exactly the next journal change while the
// journal can still be read.
class WriteFailingCalls : public platform::SystemCalls {
 public:
  bool failWrites = false;
  bool failRemovals = false;

  int unlinkat(int directoryFd, const char* name, int flags) override {
    if (failRemovals) {
      errno = EIO;
      return -1;
    }
    return SystemCalls::unlinkat(directoryFd, name, flags);
  }

  int fsync(int fd) override {
    if (failWrites) {
      errno = EIO;
      return -1;
    }
    return SystemCalls::fsync(fd);
  }
};

// Requests an adapter has received and not yet answered, in arrival order. The test answers them
// by hand, so that the owner's calls can land while a step waits.
template <typename Request, typename Result>
class PendingAnswers {
 public:
  void push(Request request, std::function<void(Result)> done) {
    queue_.emplace_back(std::move(request), std::move(done));
  }
  [[nodiscard]] std::size_t size() const { return queue_.size(); }
  [[nodiscard]] const Request& front() const { return queue_.front().first; }

  void answer(Result result) {
    if (queue_.empty()) throw std::logic_error("no request is waiting for an answer");
    auto done = std::move(queue_.front().second);
    queue_.pop_front();
    done(std::move(result));
  }

 private:
  std::deque<std::pair<Request, std::function<void(Result)>>> queue_;
};

}  // namespace jix::automation::test
