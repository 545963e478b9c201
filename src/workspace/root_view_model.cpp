/*
 * Turns the session's readings and a handful of navigation and modal flags into one RootViewState
 * for the root view. Each mutating entry point runs its assignments through change(), which
 * snapshots the flags first; afterChange() then runs pageChanged() if the page moved, refreshes
 * cloud radar visibility if the Seth browse flag flipped, and emits changed once if any snapshot
 * field differs. Session updates arrive through sessionChanged(), which acts only when the
 * detected game itself changes. The cloud radar store is told about application activity and radar
 * visibility on appear, page changes, browse changes and game changes.
 */
#include "workspace/root_view_model.hpp"

#include <utility>

#include "slots/store/rsg_source_policy.hpp"

namespace jix {

RootViewModel::RootViewModel(BrowserSession& browser, platform::Scheduler& scheduler, std::string version,
                             std::string buildNumber)
    : browser_(browser), scheduler_(scheduler), version_(versionText(version, buildNumber)) {
  // Seeded here so the first session emission counts as a change only if the game differs from the
  // one at construction.
  lastDetectedGame_ = browser_.detectedGame();
  sessionConnection_ = browser_.changed.connect([this] { sessionChanged(); });
}

std::string_view RootViewModel::shortcut(int page) {
  // Out-of-range pages give an empty view, e.g. shortcut(5) and shortcut(-1) both return "".
  if (page < 0 || page >= kPageCount) return {};
  return kPages[static_cast<std::size_t>(page)].shortcut;
}

std::string RootViewModel::versionText(const std::string& version, const std::string& buildNumber) {
  // Each part falls back on its own, e.g. ("", "12") gives "0.1.0 (12)" and ("1.2", "") gives "1.2
  // (9)".
  const std::string& shortVersion = version.empty() ? std::string(kFallbackVersion) : version;
  const std::string& build = buildNumber.empty() ? std::string(kFallbackBuild) : buildNumber;
  return shortVersion + " (" + build + ")";
}

JixRadarRouting::GameSet RootViewModel::rsgGames() {
  JixRadarRouting::GameSet games;
  for (const auto& [game, profile] : slots::RsgSourcePolicy::profiles()) games.insert(game);
  return games;
}

JixRadarRouting::GameSet RootViewModel::cloudGames() {
  JixRadarRouting::GameSet games;
  for (const auto& [game, title] : radar::CloudRadarStore::titles()) games.insert(game);
  return games;
}

bool RootViewModel::showsCloudRadar() const {
  // True only on the radar page when routing sends the detected game, in the current browse mode,
  // to the cloud radar.
  return page_ == kRadar && JixRadarRouting::destination(browser_.detectedGame(), browseSethRadar_, rsgGames()) ==
                                JixRadarDestination::cloud;
}

RootViewState RootViewModel::state() const {
  RootViewState state;
  // An open game window shows the workspace even before the profile workspace is ready.
  state.showsWorkspace = browser_.hasGameWindow() || browser_.memberWorkspaceReady();
  state.preparing.message = browser_.message();
  state.preparing.showsProgress = !state.preparing.message.has_value();
  state.preparing.animatesProgress = state.preparing.showsProgress && !state.showsWorkspace;

  // The game page gets the icon-only sidebar, 76 wide with padding 10, instead of 188 and 14.
  const bool compact = page_ == kGame;
  state.sidebar.compact = compact;
  state.sidebar.width = compact ? 76 : 188;
  state.sidebar.padding = compact ? 10 : 14;
  state.sidebar.showsHeading = !compact;
  // Rows follow kNavigationOrder (radar, strategy, game, history, settings), not table order; each
  // row keeps its table index as its page.
  for (const int index : kNavigationOrder) {
    const WorkspacePageEntry& entry = kPages[static_cast<std::size_t>(index)];
    state.sidebar.rows.push_back({index, std::string(entry.id), std::string(entry.title), std::string(entry.icon),
                                  std::string(entry.shortcut), page_ == index});
  }

  state.page = page_;
  const auto& game = browser_.detectedGame();
  state.detectedGame = game;
  state.radar.destination = JixRadarRouting::destination(game, browseSethRadar_, rsgGames());
  state.radar.currentGame = game;
  state.radar.gameTitle = browser_.detectedTitle();
  state.radar.websiteOpen = browser_.activeWebView().has_value();
  state.radar.hasGameWindow = browser_.hasGameWindow();
  // The way back exists only while browsing the Seth rooms from a game that has a radar of its own.
  const bool gameHasOwnRadar = game && (*game == "T9-Baccarat" || *game == "DG-Baccarat" || *game == "MT-Baccarat" ||
                                        rsgGames().contains(*game));
  state.radar.offersBackToGameRadar = browseSethRadar_ && gameHasOwnRadar;
  // Symbols can be set only when the slot symbol store has a profile for the detected game.
  state.radar.canSetSymbols = game && browser_.slotSymbols().profile(*game).has_value();

  state.historyGame = historyGame_;
  state.strategyOpensSymbols = strategyOpensSymbols_;
  state.profileKey = browser_.memberNamespace();
  state.settings.websiteNote = browser_.websiteDataKeeping() == platform::web::WebsiteDataKeeping::thisRun
                                   ? SettingsState::kWebsiteNoteThisRun
                                   : SettingsState::kWebsiteNote;
  state.settings.clearEnabled = !browser_.hasGameWindow();
  state.settings.version = version_;
  state.showsSimulation = showSimulation_;
  state.showsClearConfirmation = clearConfirmation_;
  return state;
}

void RootViewModel::launch() {
  // Repeat calls do nothing, so the preparation task is scheduled at most once.
  if (launched_) return;
  launched_ = true;
  // The preparation runs on a later turn, so the window shows the preparing screen first.
  launchTask_ = scheduler_.after(0, [this] { browser_.prepareMemberWorkspace(); });
}

void RootViewModel::appear(bool applicationActive) {
  browser_.cloudRadar().setAppActive(applicationActive);
  browser_.cloudRadar().setRadarVisible(showsCloudRadar());
}

void RootViewModel::setApplicationActive(bool active) { browser_.cloudRadar().setAppActive(active); }

void RootViewModel::retryPreparation() { browser_.prepareMemberWorkspace(); }

void RootViewModel::select(int page) {
  // An out-of-range page is ignored without running change(), so nothing is emitted.
  if (page < 0 || page >= kPageCount) return;
  change([&] {
    // The strategy page chosen from the navigation opens without its symbol panel.
    if (page == kStrategy) strategyOpensSymbols_ = false;
    page_ = page;
  });
}

void RootViewModel::openGameWebsite() {
  change([&] {
    browser_.openGameWebsite();
    page_ = kGame;
  });
}

void RootViewModel::openRadar(strategy::JixStrategyGame game) {
  change([&] {
    // The room filter and the browse flag are set before the page, so pageChanged() already sees
    // browse mode when it picks the cloud game.
    browser_.applyStrategyRoomFilter(game);
    browseSethRadar_ = true;
    page_ = kRadar;
  });
}

void RootViewModel::openTailRadar(strategy::JixStrategyGame game) {
  change([&] {
    browser_.applyTailRoomFilter(game);
    browseSethRadar_ = true;
    page_ = kRadar;
  });
}

void RootViewModel::confirmClearWebsiteData() {
  change([&] {
    clearConfirmation_ = false;
    browser_.clearWebsiteData();
  });
}

RootViewModel::Snapshot RootViewModel::snapshot() const {
  return {page_, browseSethRadar_, showSimulation_, clearConfirmation_, strategyOpensSymbols_, historyGame_};
}

void RootViewModel::afterChange(const Snapshot& before) {
  // pageChanged() may reset the browse flag and history filter; the checks below still compare
  // against the snapshot taken before, so that reset counts as a change too.
  if (page_ != before.page) pageChanged();
  // A callback that made the session publish a new game (opening the website, clearing data)
  // reaches sessionChanged() through the session's signal, inside the callback, so its handler has
  // already run by now.
  if (browseSethRadar_ != before.browseSeth) browser_.cloudRadar().setRadarVisible(showsCloudRadar());
  if (snapshot() != before) changed.emit();
}

void RootViewModel::pageChanged() {
  if (page_ == kRadar) {
    if (const auto game =
            JixRadarRouting::cloudGameForRadarEntry(browser_.detectedGame(), browseSethRadar_, cloudGames())) {
      auto& radar = browser_.cloudRadar();
      // Filters are reset only when the radar switches game, so re-entering the radar for the same
      // game keeps them.
      if (radar.game() != *game) {
        radar.setGame(*game);
        radar.filtersChanged(true);
      }
    }
  }
  // Leaving the radar ends Seth browsing; leaving history drops the requested game filter.
  if (page_ != kRadar) browseSethRadar_ = false;
  if (page_ != kHistory) historyGame_.reset();
  browser_.cloudRadar().setRadarVisible(showsCloudRadar());
}

void RootViewModel::sessionChanged() {
  // Other session changes are ignored here; only a new detected game affects the model.
  if (browser_.detectedGame() == lastDetectedGame_) return;
  lastDetectedGame_ = browser_.detectedGame();
  const bool wasBrowsing = std::exchange(browseSethRadar_, false);
  browser_.cloudRadar().setRadarVisible(showsCloudRadar());
  // The detected game is not in the snapshot, so changed is emitted only when the browse flag was
  // actually cleared.
  if (wasBrowsing) changed.emit();
}

}  // namespace jix
