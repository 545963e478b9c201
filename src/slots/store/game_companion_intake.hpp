#pragma once

#include <cstdint>
#include <string>

#include "platform/intake_result.hpp"
#include "slots/store/slot_ledger_intake.hpp"

namespace jix::slots {

// Why the companion ledger refused a reader message. Every refusal of the store is one of the
// slot ledger intake's checks: a packet that passes them is always taken, and one that arrives
// while the profile loads is kept for after the load rather than refused.
using GameCompanionRefusal = SlotLedgerRefusal;

// What the session needs of a packet the ledger took, so that it reads nothing of the store's
// live view again to learn it. The same values the store publishes right after the packet.
struct GameCompanionAccepted {
  std::string game;
  std::string frameID;         // the reader's frame, which the ledger now follows
  std::int64_t checkedAt = 0;  // when the reader read the machine, by the reader's clock
};

// The store's answer to one message: what it took, or why not.
using GameCompanionIntakeResult = platform::IntakeResult<GameCompanionAccepted, GameCompanionRefusal>;

}  // namespace jix::slots
