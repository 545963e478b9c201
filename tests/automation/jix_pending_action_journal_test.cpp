/*
 * Exercises JixPendingActionJournal on a real temporary directory. The journal holds a one-slot
 * document for the action in flight, moved from reserved to dispatching and removed again by
 * resolve or resolveReserved. Receipt, candidate and ready-scope marker files sit beside it.
 * Injected SystemCalls objects fail one chosen step, run a hook at a chosen openat, or record
 * flock calls, so each test can check exactly what stays on disk after a failure. They also let a
 * test check that a lock held elsewhere makes every locked operation answer occupied instead of
 * waiting. Reads such as state and recovery take no lock and sweep nothing.
 */
#include "automation/jix_pending_action_journal.hpp"

#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "automation/journal_test_support.hpp"
#include "support/faulty_system_calls.hpp"
#include "support/temp_dir.hpp"

namespace jix::automation {
namespace {

namespace fs = std::filesystem;
using Journal = JixPendingActionJournal;
using JournalError = Journal::JournalError;
using Recovery = Journal::Recovery;
using State = Journal::State;
using test::baccaratBet;
using test::goldenSethSpin;
using test::slurp;
using test::spit;

// lstat, so a link reports its own mode rather than its target's; the mask keeps the permission,
// setuid, setgid and sticky bits and drops the file type.
mode_t permissionsOf(const fs::path& path) {
  struct stat status {};
  EXPECT_EQ(::lstat(path.c_str(), &status), 0);
  return status.st_mode & 07777;
}

// The real calls, with a hook that runs before each openat of a given name: the moment an
// operation holds the lock.
class HookedCalls : public platform::SystemCalls {
 public:
  // Compared with the bare name handed to openat, not a full path.
  std::string hookName;
  std::function<void()> hook;
  std::vector<int> flockOperations;
  bool failRename = false;

  int openat(int directoryFd, const char* name, int flags, mode_t mode) override {
    if (hook && hookName == name) {
      // Cleared before it runs, so the hook fires once, even when code inside the hook opens the
      // same name again.
      auto once = std::exchange(hook, nullptr);
      once();
    }
    return SystemCalls::openat(directoryFd, name, flags, mode);
  }
  // Every operation is kept, so a test can check that a journal only ever tried non-blocking
  // exclusive locks.
  int flock(int fd, int operation) override {
    flockOperations.push_back(operation);
    return SystemCalls::flock(fd, operation);
  }
  // Fails the rename with EIO without touching the disk, leaving whatever was written before it.
  int renameat(int fromDirectoryFd, const char* fromName, int toDirectoryFd, const char* toName) override {
    if (failRename) {
      errno = EIO;
      return -1;
    }
    return SystemCalls::renameat(fromDirectoryFd, fromName, toDirectoryFd, toName);
  }
};

class PendingActionJournalTest : public ::testing::Test {
 protected:
  [[nodiscard]] fs::path dir() const { return temp_.path() / "journal"; }
  [[nodiscard]] fs::path document() const { return dir() / "unresolved-action.json"; }
  // The real system calls unless a test passes its own.
  [[nodiscard]] Journal journal(platform::SystemCalls& calls = platform::SystemCalls::real()) const {
    return Journal(dir().string(), calls);
  }
  [[nodiscard]] fs::path scopeMarker(const JixPendingAction& action) const {
    // Dereferences the scope name, so only actions that have a scope name may be passed here.
    return dir() / "seth2-ready-scopes" / *Journal::seth2ScopeName(action).name;
  }
  // Leaves the document in the dispatching state, through a journal of its own; for a spin, this
  // also commits the ready-scope marker.
  void dispatch(const JixPendingAction& action) {
    Journal j = journal();
    ASSERT_TRUE(j.reserve(action).ok());
    ASSERT_TRUE(j.markDispatching(action).ok());
  }

