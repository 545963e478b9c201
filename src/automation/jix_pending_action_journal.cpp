#include "automation/jix_pending_action_journal.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <cerrno>

#include "platform/sha256.hpp"
#include "platform/text.hpp"

namespace jix::automation {

namespace {

using platform::UniqueFd;
using JournalError = JixPendingActionJournal::JournalError;
using Status = JixPendingActionJournal::Status;

constexpr mode_t kFileMode = 0600;
constexpr mode_t kDirectoryMode = 0700;
constexpr int kDirectoryFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
// O_NONBLOCK keeps a FIFO planted under a file's name from blocking the open; fstat refuses it.
constexpr int kReadFlags = O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK;
constexpr int kCreateFlags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
constexpr std::int64_t kJournalVersion = 2;
constexpr std::string_view kReserved = "reserved";
constexpr std::string_view kDispatching = "dispatching";
constexpr std::string_view kVersionKey = "_jixJournalVersion";
constexpr std::string_view kPhaseKey = "_jixDispatchState";
constexpr std::size_t kScopeDigits = 24;
constexpr std::size_t kScopeMarkerBytes = 66;

std::string cString(std::string_view text) { return std::string(text); }

// Reads exactly `size` bytes, continuing after EINTR and short reads. False on an error or an
// early end of file.
bool readExactly(platform::SystemCalls& calls, int fd, std::string& into, std::size_t size) {
  into.assign(size, '\0');
  std::size_t filled = 0;
  while (filled < size) {
    const ssize_t count = calls.read(fd, into.data() + filled, size - filled);
    if (count < 0 && errno == EINTR) {
      continue;
    }
    if (count <= 0) {
      return false;
    }
    filled += static_cast<std::size_t>(count);
  }
  return true;
}

bool validReceiptId(std::string_view receiptID) {
  return !receiptID.empty() && receiptID.size() <= JixPendingActionJournal::kMaxReceiptIdBytes &&
         platform::text::isValidUtf8(receiptID);
}

std::string unsentScopeContent(const JixPendingAction& action) {
  return "P" + JixPendingActionJournal::seth2ScopeBinding(action) + "\n";
}

std::string committedScopeContent(const JixPendingAction& action) {
  return "C" + JixPendingActionJournal::seth2ScopeBinding(action) + "\n";
}

// "v1-" and 64 lowercase hexadecimal digits: the name of every ready-scope marker.
bool isScopeMarkerName(std::string_view name) {
  return name.starts_with("v1-") && pending_action_text::isLowerHex(name.substr(3), 64);
}

bool validScopeMarker(std::string_view content) {
  return content.size() == kScopeMarkerBytes && (content.front() == 'P' || content.front() == 'C') &&
         content.back() == '\n' && pending_action_text::isLowerHex(content.substr(1, 64), 64);
}

}  // namespace

JixPendingActionJournal::JixPendingActionJournal(std::string directory, platform::SystemCalls& calls)
    : directory_(std::move(directory)), calls_(&calls) {}

// --- derived values ---

bool JixPendingActionJournal::isGoldenSethSpin(const JixPendingAction& action) {
  return action.kind == JixPendingAction::kSlotSpin && action.game == kGoldenSethGame;
}

std::string JixPendingActionJournal::receiptBinding(const JixPendingAction& action) {
  using pending_action_text::decimal;
  std::vector<std::optional<std::string>> elements{action.id,
                                                   action.kind,
                                                   action.accountRef,
                                                   action.game,
                                                   action.scope,
                                                   decimal(action.amount),
                                                   decimal(action.createdAt),
                                                   action.contextHash};
  if (action.balanceBefore) {
    elements.emplace_back(decimal(*action.balanceBefore));
  }
  return JixPendingAction::contextDigest(elements);
}

std::string JixPendingActionJournal::seth2ScopeBinding(const JixPendingAction& action) {
  using pending_action_text::decimal;
  return JixPendingAction::contextDigest({std::string("seth2-ready-owner-v1"), action.id, action.accountRef,
                                          action.game, action.scope, decimal(action.amount), decimal(action.createdAt),
                                          action.contextHash});
}

JixPendingActionJournal::ScopeName JixPendingActionJournal::seth2ScopeName(const JixPendingAction& action) {
  if (!isGoldenSethSpin(action)) {
    return {};
  }
  if (!pending_action_text::isLowerHex(action.scope, kScopeDigits)) {
    return ScopeName{true, std::nullopt};
  }
  return ScopeName{false, "v1-" + JixPendingAction::contextDigest({std::string("seth2-ready-scope-v1"),
                                                                   action.accountRef, action.game, action.scope})};
}

std::string JixPendingActionJournal::markerNameJson(const std::vector<std::string_view>& strings) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string text = "[";
  for (std::size_t index = 0; index < strings.size(); ++index) {
    if (index > 0) {
      text += ',';
    }
    text += '"';
    for (const char c : strings[index]) {
      switch (c) {
        case '"': text += "\\\""; break;
        case '\\': text += "\\\\"; break;
        case '/': text += "\\/"; break;
        case '\b': text += "\\b"; break;
        case '\f': text += "\\f"; break;
        case '\n': text += "\\n"; break;
        case '\r': text += "\\r"; break;
        case '\t': text += "\\t"; break;
        default:
          if (static_cast<unsigned char>(c) < 0x20) {
            text += "\\u00";
            text += kHex[(static_cast<unsigned char>(c) >> 4) & 0x0f];
            text += kHex[static_cast<unsigned char>(c) & 0x0f];
          } else {
            text += c;
          }
      }
    }
    text += '"';
  }
  text += ']';
  return text;
}

