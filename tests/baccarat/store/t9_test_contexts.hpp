#pragma once

#include <cstdint>
#include <string>

#include "baccarat/store/jix_t9_moment.hpp"
#include "baccarat/store/jix_t9_stage_approval.hpp"
#include "baccarat/store/jix_t9_stage_context.hpp"

namespace jix::baccarat::test {

inline const std::string kNonce(48, 'a');
inline const std::string kOtherNonce(48, 'b');
inline constexpr std::int64_t kApprovedAt = 1'700'000'000'000;

// A moment whose wall time and uptime read the same, for a clock that is never corrected.
inline JixT9Moment at(std::int64_t ms) { return JixT9Moment{.wallMs = ms, .uptimeMs = ms}; }

inline JixT9StageContext pageContext() {
  return JixT9StageContext{.member = "0123456789abcdef01234567",
                           .owner = "web-view-1",
                           .nonce = kNonce,
                           .session = "session-1",
                           .frame = "frame-1"};
}

// The same web view after its reader was replaced: a new reader session and frame id.
inline JixT9StageContext reboundContext() {
  auto context = pageContext();
  context.session = "session-2";
  context.frame = "frame-2";
  return context;
}

inline JixT9StageApproval approval(std::string id = "0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0") {
  return JixT9StageApproval{.id = std::move(id),
                            .current = 7,
                            .target = 12,
                            .round = "123456789",
                            .approvedAt = kApprovedAt,
                            .context = pageContext()};
}

}  // namespace jix::baccarat::test
