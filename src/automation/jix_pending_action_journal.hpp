#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "automation/jix_pending_action.hpp"
#include "platform/files.hpp"
#include "platform/store_folder.hpp"

namespace jix::automation {

// The single-slot, crash-safe journal of the one automatic action in flight, with the receipt,
// candidate and ready-scope markers that extend it. A coordinator reserves the action before
// anything is sent, marks it dispatching immediately before it hands the action to the game, and
// resolves it after the settlement; after a crash, recovery() tells whether the stored action
// provably never left the system or must wait for the user's review.
//
// Everything is read from disk on every call; nothing is cached. The directory is a store folder:
// opened strictly below its parent, and between processes and between journal objects on the same
// directory an flock on ".jix-action.lock" excludes writers, where a busy lock is an answer
// (`occupied`), never a wait. Every rewrite goes through the folder's atomic replace, and the
// first time a journal object holds the lock the folder removes the temporary files of the
// journal's own files that writes killed in an earlier process left behind. The document and the
// markers are created exclusively instead, since their existence is itself the claim. Every system
// call goes through the given seam so that tests can fail, interrupt or shorten any of them.
class JixPendingActionJournal {
 public:
  struct State {
    enum class Kind { pending, empty, unreadable };
    Kind kind = Kind::empty;
    std::optional<JixPendingAction> action;  // present exactly when pending

    friend bool operator==(const State&, const State&) = default;
  };

  enum class DeliveryState { empty, reserved, dispatching, legacyUnknown, unreadable };

  struct Recovery {
    enum class Kind { unsent, clear, needsReview, otherOperation, unavailable };
    Kind kind = Kind::clear;
    std::optional<JixPendingAction> action;  // present exactly when unsent

    friend bool operator==(const Recovery&, const Recovery&) = default;
  };

  enum class JournalError { invalid, occupied, io, mismatch, duplicateReceipt, duplicateScope };

  // Success, or the refusal or failure that stopped an operation.
  class [[nodiscard]] Status {
   public:
    Status() = default;
    Status(JournalError error) : error_(error) {}  // NOLINT: a failure converts implicitly

    [[nodiscard]] bool ok() const { return !error_.has_value(); }
    explicit operator bool() const { return ok(); }
    // Only meaningful when !ok().
    [[nodiscard]] JournalError error() const { return *error_; }

    friend bool operator==(const Status&, const Status&) = default;

   private:
    std::optional<JournalError> error_;
  };

  // What a marker check found. `unknown` means the check could not be made (the lock was busy,
  // a file could not be read, the journal no longer holds this action as dispatching): it is not
  // an answer, and a caller that must decide treats it as a doubt.
  enum class MarkerCheck { present, absent, unknown };

  static constexpr std::string_view kLockName = ".jix-action.lock";
  static constexpr std::string_view kDocumentName = "unresolved-action.json";
  static constexpr std::string_view kReceiptDirectory = "receipt-ids";
  static constexpr std::string_view kCandidateDirectory = "candidate-ids";
  static constexpr std::string_view kReadyScopeDirectory = "seth2-ready-scopes";
  // The stored document is small; anything larger was not written by this journal.
  static constexpr std::size_t kMaxDocumentBytes = 8192;
  static constexpr std::size_t kMaxReceiptIdBytes = 128;
  static constexpr std::string_view kGoldenSethGame = "golden-seth";

  // `directory` is an absolute path. Touches no file.
  explicit JixPendingActionJournal(std::string directory, platform::SystemCalls& calls = platform::SystemCalls::real());

  [[nodiscard]] const std::string& directory() const { return directory_; }

  // Read without the lock; never fail.
  [[nodiscard]] State state() const;
  [[nodiscard]] DeliveryState deliveryState() const;
  [[nodiscard]] Recovery recovery(std::string_view accountRef, std::string_view kind) const;

  // The calling order of one action: reserve, markDispatching, the dispatch itself, any receipt
  // markers, resolve. An action that is not dispatched after all is removed with resolveReserved.
  Status reserve(const JixPendingAction& action);
  Status markDispatching(const JixPendingAction& action);
  Status resolveReserved(const JixPendingAction& action);
  Status resolve(const JixPendingAction& action);

  // Receipt and candidate markers of the dispatched action; written once and never removed.
  Status recordReceipt(const JixPendingAction& action, std::string_view receiptID);
  Status recordObservedSeth2Candidate(const JixPendingAction& action, std::string_view receiptID);
  // True only when the marker of exactly this action exists; every failure is false.
  [[nodiscard]] bool hasRecordedReceipt(const JixPendingAction& action, std::string_view receiptID) const;
  [[nodiscard]] bool hasObservedSeth2Candidate(const JixPendingAction& action, std::string_view receiptID) const;
  // The same checks, telling a marker that is absent from one that could not be checked.
  [[nodiscard]] MarkerCheck checkRecordedReceipt(const JixPendingAction& action, std::string_view receiptID) const;
  [[nodiscard]] MarkerCheck checkObservedSeth2Candidate(const JixPendingAction& action,
                                                        std::string_view receiptID) const;

