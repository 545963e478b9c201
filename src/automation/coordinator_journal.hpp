#pragma once

#include "automation/jix_pending_action.hpp"
#include "automation/jix_pending_action_journal.hpp"

// The journal questions every automatic action coordinator asks in the same words.
namespace jix::automation::coordinator_journal {

[[nodiscard]] inline bool empty(const JixPendingActionJournal& journal) {
  return journal.state().kind == JixPendingActionJournal::State::Kind::empty;
}

// True when the journal holds exactly `record` and nothing else, still pending.
[[nodiscard]] inline bool holds(const JixPendingActionJournal& journal, const JixPendingAction& record) {
  const JixPendingActionJournal::State state = journal.state();
  return state.kind == JixPendingActionJournal::State::Kind::pending && state.action == record;
}

// Removes a journalled action that provably never left the system, after the user confirmed it:
// true when `recovery` says unsent and the reservation is gone.
[[nodiscard]] inline bool releaseUnsentAction(JixPendingActionJournal& journal,
                                              const JixPendingActionJournal::Recovery& recovery) {
  if (recovery.kind != JixPendingActionJournal::Recovery::Kind::unsent || !recovery.action) return false;
  return journal.resolveReserved(*recovery.action).ok();
}

}  // namespace jix::automation::coordinator_journal
