#pragma once

#include <optional>
#include <string>
#include <vector>

namespace jix::baccarat {

// Stands in for the T9 table-switch state machine until the T9 table control lands: only what
// the session's reader stop and refresh read of it.
class JixT9StageSwitchStandIn {
 public:
  // The id of the user's approval the switch holds, if any.
  std::optional<std::string> approvalID;
  // The switch has sent or is preparing its move.
  bool isBusy = false;
  // Ids passed to invalidate(), oldest first.
  std::vector<std::string> invalidated;

  [[nodiscard]] bool busy() const { return isBusy; }
  void invalidate(const std::string& id) { invalidated.push_back(id); }
};

}  // namespace jix::baccarat
