#pragma once

#include <string_view>

namespace jix::baccarat {

// Which refusals of the recovery script hand the page back to the ordinary reader refresh.
struct JixT9RecoveryFallback {
  [[nodiscard]] static bool needsReaderRefresh(std::string_view state, std::string_view reason);
};

}  // namespace jix::baccarat
