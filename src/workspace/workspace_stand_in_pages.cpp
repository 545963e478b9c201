#include "workspace/workspace_stand_in_pages.hpp"

namespace jix {
namespace {

std::string gameText(const std::optional<std::string>& game) { return game ? *game : "（無）"; }

}  // namespace

std::optional<StandInPageState> WorkspaceStandInPages::page(const RootViewState& state) {
  StandInPageState page;
  switch (state.page) {
    case RootViewModel::kRadar:
      switch (state.radar.destination) {
        // The live-baccarat and RSG radars are pages of their own.
        case JixRadarDestination::baccarat:
        case JixRadarDestination::rsg: return std::nullopt;
        case JixRadarDestination::cloud:
          page = {kCloudRadarId,
                  "雲端選房雷達",
                  {"目前遊戲：" + gameText(state.radar.currentGame), state.radar.hasGameWindow ? "遊戲視窗已開啟"
                                                                     : state.radar.websiteOpen ? "網站已開啟"
                                                                                               : "尚未開啟網站"},
                  {{kOpenGame, "開啟遊戲"}}};
          if (state.radar.offersBackToGameRadar) page.actions.push_back({kBackToGameRadar, "回目前遊戲的雷達"});
          break;
      }
      return page;
    default: return std::nullopt;
  }
}

bool WorkspaceStandInPages::perform(RootViewModel& model, const std::string& action) {
  const bool onRadar = model.page() == RootViewModel::kRadar;
  if (action == kOpenGame) {
    // The cloud radar and the strategy page open the website as well; the two game radars only
    // bring the game page to the front.
    if (onRadar && model.state().radar.destination != JixRadarDestination::cloud) {
      model.openGame();
    } else {
      model.openGameWebsite();
    }
  } else if (action == kBackToGameRadar) {
    model.backToGameRadar();
  } else if (action == kOpenSimulation) {
    model.openSimulation();
  } else {
    return false;
  }
  return true;
}

}  // namespace jix