std::string JixPendingActionJournal::receiptMarkerName(const JixPendingAction& action, std::string_view receiptID) {
  return "v1-" + platform::sha256Hex(markerNameJson({action.accountRef, action.kind, action.game, receiptID}));
}

// --- reading ---

JixPendingActionJournal::ReadOutcome JixPendingActionJournal::readState(const UniqueFd* directory) const {
  const ReadOutcome unreadable{State{State::Kind::unreadable, std::nullopt}, DeliveryState::unreadable};
  const std::string name = cString(kDocumentName);
  const int fd = directory != nullptr ? calls_->openat(directory->get(), name.c_str(), kReadFlags, 0)
                                      : calls_->open((directory_ + "/" + name).c_str(), kReadFlags, 0);
  if (fd < 0) {
    // Only a missing file, or a missing journal directory, means nothing is pending.
    if (errno == ENOENT) {
      return ReadOutcome{State{State::Kind::empty, std::nullopt}, DeliveryState::empty};
    }
    return unreadable;
  }
  const UniqueFd file(fd);
  struct stat status {};
  if (calls_->fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode) || status.st_size < 1 ||
      static_cast<unsigned long long>(status.st_size) > kMaxDocumentBytes) {
    return unreadable;
  }
  std::string bytes;
  if (!readExactly(*calls_, file.get(), bytes, static_cast<std::size_t>(status.st_size))) {
    return unreadable;
  }
  const std::optional<platform::json::Value> document = platform::json::parse(bytes, kMaxDocumentBytes);
  if (!document || !document->is_object()) {
    return unreadable;
  }
  std::optional<JixPendingAction> action = JixPendingAction::fromJson(*document);
  if (!action || !action->valid()) {
    return unreadable;
  }
  const auto version = document->find(kVersionKey);
  const auto phase = document->find(kPhaseKey);
  if (version == document->end() && phase == document->end()) {
    return ReadOutcome{State{State::Kind::pending, std::move(action)}, DeliveryState::legacyUnknown};
  }
  if (version == document->end() || phase == document->end() || !version->is_number() ||
      platform::json::asInt(*version) != kJournalVersion || !phase->is_string()) {
    return unreadable;
  }
  const std::string& phaseText = phase->get_ref<const std::string&>();
  if (phaseText == kReserved) {
    return ReadOutcome{State{State::Kind::pending, std::move(action)}, DeliveryState::reserved};
  }
  if (phaseText == kDispatching) {
    return ReadOutcome{State{State::Kind::pending, std::move(action)}, DeliveryState::dispatching};
  }
  return unreadable;
}

