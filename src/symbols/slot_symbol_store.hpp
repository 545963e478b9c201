#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/json.hpp"
#include "platform/stand_in.hpp"
#include "symbols/jix_symbol_profile.hpp"

namespace jix::symbols {

// Stands in for the slot symbol watcher until it lands: the operations the browser session calls,
// each recording the call and answering what the test set.
class SlotSymbolStore {
 public:
  struct StandIn {
    bool accepts = false;
    bool replaceAccepts = false;
    std::vector<std::string> calls;
    std::vector<JixSymbolProfile> profiles;
    std::set<std::string> boardConflicts;
    std::vector<std::optional<std::string>> verifiedRooms;  // per accepted or refused receive()
  };

  StandIn standIn;

  // Without a directory nothing is stored until the watcher is switched to a profile.
  explicit SlotSymbolStore(std::vector<JixSymbolProfile> profiles) { standIn.profiles = std::move(profiles); }

  void switchMember(const std::string& profileKey, std::optional<std::int64_t> now) {
    standIn.calls.push_back("switchMember|" + profileKey + (now ? "|now" : "|-"));
  }
  [[nodiscard]] std::optional<JixSymbolProfile> profile(const std::string& game) const {
    for (const auto& candidate : standIn.profiles) {
      if (candidate.game == game) return candidate;
    }
    return std::nullopt;
  }
  bool receive(const platform::json::Value&, const std::string& origin, const std::optional<platform::Url>& frameURL,
               const std::string& expectedNonce, std::optional<std::int64_t>,
               const std::optional<std::string>& verifiedRoom) {
    standIn.calls.push_back(platform::standInRecord("receive", origin, frameURL, expectedNonce));
    standIn.verifiedRooms.push_back(verifiedRoom);
    return standIn.accepts;
  }
  void resetConnection(std::optional<std::int64_t> now) {
    standIn.calls.push_back(now ? "resetConnection|now" : "resetConnection|-");
  }
  [[nodiscard]] bool hasBoardConflict(const std::string& game) const { return standIn.boardConflicts.contains(game); }
  bool replaceConflictingReader(const std::string& game, const std::string& frameID, std::optional<std::int64_t>) {
    standIn.calls.push_back("replaceConflictingReader|" + game + "|" + frameID);
    return standIn.replaceAccepts;
  }
};

}  // namespace jix::symbols
