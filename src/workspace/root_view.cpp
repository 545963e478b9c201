/*
 * Builds the application's root: a crossfading stack holding the preparing screen and, once the
 * model first asks for it, the workspace with header, sidebar and page area. Signals from the
 * session, the model and the pane model only request a redraw. render reads RootViewModel's state,
 * picks the stack child and keeps the game pane always present but hidden when another page is in
 * front. It swaps the overlay page in renderPage only when the page's identity changes, and
 * renderSheets opens or closes the simulation sheet, the clear confirmation and the web dialog.
 * firstMap creates the simulation and launches the model the first time the root is mapped, and
 * attach adds the Ctrl+digit page shortcuts and tracks the window's active state.
 */
#include "workspace/root_view.hpp"

#include <gtk/gtk.h>
#include <gtkmm/eventcontroller.h>
#include <gtkmm/shortcut.h>
#include <gtkmm/shortcutaction.h>
#include <gtkmm/shortcutcontroller.h>
#include <gtkmm/shortcuttrigger.h>

#include "companion/rsg_game_radar_view.hpp"
#include "gtk/widget_support.hpp"
#include "workspace/jix_round_history_view.hpp"
#include "workspace/radar_workbench_view.hpp"

namespace jix {
namespace {

// The stack's child names; render switches between these two.
constexpr const char* kPreparingChild = "preparing";
constexpr const char* kWorkspaceChild = "workspace";

// Sets the accessible hidden state through the GTK C API; render toggles it on the game pane.
void setHiddenFromAccessibility(Gtk::Widget& widget, bool hidden) {
  gtk_accessible_update_state(GTK_ACCESSIBLE(widget.gobj()), GTK_ACCESSIBLE_STATE_HIDDEN, hidden ? TRUE : FALSE, -1);
}

}  // namespace

RootView::RootView(Services services)
    : Gtk::Box(Gtk::Orientation::VERTICAL, 0),
      services_(std::move(services)),
      browser_(services_.browser),
      model_(browser_, services_.scheduler, services_.version, services_.buildNumber),
      paneModel_(browser_),
      radarCommands_(browser_.cloudRadar()),
      preparing_([this] { model_.retryPreparation(); }),
      redraw_(services_.scheduler, [this] { render(); }) {
  set_name("jix-root");
  set_hexpand(true);
  set_vexpand(true);
  stack_.set_hexpand(true);
  stack_.set_vexpand(true);
  stack_.set_transition_type(Gtk::StackTransitionType::CROSSFADE);
  // Only the preparing screen is added now. render adds the workspace child the first time the
  // state shows it.
  stack_.add(preparing_, kPreparingChild);
  append(stack_);

  sessionConnection_ = browser_.changed.connect([this] { redraw_.request(); });
  modelConnection_ = model_.changed.connect([this] { redraw_.request(); });
  paneConnection_ = paneModel_.changed.connect([this] { redraw_.request(); });
  // The map signal can fire more than once; firstMap acts only on the first.
  signal_map().connect([this] { firstMap(); });
  // This first render runs before any map, so the preparing screen has its state at once.
  render();
}

RootView::~RootView() {
  // Resetting alive_ first makes any shortcut action that fires afterwards find its weak pointer
  // expired and return false.
  alive_.reset();
  activeConnection_.disconnect();
  sessionConnection_.disconnect();
  modelConnection_.disconnect();
  paneConnection_.disconnect();
  dialogView_.reset();
  simulationSheet_.reset();
  clearConfirmation_.reset();
  // The page overlay is taken out of pageArea_ before the owning pointer destroys it.
  if (page_) pageArea_.remove_overlay(*page_);
  page_.reset();
}

void RootView::firstMap() {
  if (mappedOnce_) return;
  mappedOnce_ = true;
  // The simulation's web view is made once per window, when the window first shows the root.
  simulation_ = std::make_unique<LocalSimulation>(services_.engine, services_.resources);
  model_.launch();
  const Gtk::Window* root = window();
  // With no window yet, the model is told the root appears while active.
  model_.appear(root == nullptr || root->is_active());
}

// Null while the root is not inside a Gtk::Window.
Gtk::Window* RootView::window() const { return dynamic_cast<Gtk::Window*>(const_cast<RootView*>(this)->get_root()); }

void RootView::attach(Gtk::Window& window) {
  auto controller = Gtk::ShortcutController::create();
  // The capture phase lets the shortcuts see the keys before the focused widget does.
  controller->set_propagation_phase(Gtk::PropagationPhase::CAPTURE);
  controller->set_scope(Gtk::ShortcutScope::LOCAL);
  for (int page = 0; page < RootViewModel::kPageCount; ++page) {
    const std::string_view digit = RootViewModel::shortcut(page);
    // The key comes from the first character of each page's shortcut string. For example, a
    // shortcut "3" gives GDK_KEY_0 + 3, that is GDK_KEY_3, with Control.
    auto trigger = Gtk::KeyvalTrigger::create(GDK_KEY_0 + (digit.front() - '0'), Gdk::ModifierType::CONTROL_MASK);
    auto action = Gtk::CallbackAction::create(
        [this, page, alive = std::weak_ptr<int>(alive_)](Gtk::Widget&, const Glib::VariantBase&) {
          // Before the workspace exists there is no navigation to act on.
          if (alive.expired() || !model_.state().showsWorkspace) return false;
          model_.select(page);
          return true;
        });
    controller->add_shortcut(Gtk::Shortcut::create(trigger, action));
  }
  window.add_controller(controller);
  // The handler holds the window by reference. The destructor disconnects activeConnection_, so
  // the handler cannot run on a destroyed root.
  activeConnection_ = window.property_is_active().signal_changed().connect(
      [this, &window] { model_.setApplicationActive(window.is_active()); });
}

// Flushes any pending redraw, then renders again regardless, so a call with nothing pending still
// redraws.
void RootView::renderNow() {
  redraw_.flush();
  render();
}

Gtk::Window* RootView::simulationSheet() const {
  // Only a visible sheet counts; a hidden sheet kept for reuse reports null.
  return simulationSheet_ && simulationSheet_->get_visible() ? simulationSheet_.get() : nullptr;
}

Gtk::Window* RootView::clearConfirmation() const { return clearConfirmation_.get(); }

// Runs once, when the state first shows the workspace. The box, sidebar and game pane are held
// through unique pointers, and the header, main row and page area are members.
void RootView::buildWorkspace() {
  workspace_ = std::make_unique<Gtk::Box>(Gtk::Orientation::VERTICAL, 0);
  workspace_->set_name(RootViewState::kWorkspaceId);
  workspace_->add_css_class("jix-page");
  workspace_->add_css_class("jix-workspace");

  header_.set_name(RootViewState::kHeaderId);
  header_.add_css_class("jix-workspace-header");
  // The emblem and product title are rendered once here; later renders do not touch them.
  emblem_.render({.icon = "bolt.shield.fill", .tint = JixColourKey::accent, .size = 40});
  emblem_.set_valign(Gtk::Align::CENTER);
  productTitle_.render({.compact = false, .stacked = false});
  productTitle_.set_valign(Gtk::Align::CENTER);
  headerSpacer_.set_hexpand(true);
  headerSpacer_.set_size_request(4, -1);
  header_.append(emblem_);
  header_.append(productTitle_);
  header_.append(headerSpacer_);
  workspace_->append(header_);

  // Sidebar presses go through model_.select, the same path as the Ctrl+digit shortcuts.
  sidebar_ = std::make_unique<WorkspaceSidebarView>([this](int page) { model_.select(page); });
  mainRow_.append(*sidebar_);
  pageArea_.set_name(RootViewState::kPageAreaId);
  pageArea_.set_hexpand(true);
  pageArea_.set_vexpand(true);
  pageArea_.set_overflow(Gtk::Overflow::HIDDEN);
  gamePane_ = std::make_unique<JixGamePane>(paneModel_, services_.webViews, services_.scheduler,
                                            slots::CompanionDockActions{
                                                .openPlans = [this] { model_.openPlans(); },
                                                .openSymbols = [this] { model_.openSymbols(); },
                                                .openSimulation = [this] { model_.openSimulation(); },
                                                .openRadar = [this] { model_.openHome(); },
                                            });
  // The game pane is pageArea_'s main child, and renderPage puts every other page on top of it as
  // an overlay.
  pageArea_.set_child(*gamePane_);
  mainRow_.append(pageArea_);
  mainRow_.set_vexpand(true);
  workspace_->append(mainRow_);
  stack_.add(*workspace_, kWorkspaceChild);
}

void RootView::render() {
  const RootViewState state = model_.state();
  preparing_.render(state.preparing);
  // The workspace is built on first need and never torn down, so later renders reuse it.
  if (state.showsWorkspace && !workspace_) buildWorkspace();
  stack_.set_visible_child(state.showsWorkspace ? kWorkspaceChild : kPreparingChild);
  if (workspace_) {
    sidebar_->render(state.sidebar);
    const bool gameInFront = state.page == RootViewModel::kGame;
    // The game page is never removed: it is only made see-through, untouchable and silent.
    gamePane_->set_opacity(gameInFront ? 1 : 0);
    gamePane_->set_can_target(gameInFront);
    gamePane_->set_can_focus(gameInFront);
    setHiddenFromAccessibility(*gamePane_, !gameInFront);
    // The pane still renders while hidden; gameInFront tells its model whether it is in front.
    gamePane_->render(paneModel_.state(gameInFront));
    renderPage(state);
  }
  // Sheets and dialogs are rendered even before the workspace exists.
  renderSheets(state);
}

void RootView::renderPage(const RootViewState& state) {
  const bool baccaratRadar =
      state.page == RootViewModel::kRadar && state.radar.destination == JixRadarDestination::baccarat;
  // The RSG radar is keyed by game, title and canSetSymbols, so a change in any of them rebuilds
  // its page. With no current game there is no RSG page.
  std::optional<std::tuple<std::string, std::string, bool>> rsgRadar;
  if (state.page == RootViewModel::kRadar && state.radar.destination == JixRadarDestination::rsg &&
      state.radar.currentGame) {
    rsgRadar.emplace(*state.radar.currentGame, state.radar.gameTitle, state.radar.canSetSymbols);
  }
  const bool cloudRadar = state.page == RootViewModel::kRadar && state.radar.destination == JixRadarDestination::cloud;
  // The page is rebuilt only when this key differs from the one shown; otherwise the existing page
  // only gets the updates below.
  const bool samePage = shownPage_ == state.page && shownBaccaratRadar_ == baccaratRadar &&
                        shownRsgRadar_ == rsgRadar && shownCloudRadar_ == cloudRadar;
  // Refreshed on every render, before any rebuild, so a new or existing cloud radar page reads
  // current browser facts through its read lambda.
  cloudRadarBrowser_ = {state.radar.currentGame, state.radar.gameTitle, state.radar.websiteOpen,
                        state.radar.hasGameWindow, state.radar.offersBackToGameRadar};
  if (!samePage) {
    // The old page leaves the overlay before its pointer destroys it, and the typed pointers into
    // it are cleared with it.
    if (page_) pageArea_.remove_overlay(*page_);
    page_.reset();
    settings_ = nullptr;
    strategyPage_ = nullptr;
    historyPage_ = nullptr;
    cloudRadarPage_ = nullptr;
    // Radar destinations are tried first. On the game page, and on an RSG radar with no current
    // game, no branch matches and no overlay is added.
    if (baccaratRadar) {
      page_ = std::make_unique<RadarWorkbench>(
          browser_, services_.scheduler, [this] { model_.openGame(); },
          [this](const std::string& action) { browser_.roomCommand(action); });
    } else if (rsgRadar) {
      const auto& [game, title, canSetSymbols] = *rsgRadar;
      page_ = std::make_unique<slots::RsgGameRadarView>(
          slots::RsgGameRadarInputs{.game = game,
                                    .title = title,
                                    .canSetSymbols = canSetSymbols,
                                    .openGame = [this] { model_.openGame(); },
                                    .openPlans = [this] { model_.openRsgPlans(); },
                                    .openHistory = [this] { model_.openRsgHistory(); },
                                    .openSethRadar = [this] { model_.openSethRadar(); }},
          browser_.rsgRounds(), services_.scheduler);
    } else if (cloudRadar) {
      auto radarPage = makeCloudRadarPage();
      cloudRadarPage_ = radarPage.get();
      page_ = std::move(radarPage);
    } else if (state.page == RootViewModel::kSettings) {
      auto settings = std::make_unique<WorkspaceSettingsView>(
          [this] { model_.requestClearWebsiteData(); }, [this] { model_.openSimulation(); }, browser_.radarProfile());
      settings_ = settings.get();
      page_ = std::move(settings);
    } else if (state.page == RootViewModel::kHistory) {
      auto historyPage = std::make_unique<slots::JixRoundHistoryView>(
          browser_, services_.scheduler,
          slots::JixRoundHistoryActions{
              .clearGame = [this] { model_.clearHistoryGame(); },
              .openBaccarat = [this] { model_.openHistory(strategy::JixStrategyGame::baccarat); }});
      historyPage_ = historyPage.get();
      page_ = std::move(historyPage);
    } else if (state.page == RootViewModel::kStrategy) {
      auto strategyPage = makeStrategyPage(state);
      strategyPage_ = strategyPage.get();
      page_ = std::move(strategyPage);
    }
    if (page_) {
      pageArea_.add_overlay(*page_);
      // Clipping keeps the overlay page inside pageArea_'s bounds.
      pageArea_.set_clip_overlay(*page_, true);
    }
    // The key is recorded even when no page was made, so an unchanged state does not retry the
    // build.
    shownPage_ = state.page;
    shownBaccaratRadar_ = baccaratRadar;
    shownRsgRadar_ = rsgRadar;
    shownCloudRadar_ = cloudRadar;
  }
  // These updates run on every render, whether or not the page was just built.
  if (cloudRadarPage_) cloudRadarPage_->inputsChanged();
  if (settings_) settings_->render(state.settings);
  if (historyPage_) historyPage_->update(state.historyGame, state.detectedGame);
  if (strategyPage_) strategyPage_->update(state.detectedGame, state.profileKey, state.strategyOpensSymbols);
}

std::unique_ptr<radar::CloudRadarView> RootView::makeCloudRadarPage() {
  // Each call samples the cloud radar, companion and room-switch stores together with
  // cloudRadarBrowser_ as they are at that moment.
  auto read = [this] {
    return radar::CloudRadarPageInputs{radar::CloudRadarStoreReading::of(browser_.cloudRadar()),
                                       radar::CloudRadarCompanionReading::of(browser_.companion()),
                                       radar::CloudRadarSwitchReading::of(browser_.roomSwitch()), cloudRadarBrowser_};
  };
  // The cloud radar opens the game website as well, where the game radars only bring the game page
  // forward.
  radar::CloudRadarPageController::Actions actions{
      .openGame = [this] { model_.openGameWebsite(); },
      .switchRoom = [this](const radar::JixRoomSwitchApproval& approval) { model_.switchRoom(approval); },
      .backToGameRadar = [this] { model_.backToGameRadar(); },
  };
  std::vector<platform::Signal<>*> changes{&browser_.cloudRadar().changed, &browser_.companion().changed};
  // The room switch's signal is added only when changes returns one for it.
  if (auto* roomSwitch = radar::CloudRadarSwitchReading::changes(browser_.roomSwitch())) changes.push_back(roomSwitch);
  return std::make_unique<radar::CloudRadarView>(
      radar::CloudRadarView::Services{radarCommands_, std::move(read), services_.scheduler, std::move(changes)},
      std::move(actions));
}

std::unique_ptr<strategy::StrategyPlanView> RootView::makeStrategyPage(const RootViewState& state) {
  auto& store = browser_.strategies();
  strategy::StrategyPageActions actions{
      [this] { model_.openGameWebsite(); },
      [this](strategy::JixStrategyGame game) { model_.openRadar(game); },
      [this](strategy::JixStrategyGame game) { model_.openTailRadar(game); },
      [this](strategy::JixStrategyGame game) { model_.openHistory(game); },
      [this] { model_.openSimulation(); },
  };
  // Each call samples the session afresh. A game goes into symbolProfiles only when the
  // slot-symbol store has a profile under the game's raw value.
  auto feeds = [this] {
    strategy::StrategyPageFeeds feeds;
    feeds.detectedGame = browser_.detectedGame();
    feeds.baccaratConnected = browser_.baccarat().connected();
    feeds.activeTableID = browser_.baccarat().activeTableID();
    auto& companion = browser_.companion();
    feeds.companionConnected = companion.connected();
    feeds.companionGame = companion.game();
    // companionRoom stays unset when the companion has no current entry.
    if (companion.current()) feeds.companionRoom = companion.current()->room;
    for (const auto game : strategy::kAllStrategyGames) {
      const std::string raw(strategy::rawValue(game));
      if (browser_.slotSymbols().profile(raw)) feeds.symbolProfiles.insert(raw);
    }
    return feeds;
  };
  return std::make_unique<strategy::StrategyPlanView>(
      strategy::StrategyPlanView::Services{store, store.historyDefaults(), services_.scheduler, strategyWindow_,
                                           strategy::StrategyPlanRules::configuredSources(services_.resources),
                                           std::move(feeds), std::move(actions), &paneModel_.slotSymbols(),
                                           &browser_.baccarat(), &browser_.clock()},
      state.detectedGame, state.profileKey, state.strategyOpensSymbols);
}

void RootView::renderSheets(const RootViewState& state) {
  Gtk::Window* parent = window();
  if (state.showsSimulation) {
    // The simulation sheet is made once and afterwards only shown or hidden. Its web view is null
    // when there is no simulation yet or no webViews function.
    if (!simulationSheet_) {
      WebKitWebView* webView = simulation_ && services_.webViews ? services_.webViews(simulation_->webView()) : nullptr;
      simulationSheet_ = std::make_unique<SimulationSheetView>(webView, [this] { model_.closeSimulation(); });
    }
    // present is called only while the sheet is hidden, so repeated renders do not present it
    // again.
    if (!simulationSheet_->get_visible()) {
      if (parent) simulationSheet_->set_transient_for(*parent);
      simulationSheet_->present();
    }
  } else if (simulationSheet_ && simulationSheet_->get_visible()) {
    simulationSheet_->hide();
  }

  // Unlike the simulation sheet, the confirmation is destroyed once no longer wanted and made anew
  // the next time.
  if (state.showsClearConfirmation && !clearConfirmation_) {
    clearConfirmation_ = std::make_unique<ClearWebsiteDataView>([this] { model_.confirmClearWebsiteData(); },
                                                                [this] { model_.cancelClearWebsiteData(); });
    if (parent) clearConfirmation_->set_transient_for(*parent);
    clearConfirmation_->present();
  } else if (!state.showsClearConfirmation && clearConfirmation_) {
    // Dropped on a redraw, never inside the button's own handler.
    clearConfirmation_->hide();
    clearConfirmation_.reset();
  }
  presentDialog();
}

void RootView::presentDialog() {
  std::shared_ptr<WebDialog> current = browser_.dialog();
  // Comparing the shared pointers presents each distinct dialog object once; the same dialog
  // across renders is left alone.
  if (current == presentedDialog_) return;
  // Any older view is hidden and destroyed before the new one is made, so at most one dialog view
  // exists.
  if (dialogView_) {
    dialogView_->hide();
    dialogView_.reset();
  }
  presentedDialog_ = current;
  // A null dialog leaves nothing presented.
  if (!current) return;
  // The callback captures its own dialog, so the answer goes to that dialog even after the session
  // has published another.
  dialogView_ =
      std::make_unique<WebDialogView>(current, [this, dialog = current](bool accepted, const std::string& text) {
        // The session forgets the dialog first, so nothing presents it again while the page resumes.
        // A newer dialog that replaced this one before the sheet was redrawn stays published: its
        // page still waits for the user's own answer.
        if (browser_.dialog() == dialog) browser_.setDialog(nullptr);
        dialog->respond(accepted, text);
      });
  if (Gtk::Window* parent = window()) dialogView_->set_transient_for(*parent);
  dialogView_->present();
}

}  // namespace jix