  jix::test::TempDir temp_;
};

TEST_F(PendingActionJournalTest, AMissingDirectoryIsEmptyAndOnlyReserveCreatesIt) {
  // Before anything exists, reads answer empty or clear. resolve fails with io, and no read
  // creates the directory.
  Journal j = journal();
  EXPECT_EQ(j.state(), (State{State::Kind::empty, std::nullopt}));
  EXPECT_EQ(j.deliveryState(), Journal::DeliveryState::empty);
  EXPECT_EQ(j.recovery("player.one", "baccarat-bet").kind, Recovery::Kind::clear);
  EXPECT_EQ(j.resolve(baccaratBet()), JournalError::io);
  EXPECT_FALSE(j.hasRecordedReceipt(goldenSethSpin(), "r1"));
  EXPECT_FALSE(fs::exists(dir()));

  // Only reserve creates the directory and files: the directory with mode 0700, and the document
  // and lock file with 0600.
  ASSERT_TRUE(j.reserve(baccaratBet()).ok());
  EXPECT_EQ(permissionsOf(dir()), 0700U);
  EXPECT_EQ(permissionsOf(document()), 0600U);
  EXPECT_EQ(permissionsOf(dir() / ".jix-action.lock"), 0600U);
}

TEST_F(PendingActionJournalTest, WritesTheCompactSortedDocumentAndWalksThroughItsStates) {
  Journal j = journal();
  const JixPendingAction action = baccaratBet();
  ASSERT_TRUE(j.reserve(action).ok());
  // The document is compact, with keys in sorted order, so equal content gives equal bytes.
  EXPECT_EQ(slurp(document()),
            R"({"_jixDispatchState":"reserved","_jixJournalVersion":2,"accountRef":"player.one","amount":500,)"
            R"("createdAt":1700000000000,"game":"t9","id":"fedcba9876543210fedcba9876543210",)"
            R"("kind":"baccarat-bet","scope":"table-12:round-7"})");
  EXPECT_EQ(j.state(), (State{State::Kind::pending, action}));
  EXPECT_EQ(j.deliveryState(), Journal::DeliveryState::reserved);
  // A reserved action is unsent: it may still be dispatched, or withdrawn, without any doubt about
  // whether it was sent.
  EXPECT_EQ(j.recovery("player.one", "baccarat-bet"), (Recovery{Recovery::Kind::unsent, action}));

  ASSERT_TRUE(j.markDispatching(action).ok());
  EXPECT_EQ(j.deliveryState(), Journal::DeliveryState::dispatching);
  // Once dispatching, the action might have been sent, so recovery for the same account and kind
  // asks for review; any other account or kind sees otherOperation.
  EXPECT_EQ(j.recovery("player.one", "baccarat-bet").kind, Recovery::Kind::needsReview);
  EXPECT_EQ(j.recovery("player.two", "baccarat-bet").kind, Recovery::Kind::otherOperation);
  EXPECT_EQ(j.recovery("player.one", "slot-spin").kind, Recovery::Kind::otherOperation);
  // The dispatch rewrite leaves no temporary file behind.
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir())) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{".jix-action.lock", "unresolved-action.json"}));

  // resolve empties the slot but keeps the lock file, which later operations lock again.
  ASSERT_TRUE(j.resolve(action).ok());
  EXPECT_EQ(j.recovery("player.one", "baccarat-bet").kind, Recovery::Kind::clear);
  EXPECT_TRUE(fs::exists(dir() / ".jix-action.lock"));
}

struct DocumentCase {
  const char* name;
  std::string bytes;
  State::Kind state;
  Journal::DeliveryState delivery;
};

// Starts from a valid version-2 reserved document and applies one change before serializing
// canonically, so each case differs from the valid one in one place.
std::string documentWith(const std::function<void(platform::json::Value&)>& change) {
  platform::json::Value json = baccaratBet().toJson();
  json["_jixJournalVersion"] = 2;
  json["_jixDispatchState"] = "reserved";
  change(json);
  return platform::json::canonical(json);
}

std::vector<DocumentCase> documentCases() {
  using D = Journal::DeliveryState;
  using K = State::Kind;
  // Spaces go in before the closing brace until the document is exactly 8192 bytes: a 200-byte
  // document gains 7992 of them. tooLong is one byte more, 8193, and is refused.
  std::string padded = documentWith([](platform::json::Value&) {});
  padded.insert(padded.size() - 1, std::string(8192 - padded.size(), ' '));
  std::string tooLong = padded;
  tooLong.insert(tooLong.size() - 1, " ");
  return {
      {"Reserved", documentWith([](auto&) {}), K::pending, D::reserved},
      {"ExactlyTheLimit", padded, K::pending, D::reserved},
      {"OneByteOverTheLimit", tooLong, K::unreadable, D::unreadable},
      {"Empty", "", K::unreadable, D::unreadable},
      {"Legacy", platform::json::canonical(baccaratBet().toJson()), K::pending, D::legacyUnknown},
      {"VersionOne", documentWith([](auto& j) { j["_jixJournalVersion"] = 1; }), K::unreadable, D::unreadable},
      {"VersionAsText", documentWith([](auto& j) { j["_jixJournalVersion"] = "2"; }), K::unreadable, D::unreadable},
      {"UnknownPhase", documentWith([](auto& j) { j["_jixDispatchState"] = "dispatch"; }), K::unreadable,
       D::unreadable},
      {"PhaseWithoutVersion", documentWith([](auto& j) { j.erase("_jixJournalVersion"); }), K::unreadable,
       D::unreadable},
      {"VersionWithoutPhase", documentWith([](auto& j) { j.erase("_jixDispatchState"); }), K::unreadable,
       D::unreadable},
      {"InvalidAction", documentWith([](auto& j) { j["amount"] = 0; }), K::unreadable, D::unreadable},
      {"NotJson", "{\"id\":", K::unreadable, D::unreadable},
      {"DuplicateKey", R"({"id":"x","id":"y"})", K::unreadable, D::unreadable},
  };
}

