#include "workspace/workspace_stand_in_pages.hpp"

namespace jix {

std::optional<StandInPageState> WorkspaceStandInPages::page(const RootViewState& state) {
  StandInPageState page;
  switch (state.page) {
    case RootViewModel::kRadar:
      switch (state.radar.destination) {
        // The live-baccarat radar is a page of its own (RadarWorkbench).
        case JixRadarDestination::baccarat: return std::nullopt;
        case JixRadarDestination::rsg:
          page = {kRsgRadarId,
                  "RSG 遊戲雷達",
                  {"目前遊戲：" + state.radar.gameTitle},
                  {{kOpenGame, "回到遊戲"}, {kOpenHistory, "查看戰報"}, {kOpenSethRadar, "賽特選房雷達"}}};
          if (state.radar.canSetSymbols) page.actions.push_back({kOpenPlans, "符號設定"});
          break;
        // The cloud radar is a page of its own (CloudRadarView).
        case JixRadarDestination::cloud: return std::nullopt;
      }
      return page;
    case RootViewModel::kHistory:
      page = {kHistoryId, "我的戰報", {"最近 30 天的紀錄"}, {}};
      if (state.historyGame) {
        page.details.push_back("查看：" + std::string(strategy::rawValue(*state.historyGame)));
        page.actions.push_back({kClearHistoryGame, "返回目前戰報"});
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
  } else if (action == kOpenPlans) {
    model.openRsgPlans();
  } else if (action == kOpenHistory) {
    model.openRsgHistory();
  } else if (action == kOpenSethRadar) {
    model.openSethRadar();
  } else if (action == kClearHistoryGame) {
    model.clearHistoryGame();
  } else if (action == kOpenSimulation) {
    model.openSimulation();
  } else {
    return false;
  }
  return true;
}

}  // namespace jix
