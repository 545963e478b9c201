#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/app_config.hpp"
#include "platform/clock.hpp"
#include "platform/json.hpp"
#include "platform/stand_in.hpp"

namespace jix::slots {

// Where the room scout's readers may post from: the provider origin of each companion slot game
// (by game id), the fixed Power-of-Thor site and the pattern of the RSG game-web origins.
struct RoomScoutSites {
  std::map<std::string, std::string> companionOrigins;
  std::string thorSiteOrigin;
  std::string rsgGameWebOriginPattern;

  // "golden-seth" and "egyptian-mythology" are served by the ATG game origin, "sl2602" by the
  // third slot game's origin.
  [[nodiscard]] static RoomScoutSites from(const platform::SiteConfig& sites) {
    return {{{"golden-seth", sites.atgGameOrigin},
             {"egyptian-mythology", sites.atgGameOrigin},
             {"sl2602", sites.thirdSlotGameOrigin}},
            sites.thorSiteOrigin,
            sites.rsgGameWebOriginPattern};
  }
};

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

  RoomScoutStore(platform::Clock&, RoomScoutSites) {}

  bool receive(const platform::json::Value&, const std::string& origin, const std::string& expectedNonce) {
    standIn.calls.push_back(platform::standInRecord("receive", origin, std::nullopt, expectedNonce));
    return standIn.accepts;
  }
  bool receiveThor(const platform::json::Value&, const std::string& origin, const std::string& expectedNonce,
                   const std::optional<std::string>& frameURL) {
    const auto url = frameURL ? platform::Url::parse(*frameURL) : std::nullopt;
    standIn.calls.push_back(platform::standInRecord("receiveThor", origin, url, expectedNonce));
    return standIn.accepts;
  }
  void reset() { standIn.calls.push_back("reset"); }

  [[nodiscard]] const std::optional<std::string>& game() const { return standIn.game; }
  [[nodiscard]] const std::optional<std::string>& sourceFrame() const { return standIn.sourceFrame; }
  [[nodiscard]] bool canControl() const { return standIn.canControl; }
};

}  // namespace jix::slots
