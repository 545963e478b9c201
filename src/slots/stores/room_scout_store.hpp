#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/json.hpp"
#include "platform/stand_in.hpp"

namespace jix::slots {

// Stands in for the room scout store until the slot game stores land: the operations the browser
// session calls, each recording the call and answering what the test set.
class RoomScoutStore {
 public:
  struct StandIn {
    bool accepts = false;
    std::vector<std::string> calls;
    std::optional<std::string> game;
    std::optional<std::string> sourceFrame;
    bool canControl = false;
  };

  StandIn standIn;

  RoomScoutStore() = default;

  bool receive(const platform::json::Value&, const std::string& origin, const std::string& expectedNonce) {
    standIn.calls.push_back(platform::standInRecord("receive", origin, std::nullopt, expectedNonce));
    return standIn.accepts;
  }
  bool receiveThor(const platform::json::Value&, const std::string& origin, const std::string& expectedNonce,
                   const std::optional<platform::Url>& frameURL) {
    standIn.calls.push_back(platform::standInRecord("receiveThor", origin, frameURL, expectedNonce));
    return standIn.accepts;
  }
  void reset() { standIn.calls.push_back("reset"); }

  [[nodiscard]] const std::optional<std::string>& game() const { return standIn.game; }
  [[nodiscard]] const std::optional<std::string>& sourceFrame() const { return standIn.sourceFrame; }
  [[nodiscard]] bool canControl() const { return standIn.canControl; }
};

}  // namespace jix::slots
