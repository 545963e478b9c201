#pragma once

#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace jix {

// The workspace's radar page for a game.
enum class JixRadarDestination { cloud, baccarat, rsg };

// The room view of the companion dock beside the game.
enum class JixDockRoomDestination { cloud, rsg, waiting, unsupported };

// Which radar the user sees for the detected game. The callers pass the game-id sets they own
// (the RSG games of the source policy, the cloud games of the radar), so these rules keep no list
// that could drift from theirs; only the baccarat games are fixed here.
struct JixRadarRouting {
  using GameSet = std::set<std::string, std::less<>>;

  // The workspace radar page. Browsing the Seth rooms always shows the cloud radar.
  [[nodiscard]] static JixRadarDestination destination(const std::optional<std::string>& game, bool browseSeth,
                                                       const GameSet& rsgGames);
  [[nodiscard]] static JixDockRoomDestination dockDestination(const std::optional<std::string>& game,
                                                              const GameSet& cloudGames, const GameSet& rsgGames);
  // Whether the dock should move the cloud radar to the detected game: only while the game page
  // is in front, the dock is open on its room tab (1) and that tab shows the cloud radar.
  [[nodiscard]] static bool shouldAlignDock(bool isActive, bool expanded, int page, JixDockRoomDestination destination);
  // The game the cloud radar takes when the radar page is entered, if any.
  [[nodiscard]] static std::optional<std::string> cloudGameForRadarEntry(const std::optional<std::string>& game,
                                                                         bool browseSeth, const GameSet& cloudGames);
};

}  // namespace jix
