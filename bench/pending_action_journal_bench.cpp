// How long a journal operation takes to answer `occupied` while another process holds the journal's
// lock. A coordinator must get that answer at once, well within 50 ms, and never wait for the
// holder: the lock is taken with LOCK_NB. Also the cost of one whole action on disk, for scale.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

#include <benchmark/benchmark.h>

#include "automation/jix_pending_action_journal.hpp"
#include "platform/files.hpp"

namespace {

using jix::automation::JixPendingAction;
using jix::automation::JixPendingActionJournal;

// Returns the same fixed values on every call, with the last two fields left empty.
JixPendingAction action() {
  return JixPendingAction{"0123456789abcdef0123456789abcdef",
                          "baccarat-bet",
                          "bench.account",
                          "t9",
                          "table-1",
                          100,
                          1'700'000'000'000,
                          std::nullopt,
                          std::nullopt};
}

// mkdtemp replaces the XXXXXX in place and creates a directory with a unique name, so separate
// runs never share a journal.
std::string scratch() {
  std::string pattern = (std::filesystem::temp_directory_path() / "jix-journal-bench-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) {
    throw std::runtime_error("cannot create a scratch directory");
  }
  return pattern;
}

void BM_OccupiedWhileAnotherProcessHoldsTheLock(benchmark::State& state) {
  const std::string root = scratch();
  const std::string directory = root + "/journal";
  JixPendingActionJournal journal(directory);
  // Reserves the action before the child takes the lock, so the timed markDispatching acts on an
  // already reserved entry.
  if (!journal.reserve(action()).ok()) {
    state.SkipWithError("cannot reserve");
    return;
  }
  // The child reports through this pipe whether it got the lock, 'L' for held and 'E' for not,
  // before any timing starts.
  std::array<int, 2> ready{};
  if (::pipe(ready.data()) != 0) {
    state.SkipWithError("cannot make a pipe");
    return;
  }
  const pid_t child = ::fork();
  // The child opens the journal directory on its own and takes the lock under the journal's
  // kLockName. pause() keeps it alive holding that lock until it is killed, and _exit skips the
  // parent's exit handlers.
  if (child == 0) {
    const jix::platform::DirectoryResult opened = jix::platform::openDirectoryNoFollow(directory);
    const jix::platform::FileLock lock =
        jix::platform::FileLock::tryAcquire(opened.directory, JixPendingActionJournal::kLockName);
    (void)!::write(ready[1], lock.held() ? "L" : "E", 1);
    ::pause();
    ::_exit(0);
  }
  char answer = 0;
  // read blocks until the child answers. The loop runs only when fork succeeded and the answer is
  // 'L', so every timed call meets a lock held elsewhere.
  if (child < 0 || ::read(ready[0], &answer, 1) != 1 || answer != 'L') {
    state.SkipWithError("the other process could not take the lock");
  } else {
    for (auto _ : state) {
      benchmark::DoNotOptimize(journal.markDispatching(action()));
    }
  }
  // SIGKILL ends the child and waitpid reaps it, which releases its lock before the scratch
  // directory is removed.
  if (child > 0) {
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
  }
  ::close(ready[0]);
  ::close(ready[1]);
  std::filesystem::remove_all(root);
}
BENCHMARK(BM_OccupiedWhileAnotherProcessHoldsTheLock)->Unit(benchmark::kMicrosecond);

void BM_WholeActionOnDisk(benchmark::State& state) {
  const std::string root = scratch();
  JixPendingActionJournal journal(root + "/journal");
  const JixPendingAction pending = action();
  for (auto _ : state) {
    // Short-circuiting stops at the first failing step, so a failure skips the rest of that
    // action.
    const bool ok = journal.reserve(pending).ok() && journal.markDispatching(pending).ok() &&
                    journal.recordReceipt(pending, "receipt").ok() && journal.resolve(pending).ok();
    if (!ok) {
      state.SkipWithError("a step failed");
      break;
    }
    // Cleanup sits outside the timed region. Removing receipt-ids means each iteration starts
    // without the previous iteration's receipt record.
    state.PauseTiming();
    std::filesystem::remove_all(root + "/journal/receipt-ids");
    state.ResumeTiming();
  }
  std::filesystem::remove_all(root);
}
BENCHMARK(BM_WholeActionOnDisk)->Unit(benchmark::kMillisecond);

}  // namespace