TEST_F(PendingActionJournalTest, ReadsEachStoredDocumentAsThePartAllows) {
  fs::create_directories(dir());
  for (const DocumentCase& row : documentCases()) {
    spit(document(), row.bytes);
    const Journal j = journal();
    EXPECT_EQ(j.state().kind, row.state) << row.name;
    EXPECT_EQ(j.deliveryState(), row.delivery) << row.name;
    // Unreadable maps to unavailable, reserved maps to unsent, and anything else, which here means
    // legacyUnknown, maps to needsReview.
    const Recovery::Kind expected = row.state == State::Kind::unreadable               ? Recovery::Kind::unavailable
                                    : row.delivery == Journal::DeliveryState::reserved ? Recovery::Kind::unsent
                                                                                       : Recovery::Kind::needsReview;
    EXPECT_EQ(j.recovery("player.one", "baccarat-bet").kind, expected) << row.name;
  }
}

TEST_F(PendingActionJournalTest, ALinkOrADirectoryInPlaceOfTheDocumentIsUnreadableAndBlocksReservation) {
  fs::create_directories(dir());
  spit(temp_.path() / "elsewhere.json", documentWith([](auto&) {}));
  // A link in place of the document is not followed: it reads as unreadable, and reserve answers
  // occupied rather than writing through it.
  fs::create_symlink(temp_.path() / "elsewhere.json", document());
  Journal j = journal();
  EXPECT_EQ(j.state().kind, State::Kind::unreadable);
  EXPECT_EQ(j.recovery("player.one", "baccarat-bet").kind, Recovery::Kind::unavailable);
  EXPECT_EQ(j.reserve(baccaratBet()), JournalError::occupied);

  fs::remove(document());
  // A directory in the document's place also counts as unreadable and occupied.
  fs::create_directory(document());
  EXPECT_EQ(j.state().kind, State::Kind::unreadable);
  EXPECT_EQ(j.deliveryState(), Journal::DeliveryState::unreadable);
  EXPECT_EQ(j.recovery("player.one", "baccarat-bet").kind, Recovery::Kind::unavailable);
  EXPECT_EQ(j.reserve(baccaratBet()), JournalError::occupied);
}

TEST_F(PendingActionJournalTest, AJournalDirectoryThatIsALinkIsRefused) {
  fs::create_directories(temp_.path() / "real");
  // The journal directory itself is a link; reserve fails with io, and nothing is written into the
  // link's target.
  fs::create_directory_symlink(temp_.path() / "real", dir());
  Journal j = journal();
  EXPECT_EQ(j.reserve(baccaratBet()), JournalError::io);
  EXPECT_FALSE(fs::exists(temp_.path() / "real" / "unresolved-action.json"));
}

TEST_F(PendingActionJournalTest, RefusesInvalidActionsAndASecondReservation) {
  Journal j = journal();
  JixPendingAction featureBuyWithBalance = baccaratBet();
  // A feature-buy that carries balanceBefore is refused as invalid, and so is a scope that is not
  // in the form the test name gives.
  featureBuyWithBalance.kind = "feature-buy";
  featureBuyWithBalance.balanceBefore = 1'000;
  EXPECT_EQ(j.reserve(featureBuyWithBalance), JournalError::invalid);
  JixPendingAction badScope = goldenSethSpin();
  badScope.scope = "not-24-hex";
  EXPECT_EQ(j.reserve(badScope), JournalError::invalid);
  // Validation comes before any disk work, so refused actions leave no directory behind.
  EXPECT_FALSE(fs::exists(dir()));

  ASSERT_TRUE(j.reserve(baccaratBet()).ok());
  // The slot holds one action at a time: a second reserve answers occupied, whether the action is
  // the same one or a different one.
  EXPECT_EQ(j.reserve(baccaratBet()), JournalError::occupied);
  EXPECT_EQ(j.reserve(goldenSethSpin()), JournalError::occupied);
}

