/*
 * Builds the game page's snapshot from the browser session and turns the page's buttons into
 * session calls. Each state() call reads the session afresh and adds the only two flags the model
 * keeps: whether the address bar is open and whether the companion dock is expanded. changed is
 * emitted only when one of those two flags actually flips, never for session changes. Toggling the
 * address bar, refreshing the reader and returning to the lobby do nothing while input is blocked.
 */
#include "workspace/jix_game_pane_model.hpp"

#include <utility>

#include "browser/jix_dock_sizing.hpp"
#include "kit/jix_game_brand.hpp"

namespace jix {

JixGamePaneModel::JixGamePaneModel(BrowserSession& browser) : browser_(browser) {}

// Input counts as blocked while a room switch holds the game or the baccarat QA switch is busy;
// every enabled flag in state() is its inverse.
bool JixGamePaneModel::inputBlocked() const {
  return browser_.roomSwitch().blocksGameInput() || browser_.baccarat().qaSwitch().busy();
}

JixGamePaneState JixGamePaneModel::state(bool isActive) const {
  JixGamePaneState state;
  const bool blocked = inputBlocked();
  const auto& game = browser_.detectedGame();
  state.inputBlocked = blocked;
  state.addressToggleEnabled = !blocked;
  // The logo is named only for a detected game that has a brand entry, so an unrecognised game
  // gets a title but no logo.
  if (game && JixGameBrand::find(*game)) state.logoGame = *game;
  state.title = game ? browser_.detectedTitle() : browser_.visibleSite();
  state.showsReaderRefresh = browser_.canRefreshGameReader();
  state.readerRefreshEnabled = !blocked;
  state.showsLobby = browser_.hasGameWindow();
  state.lobbyEnabled = !blocked;

  state.showsAddressBar = showAddress_;
  state.address = browser_.address();
  state.showsProgress = browser_.isLoading();
  state.progress = browser_.progress();
  state.message = browser_.message();
  state.showsReconnect = browser_.canReconnectPortal();

  state.webView = browser_.activeWebView();
  state.webInteractive = isActive && !blocked;
  state.webVisible = isActive;
  state.protectGameViewport = browser_.hasGameWindow();
  state.dockExpanded = companionExpanded_;
  state.dockActive = isActive;
  state.detectedGame = game;
  // True while a game window is open but no game has been recognised in it yet.
  state.detectingGame = browser_.hasGameWindow() && !game;
  return state;
}

JixGamePaneLayout JixGamePaneModel::layout(bool expanded, ViewSize size) {
  JixGamePaneLayout layout;
  // The two fixed false flags are passed through unchanged; dockWidth is computed only for a side
  // dock and otherwise stays 0.
  layout.side = JixDockSizing::useSideDock(expanded, false, false, size);
  if (layout.side) layout.dockWidth = JixDockSizing::sideWidth(false, size.width);
  return layout;
}

void JixGamePaneModel::toggleAddress() {
  if (inputBlocked()) return;
  showAddress_ = !showAddress_;
  changed.emit();
}

void JixGamePaneModel::setAddress(std::string address) { browser_.setAddress(std::move(address)); }

void JixGamePaneModel::open() {
  browser_.openAddress();
  // The bar closes after opening, and changed fires only if it was open.
  if (std::exchange(showAddress_, false)) changed.emit();
}

void JixGamePaneModel::refreshReader() {
  if (!inputBlocked()) browser_.refreshGameReader();
}

void JixGamePaneModel::returnToLobby() {
  if (!inputBlocked()) browser_.returnToPortal();
}

void JixGamePaneModel::reconnect() { browser_.reconnectPortal(); }

void JixGamePaneModel::closeMessage() { browser_.setMessage(std::nullopt); }

void JixGamePaneModel::openGameWebsite() { browser_.openGameWebsite(); }

void JixGamePaneModel::setCompanionExpanded(bool expanded) {
  // std::exchange returns the old value, so writing back the value already held emits nothing.
  if (std::exchange(companionExpanded_, expanded) != expanded) changed.emit();
}

}  // namespace jix
