#include <cerrno>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "automation/jix_pending_action_journal.hpp"
#include "automation/journal_test_support.hpp"

// Every system call of every journal operation, failed in turn: with EIO, ENOSPC, an interruption
// and a short transfer, once or from then on. After each failure a fresh journal on the same
// directory must find a state the journal allows, and "unsent" must only ever describe an action
// that was never handed out.
namespace jix::automation {
namespace {

using Journal = JixPendingActionJournal;
using Recovery = Journal::Recovery;
using test::InjectingCalls;

enum class Step {
  reserve,
  markDispatching,
  abortedDispatch,  // a dispatch rewrite whose rename fails, leaving an unsent scope claim; never faulted
  recordReceipt,
  recordCandidate,
  resolve,
  resolveReserved,
};

const char* stepName(Step step) {
  switch (step) {
    case Step::reserve: return "reserve";
    case Step::markDispatching: return "markDispatching";
    case Step::abortedDispatch: return "aborted markDispatching";
    case Step::recordReceipt: return "recordReceipt";
    case Step::recordCandidate: return "recordObservedSeth2Candidate";
    case Step::resolve: return "resolve";
    case Step::resolveReserved: return "resolveReserved";
  }
  return "";
}

// The two call orders a coordinator uses: an action that is dispatched, and one withdrawn before.
const std::vector<Step> kDispatchedRun = {Step::reserve, Step::markDispatching, Step::recordReceipt,
                                          Step::recordCandidate, Step::resolve};
const std::vector<Step> kWithdrawnRun = {Step::reserve, Step::resolveReserved};
const std::vector<Step> kWithdrawnAfterClaimRun = {Step::reserve, Step::abortedDispatch, Step::resolveReserved};

class RenameRefusing : public InjectingCalls {
 public:
  int renameat(int, const char*, int, const char*) override {
    errno = EIO;
    return -1;
  }
};

Journal::Status perform(Journal& journal, Step step, const JixPendingAction& action) {
  switch (step) {
    case Step::reserve: return journal.reserve(action);
    case Step::markDispatching: return journal.markDispatching(action);
    case Step::abortedDispatch: {
      RenameRefusing refusing;
      Journal aborting(journal.directory(), refusing);
      const Journal::Status status = aborting.markDispatching(action);
      return status == Journal::JournalError::io ? Journal::Status{} : Journal::Status{Journal::JournalError::invalid};
    }
    case Step::recordReceipt: return journal.recordReceipt(action, "receipt-1");
    case Step::recordCandidate: return journal.recordObservedSeth2Candidate(action, std::string(24, 'e'));
    case Step::resolve: return journal.resolve(action);
    case Step::resolveReserved: return journal.resolveReserved(action);
  }
  return Journal::JournalError::invalid;
}

struct Outcome {
  bool dispatched = false;        // markDispatching succeeded, so the action was handed to the game
  bool finished = false;          // the run's last step succeeded
  Step failedAt = Step::reserve;  // meaningful when !finished
};

// Runs `steps` in order, with the faulty calls for the step numbered `faulted` and the real calls
// for the others, and stops at the first failure as a coordinator would.
Outcome run(const std::string& directory, const std::vector<Step>& steps, std::size_t faulted, InjectingCalls& calls,
            const JixPendingAction& action) {
  Outcome outcome;
  InjectingCalls unfaulted;
  Journal real(directory, unfaulted);
  Journal faulty(directory, calls);
  for (std::size_t index = 0; index < steps.size(); ++index) {
    Journal& journal = index == faulted ? faulty : real;
    const Journal::Status status = perform(journal, steps[index], action);
    if (!status.ok()) {
      outcome.failedAt = steps[index];
      return outcome;
    }
    if (steps[index] == Step::markDispatching) {
      outcome.dispatched = true;
    }
  }
  outcome.finished = true;
  return outcome;
}

// What a fresh journal must find after a run stopped.
void expectAllowedRecovery(const std::string& directory, const Outcome& outcome, const JixPendingAction& action,
                           InjectingCalls::Persistence persistence, const std::string& where) {
  InjectingCalls unfaulted;
  Journal fresh(directory, unfaulted);
  const Recovery recovery = fresh.recovery(action.accountRef, action.kind);
  EXPECT_NE(recovery.kind, Recovery::Kind::otherOperation) << where;
  if (outcome.dispatched) {
    EXPECT_NE(recovery.kind, Recovery::Kind::unsent) << where;
  }
  if (outcome.finished) {
    EXPECT_EQ(recovery.kind, Recovery::Kind::clear) << where;
  } else if (outcome.dispatched && outcome.failedAt == Step::resolve) {
    // The document may be gone already: only the flush after its removal failed.
    EXPECT_TRUE(recovery.kind == Recovery::Kind::needsReview || recovery.kind == Recovery::Kind::clear) << where;
  } else if (outcome.dispatched) {
    EXPECT_EQ(recovery.kind, Recovery::Kind::needsReview) << where;
  }
  // After a passing fault, an unsent action must be as good as new. A fault that persists may also
  // have left a torn marker that only a person can judge; the journal then refuses, safely.
  if (recovery.kind == Recovery::Kind::unsent && persistence == InjectingCalls::Persistence::transient) {
    EXPECT_EQ(recovery.action, action) << where;
    // An unsent action can be withdrawn, and its ready scope is free again afterwards.
    EXPECT_TRUE(fresh.resolveReserved(action).ok()) << where;
    EXPECT_TRUE(fresh.reserve(action).ok()) << where;
    EXPECT_TRUE(fresh.markDispatching(action).ok()) << where;
  }
}

struct FaultKind {
  InjectingCalls::Fault fault;
  InjectingCalls::Persistence persistence;
  const char* name;
};

const FaultKind kFaultKinds[] = {
    {InjectingCalls::Fault::eio, InjectingCalls::Persistence::transient, "EIO once"},
    {InjectingCalls::Fault::eio, InjectingCalls::Persistence::persistent, "EIO from then on"},
    {InjectingCalls::Fault::enospc, InjectingCalls::Persistence::transient, "ENOSPC once"},
    {InjectingCalls::Fault::enospc, InjectingCalls::Persistence::persistent, "ENOSPC from then on"},
    {InjectingCalls::Fault::eintr, InjectingCalls::Persistence::transient, "EINTR once"},
    {InjectingCalls::Fault::eintr, InjectingCalls::Persistence::persistent, "EINTR burst"},
    {InjectingCalls::Fault::shortTransfer, InjectingCalls::Persistence::transient, "short transfer once"},
    {InjectingCalls::Fault::shortTransfer, InjectingCalls::Persistence::persistent, "short transfers"},
};

// Each step of a run, each call index within it and each kind of fault. The loop over call
// indexes ends when a step no longer reaches the index, so it follows the code without a cap
// that could silently skip calls; the bound below only stops a runaway.
void faultEveryCall(const std::vector<Step>& steps, const JixPendingAction& action) {
  constexpr std::size_t kRunaway = 400;
  std::size_t runs = 0;
  for (std::size_t faulted = 0; faulted < steps.size(); ++faulted) {
    if (steps[faulted] == Step::abortedDispatch) {
      continue;
    }
    for (const FaultKind& kind : kFaultKinds) {
      for (std::size_t at = 0; at < kRunaway; ++at) {
        test::ScratchDir temp;
        const std::string directory = (temp.path() / "journal").string();
        InjectingCalls calls;
        calls.fault = kind.fault;
        calls.persistence = kind.persistence;
        calls.faultAt = at;
        const Outcome outcome = run(directory, steps, faulted, calls, action);
        ++runs;
        const std::string where =
            std::string(stepName(steps[faulted])) + ", call " + std::to_string(at) + ", " + kind.name;
        expectAllowedRecovery(directory, outcome, action, kind.persistence, where);
        if (::testing::Test::HasFailure()) {
          return;
        }
        if (calls.calls <= at) {
          break;  // the step made fewer calls: every index of it has been tried
        }
      }
    }
  }
  EXPECT_GT(runs, steps.size() * std::size(kFaultKinds));
}

TEST(PendingActionJournalFaultLoop, ADispatchedGoldenSethSpinRecoversSafelyFromAnyFailedCall) {
  faultEveryCall(kDispatchedRun, test::goldenSethSpin());
}

TEST(PendingActionJournalFaultLoop, AWithdrawnSpinRecoversSafelyFromAnyFailedCall) {
  faultEveryCall(kWithdrawnRun, test::goldenSethSpin());
}

TEST(PendingActionJournalFaultLoop, ASpinWithdrawnAfterClaimingItsScopeRecoversSafelyFromAnyFailedCall) {
  faultEveryCall(kWithdrawnAfterClaimRun, test::goldenSethSpin());
}

TEST(PendingActionJournalFaultLoop, ABaccaratBetRecoversSafelyFromAnyFailedCall) {
  const std::vector<Step> steps = {Step::reserve, Step::markDispatching, Step::recordReceipt, Step::resolve};
  faultEveryCall(steps, test::baccaratBet());
}

// The number of the first fsync after the first successful rename.
class FlushAfterRenameFinder : public InjectingCalls {
 public:
  std::optional<std::size_t> flushAfterRename;