JixPendingActionJournal::State JixPendingActionJournal::state() const { return readState(nullptr).state; }

JixPendingActionJournal::DeliveryState JixPendingActionJournal::deliveryState() const {
  return readState(nullptr).delivery;
}

JixPendingActionJournal::Recovery JixPendingActionJournal::recovery(std::string_view accountRef,
                                                                    std::string_view kind) const {
  ReadOutcome read = readState(nullptr);
  switch (read.state.kind) {
    case State::Kind::empty: return Recovery{Recovery::Kind::clear, std::nullopt};
    case State::Kind::unreadable: return Recovery{Recovery::Kind::unavailable, std::nullopt};
    case State::Kind::pending: break;
  }
  const JixPendingAction& action = *read.state.action;
  if (action.accountRef != accountRef || action.kind != kind) {
    return Recovery{Recovery::Kind::otherOperation, std::nullopt};
  }
  // Only a reserved action provably never left: the document says "dispatching" before anything
  // is handed to the game, and a legacy document cannot tell.
  if (read.delivery == DeliveryState::reserved) {
    return Recovery{Recovery::Kind::unsent, std::move(read.state.action)};
  }
  return Recovery{Recovery::Kind::needsReview, std::nullopt};
}

// --- writing ---

std::string JixPendingActionJournal::encoded(const JixPendingAction& action, std::string_view phase) {
  platform::json::Value document = action.toJson();
  document[std::string(kVersionKey)] = kJournalVersion;
  document[std::string(kPhaseKey)] = std::string(phase);
  // Compact with sorted keys: "_jixDispatchState" and "_jixJournalVersion" sort first.
  return platform::json::canonical(document);
}

bool JixPendingActionJournal::writeAll(std::string_view bytes, const UniqueFd& file) const {
  std::size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t count = calls_->write(file.get(), bytes.data() + written, bytes.size() - written);
    if (count < 0 && errno == EINTR) {
      continue;
    }
    if (count <= 0) {
      return false;
    }
    written += static_cast<std::size_t>(count);
  }
  // A failed fsync is never retried on this descriptor: the kernel may have dropped the pages.
  return calls_->fsync(file.get()) == 0;
}

template <typename Body>
Status JixPendingActionJournal::locked(Body&& body, bool* missingDirectory) const {
  platform::DirectoryResult opened = platform::openDirectoryNoFollow(directory_, *calls_);
  if (!opened.ok()) {
    if (missingDirectory != nullptr) {
      *missingDirectory = opened.error.code == ENOENT;
    }
    return JournalError::io;
  }
  const UniqueFd& directory = opened.directory;
  const std::string lockName = cString(kLockName);
  const int fd =
      calls_->openat(directory.get(), lockName.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, kFileMode);
  if (fd < 0) {
    return JournalError::io;
  }
  const UniqueFd lockFile(fd);
  struct stat status {};
  if (calls_->fstat(lockFile.get(), &status) != 0 || !S_ISREG(status.st_mode)) {
    return JournalError::io;
  }
  if (platform::lockExclusiveNonBlocking(lockFile, nullptr, *calls_) != platform::LockResult::acquired) {
    return JournalError::occupied;
  }
  // Only the holder of the lock sweeps: another journal's write may be running until then.
  if (!swept_) {
    swept_ = true;
    sweepAbandonedWrites(directory);
  }
  Status result = body(directory);
  // Closing the lock file would drop the lock as well; unlocking first keeps the order explicit,
  // and its failure cannot matter once the descriptor is closed.
  (void)calls_->flock(lockFile.get(), LOCK_UN);
  return result;
}