TEST_F(PendingActionJournalTest, AWrongActionOrStateIsAMismatchThatChangesNothing) {
  Journal j = journal();
  const JixPendingAction action = baccaratBet();
  ASSERT_TRUE(j.reserve(action).ok());
  const std::string before = slurp(document());
  JixPendingAction other = action;
  // A createdAt one higher already makes the action a different one.
  other.createdAt += 1;
  EXPECT_EQ(j.markDispatching(other), JournalError::mismatch);
  // resolve needs a dispatching action, so on a reserved one it is a mismatch.
  EXPECT_EQ(j.resolve(action), JournalError::mismatch);
  EXPECT_EQ(j.resolveReserved(other), JournalError::mismatch);
  // Every mismatch leaves the stored bytes untouched.
  EXPECT_EQ(slurp(document()), before);

  ASSERT_TRUE(j.markDispatching(action).ok());
  // Neither dispatching twice nor withdrawing a dispatched action is allowed, and both leave the
  // state at dispatching.
  EXPECT_EQ(j.markDispatching(action), JournalError::mismatch);
  EXPECT_EQ(j.resolveReserved(action), JournalError::mismatch);
  EXPECT_EQ(j.deliveryState(), Journal::DeliveryState::dispatching);
}

TEST_F(PendingActionJournalTest, ResolveReservedRemovesAnUndispatchedAction) {
  Journal j = journal();
  ASSERT_TRUE(j.reserve(baccaratBet()).ok());
  ASSERT_TRUE(j.resolveReserved(baccaratBet()).ok());
  EXPECT_EQ(j.state().kind, State::Kind::empty);
  EXPECT_TRUE(j.reserve(baccaratBet()).ok());
}

// A full disk during a reservation or a scope claim must not leave a torn file behind that would
// block the journal, or the spin, until a person removes it: nothing was dispatched under either.
TEST_F(PendingActionJournalTest, AReservationOrScopeClaimThatCannotBeWrittenIsTakenBack) {
  // Every write fails with ENOSPC, so the reservation fails with io and leaves no document at all.
  jix::test::FaultyCalls full;
  full.fault = jix::test::FaultyCalls::Fault::write;
  full.faultErrno = ENOSPC;
  const JixPendingAction action = goldenSethSpin();
  EXPECT_EQ(journal(full).reserve(action), JournalError::io);
  EXPECT_FALSE(fs::exists(document()));
  Journal j = journal();
  EXPECT_EQ(j.state().kind, State::Kind::empty);

  ASSERT_TRUE(j.reserve(action).ok());
  // The same fault during the dispatch rewrite leaves no scope marker behind. The action stays
  // unsent, and a retry on a healthy disk succeeds.
  EXPECT_EQ(journal(full).markDispatching(action), JournalError::io);
  EXPECT_FALSE(fs::exists(scopeMarker(action)));
  EXPECT_EQ(j.recovery(action.accountRef, action.kind).kind, Recovery::Kind::unsent);
  EXPECT_TRUE(j.markDispatching(action).ok());
}

// --- rewrites through temporaries ---

// The paths of the entries of `directory` and its subdirectories whose names mark a temporary file.
std::vector<std::string> temporariesIn(const fs::path& directory) {
  // Recursive, and it matches .tmp anywhere in a name, so leftovers in the marker subdirectories
  // count too.
  std::vector<std::string> found;
  for (const auto& entry : fs::recursive_directory_iterator(directory)) {
    if (entry.path().filename().string().find(".tmp") != std::string::npos) {
      found.push_back(entry.path().string());
    }
  }
  return found;
}

struct RewriteFaultCase {
  const char* name;
  jix::test::FaultyCalls::Fault fault;
  bool documentReplaced;  // only a failure after the rename leaves the new document in place

  // Lets gtest name each parameter by its row name in its output.
  friend void PrintTo(const RewriteFaultCase& row, std::ostream* out) { *out << row.name; }
};

class DispatchRewriteFault : public PendingActionJournalTest, public ::testing::WithParamInterface<RewriteFaultCase> {};

// The dispatch rewrite failed at one step: the step reports it, nothing half-written stays, and
// the document on disk is the reservation (the action may be dispatched after a retry) unless the
// rename already happened (the action must then wait for review, as it might have been sent).
TEST_P(DispatchRewriteFault, ReportsTheFailureAndKeepsTheLastCompleteDocument) {
  const JixPendingAction action = baccaratBet();
  Journal j = journal();
  ASSERT_TRUE(j.reserve(action).ok());
  const std::string reserved = slurp(document());

  jix::test::FaultyCalls calls;
  calls.fault = GetParam().fault;
  // A journal on the faulty calls does the rewrite, while j reads back the result with the real
  // ones.
  EXPECT_EQ(journal(calls).markDispatching(action), JournalError::io);
  // No step's failure may leave a temporary file behind, including the failures that happen before
  // the rename.
  EXPECT_EQ(temporariesIn(dir()), std::vector<std::string>{});
  if (GetParam().documentReplaced) {
    EXPECT_EQ(j.deliveryState(), Journal::DeliveryState::dispatching);
    EXPECT_EQ(j.recovery(action.accountRef, action.kind).kind, Recovery::Kind::needsReview);
    return;
  }
  EXPECT_EQ(slurp(document()), reserved);
  EXPECT_EQ(j.recovery(action.accountRef, action.kind), (Recovery{Recovery::Kind::unsent, action}));
  EXPECT_TRUE(j.markDispatching(action).ok());
}

