#include "baccarat/store/jix_t9_stage_approval.hpp"

#include <re2/re2.h>

namespace jix::baccarat {
namespace {

bool isTable(std::int64_t table) { return table >= 1 && table <= JixT9StageApproval::kMaxTableID; }

}  // namespace

bool JixT9StageApproval::valid() const {
  static const RE2 kID("[a-f0-9]{8}-[a-f0-9]{4}-[a-f0-9]{4}-[a-f0-9]{4}-[a-f0-9]{12}");
  static const RE2 kRound("[0-9]{1,18}");
  return RE2::FullMatch(id, kID) && isTable(current) && isTable(target) && target != current &&
         RE2::FullMatch(round, kRound) && context.valid();
}

}  // namespace jix::baccarat