std::optional<JixPendingAction> JixPendingActionJournal::storedAs(const UniqueFd& directory,
                                                                  const JixPendingAction& action,
                                                                  DeliveryState delivery) const {
  ReadOutcome read = readState(&directory);
  if (read.state.kind != State::Kind::pending || read.delivery != delivery || *read.state.action != action) {
    return std::nullopt;
  }
  return std::move(read.state.action);
}

void JixPendingActionJournal::sweepAbandonedWrites(const UniqueFd& directory) const {
  // A failure here leaves a harmless dot file for the next process to try again; it must never
  // stop the operation that holds the lock.
  (void)platform::sweepStaleTemporariesOf(
      directory, [](std::string_view file) { return file == kDocumentName; }, *calls_);
  const std::string scopesName = cString(kReadyScopeDirectory);
  const int scopesFd = calls_->openat(directory.get(), scopesName.c_str(), kDirectoryFlags, 0);
  if (scopesFd < 0) {
    return;
  }
  const UniqueFd scopes(scopesFd);
  (void)platform::sweepStaleTemporariesOf(
      scopes, [](std::string_view file) { return isScopeMarkerName(file); }, *calls_);
}

JixPendingActionJournal::Status JixPendingActionJournal::reserve(const JixPendingAction& action) {
  if (!action.valid() || seth2ScopeName(action).invalid) {
    return JournalError::invalid;
  }
  const std::string document = encoded(action, kReserved);
  if (!platform::createDirectories(directory_, *calls_).ok()) {
    return JournalError::io;
  }
  return locked([&](const UniqueFd& directory) -> Status {
    const std::string name = cString(kDocumentName);
    const int fd = calls_->openat(directory.get(), name.c_str(), kCreateFlags, kFileMode);
    if (fd < 0) {
      // Any stored file, readable or not, blocks a new reservation.
      return errno == EEXIST ? JournalError::occupied : JournalError::io;
    }
    UniqueFd file(fd);
    if (writeAll(document, file) && platform::syncDirectory(directory, *calls_).ok()) {
      return {};
    }
    // The reservation failed before anything could be dispatched, and the lock is still ours:
    // take the file away again, so that a full disk does not leave a torn document that blocks
    // the journal until a person removes it. If this fails too, the torn file reads as
    // unreadable, which is safe.
    file.reset();
    if (calls_->unlinkat(directory.get(), name.c_str(), 0) == 0) {
      (void)platform::syncDirectory(directory, *calls_);
    }
    return JournalError::io;
  });
}

JixPendingActionJournal::Status JixPendingActionJournal::markDispatching(const JixPendingAction& action) {
  return locked([&](const UniqueFd& directory) -> Status {
    const std::optional<JixPendingAction> stored = storedAs(directory, action, DeliveryState::reserved);
    if (!stored) {
      return JournalError::mismatch;
    }
    const ScopeName scope = seth2ScopeName(*stored);
    if (scope.invalid) {
      return JournalError::invalid;
    }
    // The ready scope is claimed before the document says "dispatching", so a scope can never
    // carry two dispatched spins, whatever point a crash interrupts.
    if (scope.name) {
      if (Status created = createMarker(directory, kReadyScopeDirectory, *scope.name, unsentScopeContent(*stored),
                                        JournalError::duplicateScope, FailedMarker::remove);
          !created.ok()) {
        return created;
      }
    }
    // Without the directory flush inside, a power loss could bring back the "reserved" document,
    // and recovery would call an action that was handed out unsent. A failure of that last flush
    // is reported although the new document is already in place.
    if (!platform::replaceFile(directory, kDocumentName, encoded(*stored, kDispatching), std::nullopt, *calls_)) {
      return JournalError::io;
    }
    return commitSeth2Scope(*stored, directory);
  });
}

JixPendingActionJournal::Status JixPendingActionJournal::resolveReserved(const JixPendingAction& action) {
  return locked([&](const UniqueFd& directory) -> Status {
    const std::optional<JixPendingAction> stored = storedAs(directory, action, DeliveryState::reserved);
    if (!stored) {
      return JournalError::mismatch;
    }
    if (Status released = releaseUnsentSeth2Scope(*stored, directory); !released.ok()) {
      return released;
    }
    const std::string name = cString(kDocumentName);
    if (calls_->unlinkat(directory.get(), name.c_str(), 0) != 0 || !platform::syncDirectory(directory, *calls_).ok()) {
      return JournalError::io;
    }
    return {};
  });
}

