/*
 * Turns the ledger's report refusals and reader-refresh refusals into the short hyphenated names
 * used in debug log lines; both overloads are pure lookups with no state.
 */
#include "slots/store/rsg_round_intake.hpp"

namespace jix::slots {

std::string_view name(RsgRefusal refusal) {
  // Cases follow the enum's declaration order, which is also the order the acceptance checks run;
  // there is no default case.
  switch (refusal) {
    case RsgRefusal::notGameFrame: return "not-game-frame";
    case RsgRefusal::badExpectedNonce: return "bad-expected-nonce";
    case RsgRefusal::notObject: return "not-object";
    case RsgRefusal::tooLarge: return "too-large";
    case RsgRefusal::notAReport: return "not-a-report";
    case RsgRefusal::wrongChannel: return "wrong-channel";
    case RsgRefusal::wrongProtocol: return "wrong-protocol";
    case RsgRefusal::wrongNonce: return "wrong-nonce";
    case RsgRefusal::wrongGame: return "wrong-game";
    case RsgRefusal::wrongGameVersion: return "wrong-game-version";
    case RsgRefusal::roomHistory: return "room-history";
    case RsgRefusal::badFrameID: return "bad-frame-id";
    case RsgRefusal::unknownPhase: return "unknown-phase";
    case RsgRefusal::unknownReason: return "unknown-reason";
    case RsgRefusal::runningWithoutSpin: return "running-without-spin";
    case RsgRefusal::tooManyRecords: return "too-many-records";
    case RsgRefusal::recordsWhileUnhooked: return "records-while-unhooked";
    case RsgRefusal::clockSkew: return "clock-skew";
    case RsgRefusal::badRecord: return "bad-record";
    case RsgRefusal::recordOfOtherGame: return "record-of-other-game";
    case RsgRefusal::settledAfterCheck: return "settled-after-check";
    case RsgRefusal::badStake: return "bad-stake";
    case RsgRefusal::badStart: return "bad-start";
    case RsgRefusal::startedAfterCheck: return "started-after-check";
    case RsgRefusal::badSerial: return "bad-serial";
    case RsgRefusal::badMode: return "bad-mode";
    case RsgRefusal::otherFrameLive: return "other-frame-live";
    case RsgRefusal::olderReport: return "older-report";
  }
  // Reached only by a value outside the enumerators, such as one cast from an unlisted uint8_t; it
  // is named "unknown" instead of returning nothing.
  return "unknown";
}

std::string_view name(RsgRefreshRefusal refusal) {
  // Same scheme as above, in the order the refresh checks run: loading first, then storage, open
  // spin, failed save and journal limits.
  switch (refusal) {
    case RsgRefreshRefusal::loading: return "loading";
    case RsgRefreshRefusal::storageUnreadable: return "storage-unreadable";
    case RsgRefreshRefusal::spinOpen: return "spin-open";
    case RsgRefreshRefusal::saveFailed: return "save-failed";
    case RsgRefreshRefusal::nothingHeld: return "nothing-held";
    case RsgRefreshRefusal::journalFull: return "journal-full";
    case RsgRefreshRefusal::heldEntryNotSaved: return "held-entry-not-saved";
  }
  // The same fallback for a refresh refusal outside the enumerators.
  return "unknown";
}

}  // namespace jix::slots
