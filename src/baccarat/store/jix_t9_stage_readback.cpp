#include "baccarat/store/jix_t9_stage_readback.hpp"

namespace jix::baccarat {

bool JixT9StageReadback::allows(bool connected, const std::optional<std::string>& kind,
                                std::optional<std::int64_t> eventTable, std::optional<std::int64_t> active,
                                std::optional<std::int64_t> storeActive, const std::optional<std::string>& sourceFrame,
                                const std::optional<std::string>& eventFrame, const std::string& expectedFrame,
                                bool allowOwnedRebind) {
  if (!connected || kind != "table") {
    return false;
  }
  if (!eventTable || !active || !storeActive || *eventTable != *active || *active != *storeActive) {
    return false;
  }
  // The message must come from the source the store pinned, and from the approved frame unless a
  // rebound reader of the same web view is allowed to settle an unresolved move.
  if (!sourceFrame || !eventFrame || *sourceFrame != *eventFrame) {
    return false;
  }
  return *eventFrame == expectedFrame || allowOwnedRebind;
}

}  // namespace jix::baccarat
