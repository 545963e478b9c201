/*
 * Turns what the browser session and its stores report into the radar workbench's display state.
 * read gathers the inputs, content picks one of four contents by a fixed priority, and state
 * derives the strip, heading, counters and tabs from the inputs and the selected baccarat page.
 * read calls content itself, so it fetches the room list or the baccarat tables only when that
 * content would show them.
 */
#include "workspace/radar_workbench_model.hpp"

#include "app/browser_session.hpp"

namespace jix {

// Only these three exact game names count. An absent game is never live baccarat.
bool RadarWorkbenchModel::isLiveBaccarat(const std::optional<std::string>& game) {
  return game && (*game == "T9-Baccarat" || *game == "DG-Baccarat" || *game == "MT-Baccarat");
}

RadarWorkbenchContent RadarWorkbenchModel::content(const RadarWorkbenchInputs& inputs) {
  // Priority order: live baccarat beats the RSG display, which beats any room-scout game; with
  // none of them, the workbench waits. For example, a baccarat game detected while roomsIsThor is
  // true still yields baccarat.
  if (isLiveBaccarat(inputs.detectedGame)) return RadarWorkbenchContent::baccarat;
  if (inputs.roomsIsThor) return RadarWorkbenchContent::rsgDisplay;
  if (inputs.roomsGame) return RadarWorkbenchContent::roomScout;
  return RadarWorkbenchContent::waiting;
}

RadarWorkbenchState RadarWorkbenchModel::state(const RadarWorkbenchInputs& inputs, int baccaratPage) {
  RadarWorkbenchState state;
  state.content = content(inputs);
  const bool baccarat = state.content == RadarWorkbenchContent::baccarat;
  state.gameDetected = inputs.detectedGame.has_value();
  state.site = inputs.visibleSite;
  state.openGameTitle = inputs.hasGameWindow ? "回到遊戲" : "開啟遊戲網站";
  state.eyebrow = baccarat ? "TABLE RADAR" : "ROOM RADAR";
  state.title = baccarat             ? "多桌動態，同步掌握。"
                : inputs.roomsIsThor ? "雷神，自動留下每一輪。"
                                     : "把找房，交給 JIX。";
  // Without a detected game the subtitle is a fixed hint, even when detectedTitle holds text.
  state.subtitle = inputs.detectedGame ? inputs.detectedTitle : "在內建瀏覽器登入網站，開啟遊戲後自動辨識。";
  state.symbol = inputs.roomsIsThor ? "bolt.shield" : "dot.radiowaves.left.and.right";
  switch (state.content) {
    case RadarWorkbenchContent::baccarat:
      state.counters = {{{"已收到桌台", std::to_string(inputs.tables) + " 桌"},
                         {"公開觀察", std::to_string(inputs.publicRounds) + " 局"},
                         {"目前跟隨", inputs.activeTableID ? std::to_string(*inputs.activeTableID) + " 桌" : "—"}}};
      // Tabs keep kTabs order, so the second tab shows page 3. A tab is selected only when its
      // page equals baccaratPage, so a page outside kTabs selects none.
      for (std::size_t index = 0; index < kTabs.size(); ++index) {
        const auto& [page, title] = kTabs[index];
        state.tabs[index] = {page, title, "baccarat-workspace-tab-" + std::to_string(page), page == baccaratPage};
      }
      break;
    case RadarWorkbenchContent::roomScout:
      state.counters = {{{"已讀房間", std::to_string(inputs.roomsRead) + " / " + std::to_string(inputs.roomsTotal)},
                         {"近30天資料", std::to_string(inputs.roomsVerified) + " 房"},
                         {"符合條件", std::to_string(inputs.roomsMatching) + " 房"}}};
      break;
    case RadarWorkbenchContent::waiting:
      state.waitingHeadline = inputs.hasGameWindow ? "正在辨識遊戲…" : "等待遊戲連線";
      break;
    // The RSG display sets neither counters nor tabs, and the waiting content only sets its
    // headline; everything else keeps its default.
    case RadarWorkbenchContent::rsgDisplay: break;
  }
  return state;
}

RadarWorkbenchInputs RadarWorkbenchModel::read(BrowserSession& browser) {
  RadarWorkbenchInputs inputs;
  inputs.detectedGame = browser.detectedGame();
  inputs.detectedTitle = browser.detectedTitle();
  inputs.visibleSite = browser.visibleSite();
  inputs.hasGameWindow = browser.hasGameWindow();
  const auto& rooms = browser.rooms();
  inputs.roomsIsThor = rooms.isThor();
  inputs.roomsGame = rooms.game();
  inputs.roomsRead = rooms.read();
  inputs.roomsTotal = rooms.total();
  inputs.roomsVerified = rooms.periodVerifiedCount();
  // Only the content that shows them pays for the list and the tables.
  const RadarWorkbenchContent shown = content(inputs);
  // Here content() sees roomsMatching and the baccarat fields still at their defaults, but it does
  // not depend on them, so its answer matches the one state() will compute.
  if (shown == RadarWorkbenchContent::roomScout) inputs.roomsMatching = rooms.filtered().size();
  if (shown == RadarWorkbenchContent::baccarat) {
    auto& baccarat = browser.baccarat();
    inputs.tables = baccarat.visibleTables().size();
    inputs.publicRounds = baccarat.records().size();
    inputs.activeTableID = baccarat.activeTableID();
  }
  return inputs;
}

}  // namespace jix