// Only the directory fsync comes after the rename, so only that failure leaves the dispatching
// document in place.
INSTANTIATE_TEST_SUITE_P(
    Steps, DispatchRewriteFault,
    ::testing::Values(RewriteFaultCase{"random", jix::test::FaultyCalls::Fault::random, false},
                      RewriteFaultCase{"setMode", jix::test::FaultyCalls::Fault::setMode, false},
                      RewriteFaultCase{"write", jix::test::FaultyCalls::Fault::write, false},
                      RewriteFaultCase{"writeNoProgress", jix::test::FaultyCalls::Fault::writeNoProgress, false},
                      RewriteFaultCase{"fileFsync", jix::test::FaultyCalls::Fault::fileFsync, false},
                      RewriteFaultCase{"rename", jix::test::FaultyCalls::Fault::rename, false},
                      RewriteFaultCase{"directoryFsync", jix::test::FaultyCalls::Fault::directoryFsync, true}),
    [](const auto& info) { return std::string(info.param.name); });

// A process killed in the middle of a rewrite: the rename never happened, and neither did the
// removal of the temporary file.
class KilledRewriteCalls : public jix::test::FaultyCalls {
 public:
  // The rename fails and so does the cleanup unlink, so the temporary survives, as if the process
  // had died between the two.
  KilledRewriteCalls() { fault = Fault::rename; }
  int unlinkat(int, const char*, int) override {
    errno = EIO;
    return -1;
  }
};

TEST_F(PendingActionJournalTest, ARewriteKilledBeforeItsRenameLeavesTheLastDocumentAndIsSweptOnOpen) {
  const JixPendingAction action = goldenSethSpin();
  ASSERT_TRUE(journal().reserve(action).ok());
  const std::string reserved = slurp(document());
  KilledRewriteCalls killed;
  ASSERT_EQ(journal(killed).markDispatching(action), JournalError::io);
  const std::vector<std::string> leftovers = temporariesIn(dir());
  ASSERT_EQ(leftovers.size(), 1U);
  const fs::path stale = leftovers.front();
  // rfind from position 0 is a prefix test: the leftover is a hidden temporary of the document.
  ASSERT_EQ(stale.filename().string().rfind(".unresolved-action.json.tmp-", 0), 0U) << stale;

  // staleScope is a leftover of a scope-marker rewrite; fresh is a document temporary that is left
  // at its current age; otherFile is a temporary of a name the journal does not own.
  const fs::path staleScope =
      dir() / "seth2-ready-scopes" / ("." + *Journal::seth2ScopeName(action).name + ".tmp-0011223344556677");
  const fs::path fresh = dir() / ".unresolved-action.json.tmp-ffeeddccbbaa9988";
  const fs::path otherFile = dir() / ".notes.json.tmp-00112233aabbccdd";
  for (const fs::path& path : {staleScope, fresh, otherFile}) {
    spit(path, "half a file");
  }
  // All but one were left by a process that ended an hour ago; that one is this process's own.
  const auto hourAgo = fs::file_time_type::clock::now() - std::chrono::hours(1);
  for (const fs::path& path : {stale, staleScope, otherFile}) {
    fs::last_write_time(path, hourAgo);
  }

  // As after a restart: a fresh journal reads the last complete document, the reservation.
  Journal j = journal();
  // Reading the journal after the failed rewrite gives back the reservation, byte for byte.
  EXPECT_EQ(slurp(document()), reserved);
  EXPECT_EQ(j.recovery(action.accountRef, action.kind), (Recovery{Recovery::Kind::unsent, action}));
  EXPECT_TRUE(fs::exists(stale)) << "a read takes no lock, so it sweeps nothing";

  // A locked operation sweeps the leftovers. It removes the aged temporaries of the document and
  // the scope marker, but keeps the fresh one and any temporary of another file.
  ASSERT_TRUE(j.resolveReserved(action).ok());
  EXPECT_FALSE(fs::exists(stale));
  EXPECT_FALSE(fs::exists(staleScope));
  EXPECT_TRUE(fs::exists(fresh)) << "a write of this process may still own it";
  EXPECT_TRUE(fs::exists(otherFile)) << "not a temporary of the journal's files";
  EXPECT_EQ(j.state().kind, State::Kind::empty);
}