JixPendingActionJournal::Status JixPendingActionJournal::resolve(const JixPendingAction& action) {
  return locked([&](const UniqueFd& directory) -> Status {
    if (!storedAs(directory, action, DeliveryState::dispatching)) {
      return JournalError::mismatch;
    }
    const std::string name = cString(kDocumentName);
    if (calls_->unlinkat(directory.get(), name.c_str(), 0) != 0 || !platform::syncDirectory(directory, *calls_).ok()) {
      return JournalError::io;
    }
    return {};
  });
}

// --- markers ---

JixPendingActionJournal::Status JixPendingActionJournal::openMarkerDirectoryForWriting(const UniqueFd& directory,
                                                                                       std::string_view name,
                                                                                       UniqueFd& opened) const {
  const std::string path = cString(name);
  if (calls_->mkdirat(directory.get(), path.c_str(), kDirectoryMode) != 0 && errno != EEXIST) {
    return JournalError::io;
  }
  const int fd = calls_->openat(directory.get(), path.c_str(), kDirectoryFlags, 0);
  if (fd < 0) {
    return JournalError::io;
  }
  opened.reset(fd);
  // The subdirectory's own entry must be durable before a marker inside it can count.
  if (!platform::syncDirectory(directory, *calls_).ok()) {
    return JournalError::io;
  }
  return {};
}

JixPendingActionJournal::Status JixPendingActionJournal::createMarker(const UniqueFd& directory,
                                                                      std::string_view subdirectory,
                                                                      const std::string& name, std::string_view content,
                                                                      JournalError whenPresent,
                                                                      FailedMarker failed) const {
  UniqueFd markers;
  if (Status opened = openMarkerDirectoryForWriting(directory, subdirectory, markers); !opened.ok()) {
    return opened;
  }
  const int fd = calls_->openat(markers.get(), name.c_str(), kCreateFlags, kFileMode);
  if (fd < 0) {
    return errno == EEXIST ? whenPresent : JournalError::io;
  }
  UniqueFd file(fd);
  if (writeAll(content, file) && platform::syncDirectory(markers, *calls_).ok()) {
    return {};
  }
  // A receipt or candidate marker whose write fails stays: its existence already claims the
  // receipt, and a later check answers false for its wrong content. An unsent scope claim is taken
  // away again, since nothing was dispatched under it and, torn, it would block both withdrawing
  // and dispatching the reserved spin.
  if (failed == FailedMarker::remove) {
    file.reset();
    if (calls_->unlinkat(markers.get(), name.c_str(), 0) == 0) {
      (void)platform::syncDirectory(markers, *calls_);
    }
  }
  return JournalError::io;
}

JixPendingActionJournal::Status JixPendingActionJournal::recordReceipt(const JixPendingAction& action,
                                                                       std::string_view receiptID) {
  if (!validReceiptId(receiptID)) {
    return JournalError::invalid;
  }
  return locked([&](const UniqueFd& directory) -> Status {
    const std::optional<JixPendingAction> stored = storedAs(directory, action, DeliveryState::dispatching);
    if (!stored) {
      return JournalError::mismatch;
    }
    const std::string content = stored->contextHash ? "v2:" + receiptBinding(*stored) + "\n" : std::string("v1\n");
    return createMarker(directory, kReceiptDirectory, receiptMarkerName(*stored, receiptID), content,
                        JournalError::duplicateReceipt, FailedMarker::keep);
  });
}

namespace {

bool candidatePreconditions(const JixPendingAction& action, std::string_view receiptID) {
  return action.valid() && action.contextHash && JixPendingActionJournal::isGoldenSethSpin(action) &&
         pending_action_text::isLowerHex(receiptID, kScopeDigits) && receiptID != action.scope;
}

}  // namespace

