#pragma once

#include <optional>
#include <string>

#include "baccarat/store/jix_t9_stage_context.hpp"

namespace jix::baccarat {

// Which answer of the table-switch script counts as an answer for the move it was sent for.
struct JixT9StageDispatchReceipt {
  // The page must still be exactly the one the script was sent to; only a "sent" answer may come
  // back under a replaced reader session or frame of the same profile, web view and nonce,
  // because the control was then operated on that page.
  [[nodiscard]] static bool accepts(const JixT9StageContext& expected, const std::optional<JixT9StageContext>& current,
                                    const std::string& state);
};

}  // namespace jix::baccarat