// --- receipts and candidates ---

TEST_F(PendingActionJournalTest, ReceiptMarkersAreWrittenOnceForTheDispatchedActionOnly) {
  // Receipts may only be recorded while the action is dispatching, and the receipt id must be 1 to
  // 128 characters long.
  const JixPendingAction action = goldenSethSpin();
  Journal j = journal();
  ASSERT_TRUE(j.reserve(action).ok());
  EXPECT_EQ(j.recordReceipt(action, "r-1"), JournalError::mismatch);  // still reserved
  ASSERT_TRUE(j.markDispatching(action).ok());
  EXPECT_EQ(j.recordReceipt(action, ""), JournalError::invalid);
  EXPECT_EQ(j.recordReceipt(action, std::string(129, 'r')), JournalError::invalid);
  EXPECT_FALSE(j.hasRecordedReceipt(action, "r-1"));

  ASSERT_TRUE(j.recordReceipt(action, std::string(128, 'r')).ok());
  ASSERT_TRUE(j.recordReceipt(action, "r-1").ok());
  // A receipt id can be recorded only once; a repeat answers duplicateReceipt.
  EXPECT_EQ(j.recordReceipt(action, "r-1"), JournalError::duplicateReceipt);
  const fs::path marker = dir() / "receipt-ids" / Journal::receiptMarkerName(action, "r-1");
  EXPECT_EQ(slurp(marker), "v2:" + Journal::receiptBinding(action) + "\n");
  // The marker holds "v2:", the binding and a newline: 3 + 64 + 1 = 68 bytes, so the binding is 64
  // characters long.
  EXPECT_EQ(slurp(marker).size(), 68U);
  EXPECT_EQ(permissionsOf(marker), 0600U);
  EXPECT_EQ(permissionsOf(dir() / "receipt-ids"), 0700U);
  EXPECT_TRUE(j.hasRecordedReceipt(action, "r-1"));
  EXPECT_FALSE(j.hasRecordedReceipt(action, "r-2"));
  JixPendingAction other = action;
  other.amount += 1;
  // The marker counts only for the exact action it was bound to: an amount one higher is not
  // vouched for.
  EXPECT_FALSE(j.hasRecordedReceipt(other, "r-1"));

  // Markers outlive the journal file, but a resolved action is no longer vouched for.
  ASSERT_TRUE(j.resolve(action).ok());
  EXPECT_TRUE(fs::exists(marker));
  // The marker file survives resolve, but it no longer counts once the action it was bound to is
  // resolved.
  EXPECT_FALSE(j.hasRecordedReceipt(action, "r-1"));
}

TEST_F(PendingActionJournalTest, AReceiptWithoutAContextHashIsTheShortFormAndNeverCounts) {
  const JixPendingAction action = baccaratBet();
  dispatch(action);
  Journal j = journal();
  ASSERT_TRUE(j.recordReceipt(action, "r-1").ok());
  // For this action, the marker is the short v1 form, with no binding; it is written but never
  // counts as a recorded receipt.
  EXPECT_EQ(slurp(dir() / "receipt-ids" / Journal::receiptMarkerName(action, "r-1")), "v1\n");
  EXPECT_FALSE(j.hasRecordedReceipt(action, "r-1"));
}

TEST_F(PendingActionJournalTest, TheMarkerNameHashesTheJsonTextWithTheSolidusEscaped) {
  const std::string receipt = "a/b\"c\\d\n\x01\xc3\xa9";
  EXPECT_EQ(Journal::markerNameJson({"jix-test-acc", "slot-spin", "golden-seth", receipt}),
            "[\"jix-test-acc\",\"slot-spin\",\"golden-seth\",\"a\\/b\\\"c\\\\d\\n\\u0001\xc3\xa9\"]");
  EXPECT_EQ(Journal::receiptMarkerName(goldenSethSpin(), receipt),
            "v1-86b279a2beaa652f9fbfa1bfe9a43bd6babb34de76b6d3ed69cfe14cb27d80b7");
  // A receipt and a candidate of the same action and id share the file name; another account does not.
  JixPendingAction other = goldenSethSpin();
  other.accountRef = "someone-else";
  // The account is part of the hashed text, so changing it alone changes the marker name.
  EXPECT_NE(Journal::receiptMarkerName(other, receipt), Journal::receiptMarkerName(goldenSethSpin(), receipt));
}