JixPendingActionJournal::Status JixPendingActionJournal::recordObservedSeth2Candidate(const JixPendingAction& action,
                                                                                      std::string_view receiptID) {
  if (!candidatePreconditions(action, receiptID)) {
    return JournalError::invalid;
  }
  return locked([&](const UniqueFd& directory) -> Status {
    const std::optional<JixPendingAction> stored = storedAs(directory, action, DeliveryState::dispatching);
    if (!stored) {
      return JournalError::mismatch;
    }
    return createMarker(directory, kCandidateDirectory, receiptMarkerName(*stored, receiptID),
                        "candidate-v1:" + receiptBinding(*stored) + "\n", JournalError::duplicateReceipt,
                        FailedMarker::keep);
  });
}

JixPendingActionJournal::MarkerCheck JixPendingActionJournal::checkMarker(const JixPendingAction& action,
                                                                          std::string_view receiptID,
                                                                          MarkerKind kind) const {
  MarkerCheck answer = MarkerCheck::unknown;
  bool missingDirectory = false;
  const Status status = locked(
      [&](const UniqueFd& directory) -> Status {
        // A journal that no longer holds this action as dispatching cannot vouch for a marker of
        // it, nor deny one.
        const std::optional<JixPendingAction> stored = storedAs(directory, action, DeliveryState::dispatching);
        if (!stored) {
          return JournalError::mismatch;
        }
        const std::string expected = kind == MarkerKind::receipt ? "v2:" + receiptBinding(*stored) + "\n"
                                                                 : "candidate-v1:" + receiptBinding(*stored) + "\n";
        const std::string subdirectory = cString(kind == MarkerKind::receipt ? kReceiptDirectory : kCandidateDirectory);
        const int markersFd = calls_->openat(directory.get(), subdirectory.c_str(), kDirectoryFlags, 0);
        if (markersFd < 0) {
          answer = errno == ENOENT ? MarkerCheck::absent : MarkerCheck::unknown;
          return {};
        }
        const UniqueFd markers(markersFd);
        const std::string name = receiptMarkerName(*stored, receiptID);
        const int fd = calls_->openat(markers.get(), name.c_str(), kReadFlags, 0);
        if (fd < 0) {
          answer = errno == ENOENT ? MarkerCheck::absent : MarkerCheck::unknown;
          return {};
        }
        const UniqueFd file(fd);
        struct stat status {};
        if (calls_->fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode)) {
          answer = MarkerCheck::unknown;
          return {};
        }
        // Another size is another form (a "v1" receipt) or a write that failed half-way: not a
        // marker of this action.
        if (static_cast<unsigned long long>(status.st_size) != expected.size()) {
          answer = MarkerCheck::absent;
          return {};
        }
        std::string bytes;
        if (!readExactly(*calls_, file.get(), bytes, expected.size())) {
          answer = MarkerCheck::unknown;
          return {};
        }
        answer = bytes == expected ? MarkerCheck::present : MarkerCheck::absent;
        return {};
      },
      &missingDirectory);
  if (!status.ok()) {
    // Without a journal directory nothing was ever recorded; every other failure is a doubt.
    return missingDirectory ? MarkerCheck::absent : MarkerCheck::unknown;
  }
  return answer;
}

JixPendingActionJournal::MarkerCheck JixPendingActionJournal::checkRecordedReceipt(const JixPendingAction& action,
                                                                                   std::string_view receiptID) const {
  if (!action.valid() || !action.contextHash || !validReceiptId(receiptID)) {
    return MarkerCheck::absent;
  }
  return checkMarker(action, receiptID, MarkerKind::receipt);
}

JixPendingActionJournal::MarkerCheck JixPendingActionJournal::checkObservedSeth2Candidate(
    const JixPendingAction& action, std::string_view receiptID) const {
  if (!candidatePreconditions(action, receiptID)) {
    return MarkerCheck::absent;
  }
  return checkMarker(action, receiptID, MarkerKind::candidate);
}

