/*
 * Picks which radar view a detected game leads to, using static rules over the game id, a
 * Seth-browsing flag and the id sets the caller passes. The workspace page and the dock are
 * decided separately: the page knows the fixed baccarat games, while the dock knows only the cloud
 * and RSG sets.
 */
#include "radar/store/jix_radar_routing.hpp"

#include <algorithm>
#include <array>

namespace jix {
namespace {

constexpr std::array<std::string_view, 3> kBaccaratGames{"T9-Baccarat", "DG-Baccarat", "MT-Baccarat"};

// Exact, case-sensitive match against the three fixed ids.
bool isBaccaratGame(std::string_view game) {
  return std::find(kBaccaratGames.begin(), kBaccaratGames.end(), game) != kBaccaratGames.end();
}

}  // namespace

JixRadarDestination JixRadarRouting::destination(const std::optional<std::string>& game, bool browseSeth,
                                                 const GameSet& rsgGames) {
  // Order matters: browsing Seth wins over everything, and a baccarat id wins over the RSG set
  // even if it is listed there. No game falls back to cloud.
  if (browseSeth) return JixRadarDestination::cloud;
  if (game && isBaccaratGame(*game)) return JixRadarDestination::baccarat;
  if (game && rsgGames.contains(*game)) return JixRadarDestination::rsg;
  return JixRadarDestination::cloud;
}

JixDockRoomDestination JixRadarRouting::dockDestination(const std::optional<std::string>& game,
                                                        const GameSet& cloudGames, const GameSet& rsgGames) {
  // No game means waiting. The cloud set is checked before RSG, and a game in neither set is
  // unsupported, including a baccarat game that is not listed.
  if (!game) return JixDockRoomDestination::waiting;
  if (cloudGames.contains(*game)) return JixDockRoomDestination::cloud;
  if (rsgGames.contains(*game)) return JixDockRoomDestination::rsg;
  return JixDockRoomDestination::unsupported;
}

bool JixRadarRouting::shouldAlignDock(bool isActive, bool expanded, int page, JixDockRoomDestination destination) {
  constexpr int kRoomTab = 1;
  return destination == JixDockRoomDestination::cloud && page == kRoomTab && isActive && expanded;
}

std::optional<std::string> JixRadarRouting::cloudGameForRadarEntry(const std::optional<std::string>& game,
                                                                   bool browseSeth, const GameSet& cloudGames) {
  if (browseSeth || !game || !cloudGames.contains(*game)) return std::nullopt;
  return game;
}

}  // namespace jix