TEST_F(PendingActionJournalTest, CandidatesNeedATwentyFourDigitIdOtherThanTheScope) {
  // A candidate id must be exactly 24 characters, with no capital letters, and must differ from
  // the action's own scope; the refused ones are not stored either.
  const JixPendingAction action = goldenSethSpin();
  dispatch(action);
  Journal j = journal();
  for (const std::string& id : {action.scope, std::string(23, 'd'), std::string(25, 'd'), std::string(24, 'D')}) {
    EXPECT_EQ(j.recordObservedSeth2Candidate(action, id), JournalError::invalid) << id;
    EXPECT_FALSE(j.hasObservedSeth2Candidate(action, id)) << id;
  }
  const std::string id(24, 'd');
  ASSERT_TRUE(j.recordObservedSeth2Candidate(action, id).ok());
  EXPECT_EQ(j.recordObservedSeth2Candidate(action, id), JournalError::duplicateReceipt);
  // Candidates are kept under candidate-ids, with the same file name as a receipt marker. They
  // still never answer as a recorded receipt.
  EXPECT_EQ(slurp(dir() / "candidate-ids" / Journal::receiptMarkerName(action, id)).size(), 78U);
  EXPECT_TRUE(j.hasObservedSeth2Candidate(action, id));
  EXPECT_FALSE(j.hasRecordedReceipt(action, id));
}

// --- ready scopes ---

TEST_F(PendingActionJournalTest, AReadyScopeCarriesOneDispatchedSpinOnly) {
  // Dispatching a spin commits its scope: the marker holds C, the binding and a newline.
  const JixPendingAction first = goldenSethSpin();
  dispatch(first);
  EXPECT_EQ(slurp(scopeMarker(first)), "C" + Journal::seth2ScopeBinding(first) + "\n");
  Journal j = journal();
  ASSERT_TRUE(j.resolve(first).ok());

  JixPendingAction second = first;
  second.id = "11111111111111111111111111111111";
  ASSERT_TRUE(j.reserve(second).ok());
  // Another spin with the same scope is refused at dispatch and stays reserved, and the committed
  // marker is left untouched.
  EXPECT_EQ(j.markDispatching(second), JournalError::duplicateScope);
  EXPECT_EQ(j.deliveryState(), Journal::DeliveryState::reserved);
  EXPECT_EQ(slurp(scopeMarker(first)), "C" + Journal::seth2ScopeBinding(first) + "\n");
  // A committed scope is not released by the second spin's withdrawal.
  ASSERT_TRUE(j.resolveReserved(second).ok());
  EXPECT_TRUE(fs::exists(scopeMarker(first)));
}

TEST_F(PendingActionJournalTest, AWithdrawnSpinReleasesTheUnsentScopeItClaimed) {
  const JixPendingAction action = goldenSethSpin();
  HookedCalls calls;
  Journal j = journal(calls);
  ASSERT_TRUE(j.reserve(action).ok());
  // The scope is claimed before the document rename, so a failed rename leaves a P claim while the
  // action is still unsent.
  calls.failRename = true;
  EXPECT_EQ(j.markDispatching(action), JournalError::io);
  EXPECT_EQ(slurp(scopeMarker(action)), "P" + Journal::seth2ScopeBinding(action) + "\n");
  EXPECT_EQ(j.recovery(action.accountRef, action.kind).kind, Recovery::Kind::unsent);

  // Withdrawing the unsent spin removes its claim, so after a successful rewrite the same spin can
  // be reserved and dispatched again.
  ASSERT_TRUE(j.resolveReserved(action).ok());
  EXPECT_FALSE(fs::exists(scopeMarker(action)));
  EXPECT_EQ(j.state().kind, State::Kind::empty);
  for (const auto& entry : fs::directory_iterator(dir())) {
    EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
  }
  calls.failRename = false;
  ASSERT_TRUE(j.reserve(action).ok());
  EXPECT_TRUE(j.markDispatching(action).ok());
}

TEST_F(PendingActionJournalTest, AMalformedScopeMarkerIsAMismatch) {
  const JixPendingAction action = goldenSethSpin();
  // The valid marker is P, the binding and a newline; the cases truncate it to 65 bytes, append a
  // character, or put a capital letter inside the binding.
  const std::string valid = "P" + Journal::seth2ScopeBinding(action) + "\n";
  std::string capitals = valid;
  capitals[5] = 'A';
  for (const std::string& content : {valid.substr(0, 65), valid + "x", capitals}) {
    Journal j = journal();
    ASSERT_TRUE(j.reserve(action).ok());
    fs::create_directories(dir() / "seth2-ready-scopes");
    spit(scopeMarker(action), content);
    // A marker that does not match exactly makes resolveReserved refuse; once the marker is
    // removed, the withdrawal goes through.
    EXPECT_EQ(j.resolveReserved(action), JournalError::mismatch) << content.size();
    fs::remove(scopeMarker(action));
    ASSERT_TRUE(j.resolveReserved(action).ok());
  }
}

