#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/intake_result.hpp"

// What the RSG ledger answers the session: for one report of the round reader, what it took or
// why it refused; for a reader refresh, ready or why not. Only the names of the reasons are ever
// logged, never a report.
namespace jix::slots {

// Why the ledger refused a report, in the order the checks run. A refusal changes nothing.
enum class RsgRefusal : std::uint8_t {
  notGameFrame,          // the frame, as the engine reported it, is no RSG game page of its origin
  badExpectedNonce,      // the nonce the session issued is not of the reader form
  notObject,             // the body is no JSON object
  tooLarge,              // over the cap before decoding
  notAReport,            // a key is missing or of another type
  wrongChannel,          //
  wrongProtocol,         //
  wrongNonce,            // not the nonce of the web view it came from
  wrongGame,             // not the game of the frame's page
  wrongGameVersion,      // not the supported version of that game
  roomHistory,           // the RSG games keep no room history
  badFrameID,            //
  unknownPhase,          //
  unknownReason,         // a doubt no reader gives
  runningWithoutSpin,    // a running phase without the spin in progress
  tooManyRecords,        // over the cap of records per report
  recordsWhileUnhooked,  // settled spins from a reader not hooked into the game
  clockSkew,             // `checkedAt` 6 s or more away from the local clock
  badRecord,             // a record that breaks a record rule
  recordOfOtherGame,     //
  settledAfterCheck,     // a record settled further after the report than the settlement allowance
  badStake,              // the stake is not above zero, under the amount limit and in whole cents
  badStart,              // the spin in progress started at no time after the epoch
  startedAfterCheck,     // the spin in progress started after the report
  badSerial,             // the spin in progress names a serial of another form
  badMode,               // a play mode outside the two-mode game, or one it does not know
  otherFrameLive,        // another frame reported within the connection timeout
  olderReport,           // older than the last report of the same frame
};

// The short English name of a refusal, for a debug log line.
[[nodiscard]] std::string_view name(RsgRefusal refusal);

// What the session needs of a report the ledger took (also one kept while the history loads), so
// that it reads nothing of the body again.
struct RsgAcceptedReport {
  std::string game;
  std::string frameID;
  std::int64_t checkedAt = 0;
};

using RsgIntakeResult = platform::IntakeResult<RsgAcceptedReport, RsgRefusal>;

// Why the reader cannot be refreshed now, in the order the checks run. Nothing held moved.
enum class RsgRefreshRefusal : std::uint8_t {
  loading,            // the journal is still being read: nothing held can move yet
  storageUnreadable,  // the profile's files could not be read, so nothing can be saved
  spinOpen,           // a spin is in progress
  saveFailed,         // an earlier save failed, and so did the retry
  nothingHeld,        // in review without an entry to move
  journalFull,        // the journal holds its limit of entries
  heldEntryNotSaved,  // the held entry could not be saved into the journal
};

[[nodiscard]] std::string_view name(RsgRefreshRefusal refusal);

// The answer of a refresh preparation: ready (true), or why not.
class RsgRefreshPreparation {
 public:
  RsgRefreshPreparation() = default;
  RsgRefreshPreparation(RsgRefreshRefusal refusal) : refusal_(refusal) {}  // NOLINT: implicit by design

  [[nodiscard]] bool ready() const { return !refusal_; }
  explicit operator bool() const { return ready(); }
  // Only when not ready.
  [[nodiscard]] RsgRefreshRefusal refusal() const { return refusal_.value(); }

 private:
  std::optional<RsgRefreshRefusal> refusal_;
};

}  // namespace jix::slots
