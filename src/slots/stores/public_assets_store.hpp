#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.hpp"
#include "platform/json.hpp"
#include "platform/stand_in.hpp"

namespace jix::slots {

// Stands in for the public-asset inventory until the slot game stores land: the operations the
// browser session calls, each recording the call and answering what the test set.
class PublicAssetsStore {
 public:
  struct StandIn {
    bool accepts = false;
    std::vector<std::string> calls;
  };

  StandIn standIn;

  PublicAssetsStore(platform::Clock&, std::string /*thorSiteOrigin*/, std::string_view /*rsgGameWebOriginPattern*/) {}

  bool receive(const platform::json::Value&, const std::string& origin, const std::optional<platform::Url>& frameURL,
               const std::string& expectedNonce) {
    standIn.calls.push_back(platform::standInRecord("receive", origin, frameURL, expectedNonce));
    return standIn.accepts;
  }
  void reset() { standIn.calls.push_back("reset"); }
};

}  // namespace jix::slots
