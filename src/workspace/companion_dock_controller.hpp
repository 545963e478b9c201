#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "baccarat/model/baccarat_reconnect_policy.hpp"
#include "companion/companion_dock_model.hpp"

namespace jix {
class BrowserSession;
}

namespace jix::slots {

// The dock's own state over the session: the selected page, the reconnect timing of the T9
// table reader and the one-second tick that refreshes the stores' clocks.
class CompanionDockController {
 public:
  explicit CompanionDockController(BrowserSession& session);

  // Reads the stores and the page's inputs; `expanded` and `isActive` belong to the game page.
  [[nodiscard]] CompanionDockFacts facts(bool isActive, bool side, bool expanded) const;

  [[nodiscard]] int page() const { return page_; }
  // Selecting a tab; returns whether the page changed.
  bool selectPage(int page);
  // Called when the detected game changed; resets the baccarat-only fifth tab.
  void detectedGameChanged();
  // Whether the baccarat store asked for its guide card since the last call; the dock then
  // shows its first page, which carries the card, and the caller expands it.
  bool guideFocusRequested();
  // The cloud radar hand-over after any input of the rooms tab changed.
  void updateDockCloud(bool isActive, bool expanded);

  // Before the radar opens from the dock: a game the cloud radar serves becomes its game.
  void alignRadarForOpen();

  // Whether the T9 recovery of the table may run: the game page is in front with a T9 table.
  [[nodiscard]] bool t9RecoveryActive(bool isActive) const;
  // One second of the dock: the six store clocks, the T9 recovery step, then the reader
  // reconnect. `nowMs` is the tick's time in ms since 1970.
  void tick(std::int64_t nowMs, bool isActive);
  // The dock went away: the radar is hidden, the reconnect timing forgotten, recovery stopped.
  void disappeared();

  // Hooks the game page connects; the defaults do nothing.
  std::function<bool(bool)> qaT9RecoveryTick = [](bool) { return false; };
  std::function<bool()> canRefreshReader = [] { return false; };
  std::function<void()> refreshReader = [] {};
  // Whether the dock's rooms page shows the cloud radar; handed to the radar client, which polls
  // only while someone looks.
  std::function<void(bool)> setDockRadarVisible;

  [[nodiscard]] const baccarat::BaccaratReconnectPolicy& reconnectPolicy() const { return reconnect_; }

 private:
  BrowserSession& session_;
  int page_ = 0;
  std::optional<std::string> lastGame_;
  std::int64_t lastGuideFocus_ = 0;
  baccarat::BaccaratReconnectPolicy reconnect_;
};

}  // namespace jix::slots
