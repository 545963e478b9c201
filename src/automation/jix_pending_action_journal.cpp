#include "automation/jix_pending_action_journal.hpp"

#include <fcntl.h>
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
constexpr int kCreateFlags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
constexpr std::int64_t kJournalVersion = 2;
constexpr std::string_view kReserved = "reserved";
constexpr std::string_view kDispatching = "dispatching";
constexpr std::string_view kVersionKey = "_jixJournalVersion";
constexpr std::string_view kPhaseKey = "_jixDispatchState";
constexpr std::size_t kScopeDigits = 24;
constexpr std::size_t kScopeMarkerBytes = 66;

std::string cString(std::string_view text) { return std::string(text); }

// The journal directory as a store folder: its parent, which the system chose and which is
// followed as any program follows it, and its own name, opened strictly so that a link in its
// place is refused.
platform::StoreFolder::Location journalFolder(std::string_view directory) {
  while (directory.size() > 1 && directory.back() == '/') {
    directory.remove_suffix(1);
  }
  const std::size_t slash = directory.rfind('/');
  if (slash == std::string_view::npos) {
    // Not absolute: the folder refuses the base.
    return platform::StoreFolder::Location{std::string(directory), "."};
  }
  const std::string_view parent = slash == 0 ? std::string_view("/") : directory.substr(0, slash);
  const std::string_view name = directory.substr(slash + 1);
  return platform::StoreFolder::Location{std::string(parent), name.empty() ? std::string(".") : std::string(name)};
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
  return name.starts_with("v1-") && platform::text::isLowerHex(name.substr(3), 64);
}

bool validScopeMarker(std::string_view content) {
  return content.size() == kScopeMarkerBytes && (content.front() == 'P' || content.front() == 'C') &&
         content.back() == '\n' && platform::text::isLowerHex(content.substr(1, 64), 64);
}

}  // namespace

JixPendingActionJournal::JixPendingActionJournal(std::string directory, platform::SystemCalls& calls)
    : directory_(std::move(directory)),
      folder_(calls, std::string(kLockName), kMaxDocumentBytes,
              [](std::string_view file) { return file == kDocumentName; }) {
  folder_.setLocation(journalFolder(directory_));
}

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
  if (!platform::text::isLowerHex(action.scope, kScopeDigits)) {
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
  const ReadOutcome empty{State{State::Kind::empty, std::nullopt}, DeliveryState::empty};
  platform::StoreFolder::Opened opened;
  if (directory == nullptr) {
    opened = folder_.open(platform::CreateMissing::no);
    if (!opened.ok()) {
      // A journal directory that does not exist holds nothing; any other failure is a doubt.
      return opened.failure->detail.code == ENOENT ? empty : unreadable;
    }
    directory = &opened.directory;
  }
  // Bounded by the folder's cap, checked with fstat before a byte is read.
  const platform::ReadResult file = folder_.read(*directory, kDocumentName);
  if (file.status == platform::ReadStatus::missing) {
    return empty;
  }
  if (file.status != platform::ReadStatus::ok || file.bytes.empty()) {
    return unreadable;
  }
  const std::optional<platform::json::Value> document = platform::json::parse(file.bytes, kMaxDocumentBytes);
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
    const ssize_t count = calls().write(file.get(), bytes.data() + written, bytes.size() - written);
    if (count < 0 && errno == EINTR) {
      continue;
    }
    if (count <= 0) {
      return false;
    }
    written += static_cast<std::size_t>(count);
  }
  // A failed fsync is never retried on this descriptor: the kernel may have dropped the pages.
  return calls().fsync(file.get()) == 0;
}