  int renameat(int fromDirectoryFd, const char* fromName, int toDirectoryFd, const char* toName) override {
    const int result = InjectingCalls::renameat(fromDirectoryFd, fromName, toDirectoryFd, toName);
    renamed_ = renamed_ || result == 0;
    return result;
  }
  int fsync(int fd) override {
    if (renamed_ && !flushAfterRename) {
      flushAfterRename = calls;
    }
    return InjectingCalls::fsync(fd);
  }

 private:
  bool renamed_ = false;
};

// The sharpest case by hand: the rename of the dispatch rewrite succeeded but the directory flush
// failed. The step failed, so the coordinator hands nothing out, but the document on disk already
// says "dispatching": recovery must not clear it silently.
TEST(PendingActionJournalFaultLoop, AFailedFlushAfterTheRenameLeavesTheActionForReview) {
  test::ScratchDir temp;
  const std::string directory = (temp.path() / "journal").string();
  const JixPendingAction action = test::baccaratBet();
  Journal real(directory);
  ASSERT_TRUE(real.reserve(action).ok());

  // Count the calls of a clean dispatch rewrite to find the flush that follows its rename.
  {
    test::ScratchDir probe;
    const std::string probeDirectory = (probe.path() / "journal").string();
    Journal probeJournal(probeDirectory);
    ASSERT_TRUE(probeJournal.reserve(action).ok());
    FlushAfterRenameFinder counting;
    Journal counted(probeDirectory, counting);
    ASSERT_TRUE(counted.markDispatching(action).ok());
    ASSERT_TRUE(counting.flushAfterRename.has_value());
    InjectingCalls calls;
    calls.fault = InjectingCalls::Fault::eio;
    calls.faultAt = *counting.flushAfterRename;
    Journal faulty(directory, calls);
    EXPECT_EQ(faulty.markDispatching(action), Journal::JournalError::io);
  }
  EXPECT_EQ(real.recovery(action.accountRef, action.kind).kind, Recovery::Kind::needsReview);
}

}  // namespace
}  // namespace jix::automation