bool JixPendingActionJournal::hasRecordedReceipt(const JixPendingAction& action, std::string_view receiptID) const {
  return checkRecordedReceipt(action, receiptID) == MarkerCheck::present;
}

bool JixPendingActionJournal::hasObservedSeth2Candidate(const JixPendingAction& action,
                                                        std::string_view receiptID) const {
  return checkObservedSeth2Candidate(action, receiptID) == MarkerCheck::present;
}

// --- ready scopes ---

JixPendingActionJournal::ScopeMarker JixPendingActionJournal::readSeth2Marker(const std::string& name,
                                                                              const UniqueFd& scopes) const {
  const int fd = calls_->openat(scopes.get(), name.c_str(), kReadFlags, 0);
  if (fd < 0) {
    return errno == ENOENT ? ScopeMarker{} : ScopeMarker{JournalError::io, std::nullopt};
  }
  const UniqueFd file(fd);
  struct stat status {};
  if (calls_->fstat(file.get(), &status) != 0) {
    return ScopeMarker{JournalError::io, std::nullopt};
  }
  if (!S_ISREG(status.st_mode) || status.st_size != static_cast<off_t>(kScopeMarkerBytes)) {
    return ScopeMarker{JournalError::mismatch, std::nullopt};
  }
  std::string bytes;
  if (!readExactly(*calls_, file.get(), bytes, kScopeMarkerBytes)) {
    return ScopeMarker{JournalError::io, std::nullopt};
  }
  if (!validScopeMarker(bytes)) {
    return ScopeMarker{JournalError::mismatch, std::nullopt};
  }
  return ScopeMarker{std::nullopt, std::move(bytes)};
}

JixPendingActionJournal::ScopeLookup JixPendingActionJournal::lookUpSeth2Scope(const JixPendingAction& stored,
                                                                               const UniqueFd& directory) const {
  ScopeLookup lookup;
  lookup.name = seth2ScopeName(stored).name;
  if (!lookup.name) {
    return lookup;
  }
  const std::string scopesName = cString(kReadyScopeDirectory);
  const int scopesFd = calls_->openat(directory.get(), scopesName.c_str(), kDirectoryFlags, 0);
  if (scopesFd < 0) {
    lookup.missingDirectory = errno == ENOENT;
    lookup.error = JournalError::io;
    return lookup;
  }
  lookup.scopes.reset(scopesFd);
  ScopeMarker marker = readSeth2Marker(*lookup.name, lookup.scopes);
  lookup.error = marker.error;
  lookup.ownUnsent = marker.content && *marker.content == unsentScopeContent(stored);
  return lookup;
}

JixPendingActionJournal::Status JixPendingActionJournal::commitSeth2Scope(const JixPendingAction& stored,
                                                                          const UniqueFd& directory) const {
  const ScopeLookup lookup = lookUpSeth2Scope(stored, directory);
  if (!lookup.name) {
    return {};
  }
  if (lookup.error) {
    return *lookup.error;
  }
  if (!lookup.ownUnsent) {
    return JournalError::mismatch;
  }
  if (!platform::replaceFile(lookup.scopes, *lookup.name, committedScopeContent(stored), std::nullopt, *calls_)) {
    return JournalError::io;
  }
  return {};
}

JixPendingActionJournal::Status JixPendingActionJournal::releaseUnsentSeth2Scope(const JixPendingAction& stored,
                                                                                 const UniqueFd& directory) const {
  const ScopeLookup lookup = lookUpSeth2Scope(stored, directory);
  if (!lookup.name || lookup.missingDirectory) {
    return {};
  }
  if (lookup.error) {
    return *lookup.error;
  }
  // Only this action's own unsent claim is released; a committed scope stays spent for ever.
  if (!lookup.ownUnsent) {
    return {};
  }
  if (calls_->unlinkat(lookup.scopes.get(), lookup.name->c_str(), 0) != 0 ||
      !platform::syncDirectory(lookup.scopes, *calls_).ok()) {
    return JournalError::io;
  }
  return {};
}

}  // namespace jix::automation