template <typename Body>
Status JixPendingActionJournal::locked(Body&& body, bool* missingDirectory) const {
  // Only reserve creates the directory, before it comes here; every other operation on a journal
  // that was never used must leave the disk alone.
  const platform::StoreFolder::Hold held = folder_.hold(platform::CreateMissing::no);
  if (!held.held()) {
    if (held.failure().error == platform::StoreFolderError::busy) {
      return JournalError::occupied;
    }
    if (missingDirectory != nullptr) {
      *missingDirectory = held.failure().detail.code == ENOENT;
    }
    return JournalError::io;
  }
  const UniqueFd& directory = held.directory();
  // Only the holder of the lock sweeps: another journal's write may be running until then.
  if (folder_.sweepOnce(directory)) {
    sweepScopeTemporaries(directory);
  }
  return body(directory);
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

void JixPendingActionJournal::sweepScopeTemporaries(const UniqueFd& directory) const {
  // A failure here leaves a harmless dot file for the next process to try again; it must never
  // stop the operation that holds the lock.
  const std::string scopesName = cString(kReadyScopeDirectory);
  const int scopesFd = calls().openat(directory.get(), scopesName.c_str(), kDirectoryFlags, 0);
  if (scopesFd < 0) {
    return;
  }
  const UniqueFd scopes(scopesFd);
  (void)platform::sweepStaleTemporariesOf(
      scopes, [](std::string_view file) { return isScopeMarkerName(file); }, calls());
}

JixPendingActionJournal::Status JixPendingActionJournal::reserve(const JixPendingAction& action) {
  if (!action.valid() || seth2ScopeName(action).invalid) {
    return JournalError::invalid;
  }
  const std::string document = encoded(action, kReserved);
  if (!platform::createDirectories(directory_, calls()).ok()) {
    return JournalError::io;
  }
  return locked([&](const UniqueFd& directory) -> Status {
    const std::string name = cString(kDocumentName);
    const int fd = calls().openat(directory.get(), name.c_str(), kCreateFlags, kFileMode);
    if (fd < 0) {
      // Any stored file, readable or not, blocks a new reservation.
      return errno == EEXIST ? JournalError::occupied : JournalError::io;
    }
    UniqueFd file(fd);
    if (writeAll(document, file) && platform::syncDirectory(directory, calls()).ok()) {
      return {};
    }
    // The reservation failed before anything could be dispatched, and the lock is still ours:
    // take the file away again, so that a full disk does not leave a torn document that blocks
    // the journal until a person removes it. If this fails too, the torn file reads as
    // unreadable, which is safe.
    file.reset();
    (void)folder_.remove(directory, kDocumentName);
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
    if (!folder_.replace(directory, kDocumentName, encoded(*stored, kDispatching))) {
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
    if (!folder_.remove(directory, kDocumentName)) {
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
    if (!folder_.remove(directory, kDocumentName)) {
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
  if (calls().mkdirat(directory.get(), path.c_str(), kDirectoryMode) != 0 && errno != EEXIST) {
    return JournalError::io;
  }
  const int fd = calls().openat(directory.get(), path.c_str(), kDirectoryFlags, 0);
  if (fd < 0) {
    return JournalError::io;
  }
  opened.reset(fd);
  // The subdirectory's own entry must be durable before a marker inside it can count.
  if (!platform::syncDirectory(directory, calls()).ok()) {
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
  const int fd = calls().openat(markers.get(), name.c_str(), kCreateFlags, kFileMode);
  if (fd < 0) {
    return errno == EEXIST ? whenPresent : JournalError::io;
  }
  UniqueFd file(fd);
  if (writeAll(content, file) && platform::syncDirectory(markers, calls()).ok()) {
    return {};
  }
  // A receipt or candidate marker whose write fails stays: its existence already claims the
  // receipt, and a later check answers false for its wrong content. An unsent scope claim is taken
  // away again, since nothing was dispatched under it and, torn, it would block both withdrawing
  // and dispatching the reserved spin.
  if (failed == FailedMarker::remove) {
    file.reset();
    (void)folder_.remove(markers, name);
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
         platform::text::isLowerHex(receiptID, kScopeDigits) && receiptID != action.scope;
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
        const int markersFd = calls().openat(directory.get(), subdirectory.c_str(), kDirectoryFlags, 0);
        if (markersFd < 0) {
          answer = errno == ENOENT ? MarkerCheck::absent : MarkerCheck::unknown;
          return {};
        }
        const UniqueFd markers(markersFd);
        const platform::ReadResult file = folder_.read(markers, receiptMarkerName(*stored, receiptID));
        switch (file.status) {
          // Another size or content is another form (a "v1" receipt) or a write that failed
          // half-way: not a marker of this action.
          case platform::ReadStatus::ok:
            answer = file.bytes == expected ? MarkerCheck::present : MarkerCheck::absent;
            break;
          case platform::ReadStatus::missing:
          case platform::ReadStatus::tooLarge: answer = MarkerCheck::absent; break;
          case platform::ReadStatus::error: answer = MarkerCheck::unknown; break;
        }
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
  platform::ReadResult file = folder_.read(scopes, name);
  switch (file.status) {
    case platform::ReadStatus::missing: return ScopeMarker{};
    case platform::ReadStatus::tooLarge: return ScopeMarker{JournalError::mismatch, std::nullopt};
    // A refusal of the file layer's own (no plain file, another link to it) is something other
    // than a marker; a failed call is a doubt.
    case platform::ReadStatus::error:
      return ScopeMarker{file.error.code == 0 ? JournalError::mismatch : JournalError::io, std::nullopt};
    case platform::ReadStatus::ok: break;
  }
  if (!validScopeMarker(file.bytes)) {
    return ScopeMarker{JournalError::mismatch, std::nullopt};
  }
  return ScopeMarker{std::nullopt, std::move(file.bytes)};
}

JixPendingActionJournal::ScopeLookup JixPendingActionJournal::lookUpSeth2Scope(const JixPendingAction& stored,
                                                                               const UniqueFd& directory) const {
  ScopeLookup lookup;
  lookup.name = seth2ScopeName(stored).name;
  if (!lookup.name) {
    return lookup;
  }
  const std::string scopesName = cString(kReadyScopeDirectory);
  const int scopesFd = calls().openat(directory.get(), scopesName.c_str(), kDirectoryFlags, 0);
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
  if (!folder_.replace(lookup.scopes, *lookup.name, committedScopeContent(stored))) {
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
  if (!folder_.remove(lookup.scopes, *lookup.name)) {
    return JournalError::io;
  }
  return {};
}

}  // namespace jix::automation
