/*
 * Checks an armed slot auto-spin configuration against its field limits, and matches a spin
 * receipt field by field to the intent it acknowledges. Both return false instead of throwing, so
 * callers can reject a plan or a receipt without handling errors.
 */
#include "automation/jix_slot_auto_types.hpp"

#include <algorithm>

#include "automation/automation_text.hpp"
#include "automation/jix_slot_action_scope.hpp"

namespace jix::automation {

using automation_text::within;

bool JixSlotAutoConfig::valid() const {
  if (!within(account, kMaxTextBytes) || !within(connection, kMaxTextBytes) || !within(game, kMaxTextBytes) ||
      !within(version, kMaxTextBytes)) {
    return false;
  }
  if (!JixSlotActionScope::valid(game, room, mode)) return false;
  // A ladder plan needs exactly kLadderStages stakes (4) and a flat tail exactly one, so a ladder
  // with 3 stakes fails here.
  if (stakes.size() != (plan == Plan::ladder ? kLadderStages : 1)) return false;
  if (!std::all_of(stakes.begin(), stakes.end(),
                   [](std::int64_t stake) { return stake >= 1 && stake <= kMaxAmount; })) {
    return false;
  }
  if (stopLoss && (*stopLoss < 1 || *stopLoss > kMaxAmount)) return false;
  if (maxSpend && (*maxSpend < 1 || *maxSpend > kMaxAmount)) return false;
  return !attackWinMultiple || (*attackWinMultiple >= 1 && *attackWinMultiple <= kMaxAttackWinMultiple);
}

bool JixSlotSpinReceipt::matches(const JixSlotSpinIntent& intent) const {
  // A receipt that is not authoritative never matches, whatever its other fields hold.
  if (!authoritative || intentID != intent.id) return false;
  if (account != intent.account || connection != intent.connection || game != intent.game ||
      version != intent.version) {
    return false;
  }
  if (room != intent.room || mode != intent.mode) return false;
  if (readyID != intent.readyID || stake != intent.stake) return false;
  return within(transactionID, kMaxTransactionBytes);
}

}  // namespace jix::automation
