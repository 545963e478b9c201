/*
 * Matches a script answer to its move by the page it was sent to.
 */
#include "baccarat/store/jix_t9_stage_dispatch_receipt.hpp"

namespace jix::baccarat {

bool JixT9StageDispatchReceipt::accepts(const JixT9StageContext& expected,
                                        const std::optional<JixT9StageContext>& current, const std::string& state) {
  // With no current page, no answer counts, not even "sent".
  if (!current) {
    return false;
  }
  return *current == expected || (state == "sent" && current->sameOwnedView(expected));
}

}  // namespace jix::baccarat
