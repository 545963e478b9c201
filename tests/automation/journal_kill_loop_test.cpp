#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "automation/jix_pending_action_journal.hpp"
#include "automation/journal_test_support.hpp"

// A child process runs one whole action through the journal and is killed with SIGKILL before its
// k-th system call, for every k. The child writes "D" to a pipe when it dispatches (as it would
// hand the action to the game) and "F" when resolve returned. Whatever the moment of death, a
// fresh journal must never call a dispatched action unsent, and must ask for review of every
// dispatched action whose resolve did not finish.
namespace jix::automation {
namespace {

using Journal = JixPendingActionJournal;
using Recovery = Journal::Recovery;
using test::InjectingCalls;

// Counts the calls and kills its own process before the one numbered `killAt`.
class KillingCalls : public InjectingCalls {
 public:
  std::size_t killAt = static_cast<std::size_t>(-1);
  // The number of the call that removes the journal document, once made.
  std::size_t documentRemovedAt = static_cast<std::size_t>(-1);

  int open(const char* path, int flags, mode_t mode) override {
    maybeDie();
    return InjectingCalls::open(path, flags, mode);
  }
  int openat(int directoryFd, const char* name, int flags, mode_t mode) override {
    maybeDie();
    return InjectingCalls::openat(directoryFd, name, flags, mode);
  }
  ssize_t read(int fd, void* buffer, std::size_t size) override {
    maybeDie();
    return InjectingCalls::read(fd, buffer, size);
  }
  ssize_t write(int fd, const void* buffer, std::size_t size) override {
    maybeDie();
    return InjectingCalls::write(fd, buffer, size);
  }
  int fstat(int fd, struct stat* status) override {
    maybeDie();
    return InjectingCalls::fstat(fd, status);
  }
  int fstatat(int directoryFd, const char* name, struct stat* status, int flags) override {
    maybeDie();
    return InjectingCalls::fstatat(directoryFd, name, status, flags);
  }
  int fchmod(int fd, mode_t mode) override {
    maybeDie();
    return InjectingCalls::fchmod(fd, mode);
  }
  int fsync(int fd) override {
    maybeDie();
    return InjectingCalls::fsync(fd);
  }
  int renameat(int fromDirectoryFd, const char* fromName, int toDirectoryFd, const char* toName) override {
    maybeDie();
    return InjectingCalls::renameat(fromDirectoryFd, fromName, toDirectoryFd, toName);
  }
  int unlinkat(int directoryFd, const char* name, int flags) override {
    maybeDie();
    if (std::string_view(name) == Journal::kDocumentName) {
      documentRemovedAt = calls;
    }
    return InjectingCalls::unlinkat(directoryFd, name, flags);
  }
  int mkdirat(int directoryFd, const char* name, mode_t mode) override {
    maybeDie();
    return InjectingCalls::mkdirat(directoryFd, name, mode);
  }
  int flock(int fd, int operation) override {
    maybeDie();
    return InjectingCalls::flock(fd, operation);
  }
  ssize_t getrandom(void* buffer, std::size_t size, unsigned flags) override {
    maybeDie();
    return InjectingCalls::getrandom(buffer, size, flags);
  }

 private:
  void maybeDie() const {
    if (calls == killAt) {
      ::kill(::getpid(), SIGKILL);
    }
  }
};

// The child's whole life: one action from reservation to resolution. Returns normally only when
// every step succeeded.
bool runAction(const std::string& directory, KillingCalls& calls, int pipe) {
  const JixPendingAction action = test::goldenSethSpin();
  Journal journal(directory, calls);
  if (!journal.reserve(action).ok() || !journal.markDispatching(action).ok()) {
    return false;
  }
  if (::write(pipe, "D", 1) != 1) {
    return false;
  }
  if (!journal.recordReceipt(action, "receipt-1").ok() || !journal.resolve(action).ok()) {
    return false;
  }
  return ::write(pipe, "F", 1) == 1;
}

TEST(PendingActionJournalKillLoop, ADeathAtAnyCallNeverMakesADispatchedActionUnsent) {
  // The number of calls of an undisturbed run bounds the loop.
  std::size_t total = 0;
  std::size_t removedAt = 0;
  {
    test::ScratchDir probe;
    KillingCalls counting;
    std::array<int, 2> sink{};
    ASSERT_EQ(::pipe(sink.data()), 0);
    ASSERT_TRUE(runAction((probe.path() / "journal").string(), counting, sink[1]));
    ::close(sink[0]);
    ::close(sink[1]);
    total = counting.calls;
    removedAt = counting.documentRemovedAt;
  }
  ASSERT_GT(total, 20U);

  const JixPendingAction action = test::goldenSethSpin();
  int reviews = 0;
  for (std::size_t killAt = 0; killAt <= total; ++killAt) {
    test::ScratchDir temp;
    const std::string directory = (temp.path() / "journal").string();
    std::array<int, 2> pipe{};
    ASSERT_EQ(::pipe2(pipe.data(), O_CLOEXEC), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(pipe[0]);
      KillingCalls calls;
      calls.killAt = killAt;
      ::_exit(runAction(directory, calls, pipe[1]) ? 0 : 1);
    }
    ::close(pipe[1]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    std::string seen;
    std::array<char, 4> buffer{};
    for (ssize_t count = 0; (count = ::read(pipe[0], buffer.data(), buffer.size())) > 0;) {
      seen.append(buffer.data(), static_cast<std::size_t>(count));
    }
    ::close(pipe[0]);
    const bool killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    EXPECT_EQ(killed, killAt < total) << "call " << killAt;
    if (!killed) {
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "call " << killAt;
    }

    const bool dispatched = seen.find('D') != std::string::npos;
    const bool finished = seen.find('F') != std::string::npos;
    const Recovery recovery = Journal(directory).recovery(action.accountRef, action.kind);
    if (recovery.kind == Recovery::Kind::unsent) {
      EXPECT_FALSE(dispatched) << "call " << killAt;
    }
    // Once resolve has removed the document, its work is done even if the process dies before
    // the call returns; until then a dispatched action waits for review.
    if (dispatched && !finished && killAt <= removedAt) {
      EXPECT_EQ(recovery.kind, Recovery::Kind::needsReview) << "call " << killAt;
      ++reviews;
    }
    if (dispatched && !finished && killAt > removedAt) {
      EXPECT_EQ(recovery.kind, Recovery::Kind::clear) << "call " << killAt;
    }
    if (finished) {
      EXPECT_EQ(recovery.kind, Recovery::Kind::clear) << "call " << killAt;
    }
    if (::testing::Test::HasFailure()) {
      return;
    }
  }
  // Deaths between the dispatch and the end of resolve were reached, not only the easy ones.
  EXPECT_GT(reviews, 5);
}

}  // namespace
}  // namespace jix::automation