// --- locking ---

TEST_F(PendingActionJournalTest, ASecondJournalObjectFindsTheLockOccupiedWhileTheFirstHoldsIt) {
  // The hook runs while the holder, in the middle of recordReceipt, opens receipt-ids with the
  // lock held. The second journal then asks for the lock from inside that window.
  const JixPendingAction action = goldenSethSpin();
  dispatch(action);
  HookedCalls first;
  HookedCalls second;
  Journal holder = journal(first);
  Journal other = journal(second);
  std::vector<Journal::Status> answers;
  Journal::MarkerCheck check = Journal::MarkerCheck::present;
  first.hookName = "receipt-ids";
  first.hook = [&] {
    answers = {other.reserve(baccaratBet()),
               other.markDispatching(action),
               other.resolve(action),
               other.resolveReserved(action),
               other.recordReceipt(action, "r-1"),
               other.recordObservedSeth2Candidate(action, std::string(24, 'd'))};
    // A lookup that cannot take the lock answers unknown, not absent.
    check = other.checkRecordedReceipt(action, "r-1");
  };
  ASSERT_TRUE(holder.recordReceipt(action, "r-1").ok());
  ASSERT_EQ(answers.size(), 6U);
  for (const Journal::Status& answer : answers) {
    EXPECT_EQ(answer, JournalError::occupied);
  }
  EXPECT_EQ(check, Journal::MarkerCheck::unknown);
  EXPECT_FALSE(second.flockOperations.empty());
  // Each attempt was exclusive and non-blocking, so the second journal never waited for the
  // holder.
  for (const int operation : second.flockOperations) {
    EXPECT_EQ(operation, LOCK_EX | LOCK_NB);
  }
  // With the lock free again, the lookup sees the receipt that the holder has just recorded.
  EXPECT_EQ(other.checkRecordedReceipt(action, "r-1"), Journal::MarkerCheck::present);
}

// A child process holds the lock inside a real operation until the parent lets it go, or for five
// seconds at most. A journal that waited for the lock would get it after that time and answer
// something other than `occupied`.
TEST_F(PendingActionJournalTest, AnotherProcessHoldingTheLockMakesEveryLockedOperationOccupied) {
  // Two pipes synchronize the processes: the child writes to held once it holds the lock, and it
  // waits on release, for at most five seconds, before finishing.
  const JixPendingAction action = goldenSethSpin();
  dispatch(action);
  std::array<int, 2> held{};
  std::array<int, 2> release{};
  ASSERT_EQ(::pipe(held.data()), 0);
  ASSERT_EQ(::pipe(release.data()), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    HookedCalls calls;
    calls.hookName = "receipt-ids";
    calls.hook = [&] {
      (void)!::write(held[1], "L", 1);
      // A failed or timed-out poll only shortens the wait; the child still finishes its
      // recordReceipt.
      pollfd wait{release[0], POLLIN, 0};
      ::poll(&wait, 1, 5'000);
    };
    // _exit ends the child without running the test framework's exit handlers, which belong to the
    // parent.
    Journal j(dir().string(), calls);
    ::_exit(j.recordReceipt(action, "r-child").ok() ? 0 : 1);
  }
  // With the child's ends closed here, a child that dies early ends the read instead of hanging it.
  ::close(held[1]);
  ::close(release[0]);
  char signal = 0;
  // Blocks until the child is inside its locked operation.
  ASSERT_EQ(::read(held[0], &signal, 1), 1);

  Journal j = journal();
  EXPECT_EQ(j.reserve(baccaratBet()), JournalError::occupied);
  EXPECT_EQ(j.recordReceipt(action, "r-parent"), JournalError::occupied);
  EXPECT_EQ(j.resolve(action), JournalError::occupied);
  // From another process, the lock is also reported as unknown, never as a missing receipt.
  EXPECT_EQ(j.checkRecordedReceipt(action, "r-child"), Journal::MarkerCheck::unknown);
  EXPECT_FALSE(j.hasRecordedReceipt(action, "r-child"));

  // Lets the child finish its operation and release the lock.
  ASSERT_EQ(::write(release[1], "G", 1), 1);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  // Once the child has exited, its receipt is visible, and the lookup takes the lock that is now
  // free.
  EXPECT_TRUE(j.hasRecordedReceipt(action, "r-child"));
  for (const int fd : {held[0], release[1]}) {
    ::close(fd);
  }
}

}  // namespace
}  // namespace jix::automation
