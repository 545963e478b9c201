/*
 * Checks an approval's shape: an id matching the lowercase UUID pattern, distinct tables within 1
 * to 999,999, a round of 1 to 18 digits and a valid context.
 */
#include "baccarat/store/jix_t9_stage_approval.hpp"

#include "platform/text.hpp"

namespace jix::baccarat {
namespace {

bool isTable(std::int64_t table) { return table >= 1 && table <= JixT9StageApproval::kMaxTableID; }

}  // namespace

bool JixT9StageApproval::valid() const {
  static const platform::text::Pattern kID("[a-f0-9]{8}-[a-f0-9]{4}-[a-f0-9]{4}-[a-f0-9]{4}-[a-f0-9]{12}");
  static const platform::text::Pattern kRound("[0-9]{1,18}");
  return kID.matches(id) && isTable(current) && isTable(target) && target != current && kRound.matches(round) &&
         context.valid();
}

}  // namespace jix::baccarat