  // Derived values of an action, shared with the history recovery and pinned by tests.
  [[nodiscard]] static bool isGoldenSethSpin(const JixPendingAction& action);
  [[nodiscard]] static std::string receiptBinding(const JixPendingAction& action);
  [[nodiscard]] static std::string seth2ScopeBinding(const JixPendingAction& action);
  // "v1-" and the SHA-256 of the JSON array [accountRef, kind, game, receiptID].
  [[nodiscard]] static std::string receiptMarkerName(const JixPendingAction& action, std::string_view receiptID);
  // The JSON text of an array of strings as the marker names hash it: no white space, the solidus
  // escaped as "\/", other characters outside the control range written as UTF-8.
  [[nodiscard]] static std::string markerNameJson(const std::vector<std::string_view>& strings);

  struct ScopeName {
    bool invalid = false;             // a golden-seth spin whose scope is not 24 hexadecimal digits
    std::optional<std::string> name;  // present for a golden-seth spin with a valid scope
  };
  [[nodiscard]] static ScopeName seth2ScopeName(const JixPendingAction& action);

 private:
  struct ReadOutcome {
    State state;
    DeliveryState delivery = DeliveryState::empty;
  };
  enum class MarkerKind { receipt, candidate };
  // Whether a marker whose write failed is taken away again or left as the claim it already is.
  enum class FailedMarker { keep, remove };

  [[nodiscard]] ReadOutcome readState(const platform::UniqueFd* directory) const;
  [[nodiscard]] static std::string encoded(const JixPendingAction& action, std::string_view phase);
  [[nodiscard]] bool writeAll(std::string_view bytes, const platform::UniqueFd& file) const;
  [[nodiscard]] platform::SystemCalls& calls() const { return folder_.calls(); }

  // Removes the stale temporaries of the ready-scope markers, the other files rewritten through
  // temporaries; the folder sweeps those of the document.
  void sweepScopeTemporaries(const platform::UniqueFd& directory) const;

  // Opens the directory and takes the lock, runs `body` with the directory descriptor, and
  // releases in reverse order. `missingDirectory`, when given, tells a journal directory that does
  // not exist from other failures.
  template <typename Body>
  Status locked(Body&& body, bool* missingDirectory = nullptr) const;

  // Holds a pending action equal to `action` with the given delivery state, read under the lock.
  [[nodiscard]] std::optional<JixPendingAction> storedAs(const platform::UniqueFd& directory,
                                                         const JixPendingAction& action, DeliveryState delivery) const;

  [[nodiscard]] Status openMarkerDirectoryForWriting(const platform::UniqueFd& directory, std::string_view name,
                                                     platform::UniqueFd& opened) const;
  [[nodiscard]] Status createMarker(const platform::UniqueFd& directory, std::string_view subdirectory,
                                    const std::string& name, std::string_view content, JournalError whenPresent,
                                    FailedMarker failed) const;
  [[nodiscard]] MarkerCheck checkMarker(const JixPendingAction& action, std::string_view receiptID,
                                        MarkerKind kind) const;

  struct ScopeMarker {
    std::optional<JournalError> error;
    std::optional<std::string> content;  // absent when there is no marker
  };
  [[nodiscard]] ScopeMarker readSeth2Marker(const std::string& name, const platform::UniqueFd& scopes) const;
  // The ready-scope marker of a stored golden-seth spin: `name` is absent for any other action;
  // `ownUnsent` tells whether the marker is this action's unsent claim.
  struct ScopeLookup {
    std::optional<std::string> name;
    platform::UniqueFd scopes;
    bool missingDirectory = false;
    std::optional<JournalError> error;
    bool ownUnsent = false;
  };
  [[nodiscard]] ScopeLookup lookUpSeth2Scope(const JixPendingAction& stored, const platform::UniqueFd& directory) const;
  [[nodiscard]] Status commitSeth2Scope(const JixPendingAction& stored, const platform::UniqueFd& directory) const;
  [[nodiscard]] Status releaseUnsentSeth2Scope(const JixPendingAction& stored,
                                               const platform::UniqueFd& directory) const;

  std::string directory_;
  // Mutable for its sweep, which the first locked operation runs, a check of a marker too. Once is
  // enough: only temporaries older than this process are removed, and all of those are there at
  // the first sweep.
  mutable platform::StoreFolder folder_;
};

}  // namespace jix::automation
