#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace jix::baccarat {

// Which live-baccarat reader message counts as a read-back of the table the page shows now.
struct JixT9StageReadback {
  [[nodiscard]] static bool allows(bool connected, const std::optional<std::string>& kind,
                                   std::optional<std::int64_t> eventTable, std::optional<std::int64_t> active,
                                   std::optional<std::int64_t> storeActive,
                                   const std::optional<std::string>& sourceFrame,
                                   const std::optional<std::string>& eventFrame, const std::string& expectedFrame,
                                   bool allowOwnedRebind);
};

}  // namespace jix::baccarat
