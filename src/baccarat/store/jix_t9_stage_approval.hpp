#pragma once

#include <cstdint>
#include <string>

#include "baccarat/store/jix_t9_stage_context.hpp"

namespace jix::baccarat {

// The user's approval of one table move. It is the only thing that can start a move, and its id
// can start at most one.
struct JixT9StageApproval {
  std::string id;               // lowercase random UUID
  std::int64_t current = 0;     // table shown when the user approved
  std::int64_t target = 0;      // table to move to
  std::string round;            // the target's round id when the radar proposed it
  std::int64_t approvedAt = 0;  // ms since 1970
  JixT9StageContext context;

  friend bool operator==(const JixT9StageApproval&, const JixT9StageApproval&) = default;

  [[nodiscard]] bool valid() const;

  static constexpr std::int64_t kMaxTableID = 999'999;
};

}  // namespace jix::baccarat
