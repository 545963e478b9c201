/*
 * Builds and drives the companion dock widget: a header with a toggle, quick actions and two
 * switch status rows, then a tab strip over one page area. Every store change queues one idle
 * redraw, and a one-second clock runs while the dock is mapped. render takes the layout inputs
 * from the owner. Each redraw asks the controller for facts, lets CompanionDockModel turn them
 * into header and body descriptions, and applies them. showPage rebuilds the page widget only when
 * the kind of content changes, keeping plain pointers to whichever typed page it created.
 */
#include "workspace/companion_dock_view.hpp"

#include <glibmm/main.h>

#include "app/browser_session.hpp"
#include "baccarat/pages/baccarat_dock_content_model.hpp"
#include "baccarat/pages/baccarat_dock_content_view.hpp"
#include "companion/companion_cloud_rooms_card_view.hpp"
#include "companion/companion_cloud_rooms_model.hpp"
#include "companion/companion_live_page_model.hpp"
#include "companion/companion_live_page_view.hpp"
#include "companion/companion_plans_page_model.hpp"
#include "companion/companion_plans_page_view.hpp"
#include "companion/jix_live_game_visuals_model.hpp"
#include "companion/jix_settled_trace_model.hpp"
#include "companion/jix_visual_round_history_model.hpp"
#include "companion/jix_visual_round_history_view.hpp"
#include "companion/rsg_room_unavailable_notice_view.hpp"
#include "gtk/widget_support.hpp"
#include "kit/jix_game_brand.hpp"
#include "slots/store/game_companion_store.hpp"
#include "strategy/store/jix_strategy_store.hpp"

namespace jix::slots {

namespace {

// The records tab of the slot form.
constexpr int kRecordsTab = 2;

// Styles a label as a wrapping, left-aligned secondary text line and returns it for chaining.
Gtk::Label& secondaryLine(Gtk::Label& label, std::string_view text) {
  label.set_text(gtk::toUstring(text));
  label.add_css_class("jix-secondary");
  label.set_xalign(0);
  label.set_valign(Gtk::Align::START);
  label.set_wrap(true);
  return label;
}

// Shows the row only when there is a state, and a busy state shows the spinner in place of the
// icon. The spinner is stopped whenever it is hidden, so it does not keep animating unseen.
void renderSwitchRow(Gtk::Box& row, Gtk::Spinner& spinner, Gtk::Image& icon, Gtk::Label& text,
                     const std::optional<CompanionSwitchRow>& state) {
  row.set_visible(state.has_value());
  if (!state) {
    spinner.stop();
    return;
  }
  spinner.set_visible(state->spinner);
  if (state->spinner) {
    spinner.start();
  } else {
    spinner.stop();
  }
  icon.set_visible(!state->spinner);
  if (!state->spinner) gtk::setSymbol(icon, state->icon);
  text.set_text(gtk::toUstring(state->text));
}

// Lays out a switch row once: spinner, icon and wrapping text, hidden until renderSwitchRow
// receives a state.
void buildSwitchRow(Gtk::Box& row, const char* id, Gtk::Spinner& spinner, Gtk::Image& icon, Gtk::Label& text) {
  row.set_name(id);
  row.add_css_class("jix-dock-switch-row");
  icon.add_css_class("jix-tint-gold");
  text.add_css_class("jix-dock-switch-text");
  text.set_xalign(0);
  text.set_hexpand(true);
  text.set_wrap(true);
  row.append(spinner);
  row.append(icon);
  row.append(text);
  row.set_visible(false);
}

}  // namespace

CompanionDock::CompanionDock(BrowserSession& session, platform::Scheduler& scheduler, CompanionDockActions actions)
    : Gtk::Box(Gtk::Orientation::VERTICAL, 0),
      session_(session),
      scheduler_(scheduler),
      actions_(std::move(actions)),
      controller_(session),
      pulse_(scheduler),
      quickStop_(session.strategies()) {
  set_name(CompanionDockHeader::kDockId);
  add_css_class("jix-companion-dock");
  // The controller's no-op hooks are replaced with calls into the session, so reader refresh and
  // T9 recovery act only through this dock.
  controller_.canRefreshReader = [this] { return session_.canRefreshGameReader(); };
  controller_.refreshReader = [this] { session_.refreshGameReader(); };
  controller_.qaT9RecoveryTick = [this](bool active) { return session_.recoverT9QA(active); };

  // Header: the toggle holds the pulse, the logo, the text column and the chevron.
  headerRow_.add_css_class("jix-dock-header");
  toggle_.set_name(CompanionDockHeader::kToggleId);
  toggle_.add_css_class("flat");
  toggle_.add_css_class("jix-dock-toggle");
  toggle_.set_hexpand(true);
  // A click leaves the header as it was; only the keyboard moves the focus onto it.
  toggle_.set_focus_on_click(false);
  // The toggle only asks the owner through setExpanded; expanded_ itself changes only when render
  // is next called with the new value.
  toggle_.signal_clicked().connect([this] { actions_.setExpanded(!expanded_); });
  pulse_.set_valign(Gtk::Align::CENTER);
  toggleContent_.append(pulse_);
  logo_.setHeight(26);
  logo_.set_size_request(36, 26);
  logo_.set_valign(Gtk::Align::CENTER);
  toggleContent_.append(logo_);
  // The game's name and the status first shrink in a narrow dock, and only then are they cut.
  title_.label().add_css_class("jix-dock-title");
  titleRow_.append(title_);
  titleRoom_.set_name(CompanionDockHeader::kRoomNumberId);
  titleRoom_.add_css_class("jix-dock-room");
  titleRow_.append(titleRoom_);
  alertBadge_.set_name(CompanionDockHeader::kAlertBadgeId);
  alertBadge_.add_css_class("jix-dock-alert");
  gtk::setSymbol(alertIcon_, "bell.badge.fill");
  alertText_.set_text(CompanionDockHeader::kAlertBadgeTitle);
  alertBadge_.append(alertIcon_);
  alertBadge_.append(alertText_);
  titleRow_.append(alertBadge_);
  textColumn_.append(titleRow_);
  // The room number has two labels, one beside the title and one on its own line. renderHeader
  // shows at most one of them, as roomInTitleRow picks.
  sideRoom_.set_name(CompanionDockHeader::kRoomNumberId);
  sideRoom_.add_css_class("jix-dock-room");
  sideRoom_.add_css_class("small");
  sideRoom_.set_xalign(0);
  textColumn_.append(sideRoom_);
  status_.label().set_name(CompanionDockHeader::kStatusId);
  status_.label().add_css_class("jix-dock-status");
  textColumn_.append(status_);
  textColumn_.set_hexpand(true);
  textColumn_.set_valign(Gtk::Align::CENTER);
  toggleContent_.append(textColumn_);
  headerSpacer_.set_size_request(2, -1);
  toggleContent_.append(headerSpacer_);
  chevron_.add_css_class("jix-dock-chevron");
  chevron_.set_size_request(26, 26);
  chevron_.set_valign(Gtk::Align::CENTER);
  toggleContent_.append(chevron_);
  toggle_.set_child(toggleContent_);
  headerRow_.append(toggle_);

  quickStop_.set_valign(Gtk::Align::CENTER);
  quickStop_.set_margin_end(6);
  headerRow_.append(quickStop_);
  guideStop_.set_label(CompanionDockHeader::kGuideStopTitle);
  guideStop_.set_name(CompanionDockHeader::kGuideStopId);
  guideStop_.set_valign(Gtk::Align::CENTER);
  guideStop_.set_margin_end(8);
  // Stops the baccarat budget directly on the store, not through the dock's actions.
  guideStop_.signal_clicked().connect([this] { session_.baccarat().stopBudget(); });
  headerRow_.append(guideStop_);
  quickStrategy_.set_name(CompanionDockHeader::kQuickStrategyId);
  gtk::setAccessibleLabel(quickStrategy_, CompanionDockHeader::kQuickStrategyLabel);
  for (const auto& css : JixIconButtonStyle{.tint = JixColourKey::violet}.cssClasses()) {
    quickStrategy_.add_css_class(css);
  }
  quickStrategy_.set_size_request(44, 44);
  quickStrategy_.set_valign(Gtk::Align::CENTER);
  quickStrategy_.set_margin_end(8);
  gtk::setSymbol(quickStrategyIcon_, "bolt.shield.fill");
  quickStrategyTitle_.set_text(CompanionDockHeader::kQuickStrategyTitle);
  quickStrategyTitle_.add_css_class("jix-dock-quick-title");
  quickStrategyContent_.append(quickStrategyIcon_);
  quickStrategyContent_.append(quickStrategyTitle_);
  quickStrategy_.set_child(quickStrategyContent_);
  quickStrategy_.signal_clicked().connect([this] { actions_.openPlans(); });
  headerRow_.append(quickStrategy_);
  append(headerRow_);

  buildSwitchRow(roomSwitchRow_, CompanionDockHeader::kRoomSwitchId, roomSwitchSpinner_, roomSwitchIcon_,
                 roomSwitchText_);
  append(roomSwitchRow_);
  buildSwitchRow(t9SwitchRow_, CompanionDockHeader::kT9SwitchId, t9SwitchSpinner_, t9SwitchIcon_, t9SwitchText_);
  append(t9SwitchRow_);

  tabs_.set_name(CompanionDockBody::kTabsId);
  tabs_.add_css_class("jix-dock-tabs");
  tabs_.set_homogeneous(true);
  append(tabs_);
  pageArea_.add_css_class("jix-dock-page-area");
  append(pageArea_);

  // Store changes redraw the dock once per main-loop turn.
  const auto redrawSoon = [this] { queueRedraw(); };
  // Each connection is kept in storeConnections_. Several changes in one main-loop turn collapse
  // into a single redraw through queueRedraw.
  storeConnections_.push_back(session_.companion().changed.connect(redrawSoon));
  storeConnections_.push_back(session_.rooms().changed.connect(redrawSoon));
  storeConnections_.push_back(session_.rsgRounds().changed.connect(redrawSoon));
  storeConnections_.push_back(session_.baccarat().changed.connect(redrawSoon));
  storeConnections_.push_back(session_.strategies().changed.connect(redrawSoon));
  storeConnections_.push_back(session_.slotSymbols().changed.connect(redrawSoon));
  storeConnections_.push_back(session_.cloudRadar().changed.connect(redrawSoon));
  storeConnections_.push_back(session_.roomSwitch().changed.connect(redrawSoon));

  // On map, the cloud hand-over and the T9 recovery are brought up to date at once instead of
  // waiting for a change, then the clock starts.
  signal_map().connect([this] {
    controller_.updateDockCloud(isActive_, expanded_);
    controller_.qaT9RecoveryTick(controller_.t9RecoveryActive(isActive_));
    startClock();
  });
  // On unmap the clock stops first, so no tick runs after the controller has marked the dock as
  // gone.
  signal_unmap().connect([this] {
    stopClock();
    controller_.disappeared();
  });
}

// The clock and the idle callback both capture this, so they are disconnected before the members
// go. The page is detached from pageArea_ before page_ destroys it.
CompanionDock::~CompanionDock() {
  stopClock();
  pendingRedraw_.disconnect();
  if (page_) pageArea_.remove(*page_);
}

void CompanionDock::startClock() {
  // A second map while the clock runs would otherwise add a second timer and tick twice a second.
  if (clock_.connected()) return;
  clock_ = Glib::signal_timeout().connect_seconds(
      [this] {
        tick();
        return true;
      },
      1);
}

void CompanionDock::stopClock() { clock_.disconnect(); }

// Each tick redraws, so time-based text moves every second even when no store signalled.
void CompanionDock::tick() {
  controller_.tick(session_.clock().nowMs(), isActive_);
  redraw();
}

void CompanionDock::queueRedraw() {
  // Only one idle source is pending at a time. Returning false from it removes it, so the next
  // change can queue again.
  if (pendingRedraw_.connected()) return;
  pendingRedraw_ = Glib::signal_idle().connect([this] {
    redraw();
    return false;
  });
}

// Stores the owner's inputs and redraws at once instead of queueing.
void CompanionDock::render(bool isActive, bool side, bool expanded, double availableHeight) {
  isActive_ = isActive;
  side_ = side;
  expanded_ = expanded;
  availableHeight_ = availableHeight;
  redraw();
}

void CompanionDock::redraw() {
  const auto& game = session_.detectedGame();
  // lastGame_ mirrors the controller's copy, so the dock knows whether this redraw crossed a game
  // change.
  const bool gameChanged = game != lastGame_;
  if (gameChanged) {
    lastGame_ = game;
    controller_.detectedGameChanged();
  }
  // A guide that starts watching asks for its card: the first page, and the dock opened.
  const bool guideFocus = controller_.guideFocusRequested();
  // The cloud hand-over reruns only when one of its inputs moved: a guide focus, a new game, or a
  // change of active or expanded. The T9 recovery reruns only on game or activity changes.
  if (guideFocus || gameChanged || isActive_ != lastIsActive_ || expanded_ != lastExpanded_) {
    controller_.updateDockCloud(isActive_, expanded_);
    if (gameChanged || isActive_ != lastIsActive_) {
      controller_.qaT9RecoveryTick(controller_.t9RecoveryActive(isActive_));
    }
    lastIsActive_ = isActive_;
    lastExpanded_ = expanded_;
  }
  const auto facts = controller_.facts(isActive_, side_, expanded_);
  renderHeader(CompanionDockModel::header(facts));
  renderBody(facts, CompanionDockModel::body(facts, availableHeight_));
  // The dock asks to open only for a guide request while collapsed; an open dock is left as it is.
  if (guideFocus && !expanded_) actions_.setExpanded(true);
}

void CompanionDock::renderHeader(const CompanionDockHeader& header) {
  pulse_.render({.active = header.pulseActive,
                 .event = header.pulseEvent,
                 .tint = JixColourKey::accent,
                 .label = CompanionDockHeader::kPulseLabel,
                 .inactiveLabel = CompanionDockHeader::kPulseInactiveLabel});
  logo_.set_visible(header.logoGame.has_value());
  if (header.logoGame) logo_.render({.game = *header.logoGame});
  title_.setText(header.title);
  const auto room = gtk::toUstring(header.roomNumber.value_or(""));
  titleRoom_.set_text(room);
  titleRoom_.set_visible(header.roomNumber && header.roomInTitleRow);
  sideRoom_.set_text(room);
  sideRoom_.set_visible(header.roomNumber && !header.roomInTitleRow);
  alertBadge_.set_visible(header.showsAlertBadge);
  status_.setText(header.status);
  Gtk::Label& status = status_.label();
  // Every tint class is removed first, so only the current colour's class remains after the
  // switch.
  for (const char* css : {"jix-tint-gold", "jix-tint-orange", "jix-tint-secondary"}) status.remove_css_class(css);
  switch (header.statusColour) {
    case CompanionStatusColour::gold: status.add_css_class("jix-tint-gold"); break;
    case CompanionStatusColour::orange: status.add_css_class("jix-tint-orange"); break;
    case CompanionStatusColour::secondary: status.add_css_class("jix-tint-secondary"); break;
  }
  gtk::setSymbol(chevron_, header.chevron);
  gtk::setAccessibleLabel(toggle_, header.toggleLabel);
  gtk::setAccessibleValue(toggle_, header.toggleValue);
  quickStop_.set_visible(header.showsQuickStop);
  guideStop_.set_visible(header.showsGuideStop);
  quickStrategy_.set_visible(header.showsQuickStrategy);
  renderSwitchRow(roomSwitchRow_, roomSwitchSpinner_, roomSwitchIcon_, roomSwitchText_, header.roomSwitchRow);
  renderSwitchRow(t9SwitchRow_, t9SwitchSpinner_, t9SwitchIcon_, t9SwitchText_, header.t9SwitchRow);
}

void CompanionDock::renderBody(const CompanionDockFacts& facts, const CompanionDockBody& body) {
  // With no tabs, both the tab strip and the page area hide, and the page is left as it was.
  tabs_.set_visible(!body.tabs.empty());
  pageArea_.set_visible(!body.tabs.empty());
  if (body.tabs.empty()) return;
  // Tab buttons are reused: extras are removed from the end and missing ones appended, so a change
  // in tab count leaves the other buttons in place.
  while (tabButtons_.size() > body.tabs.size()) {
    tabs_.remove(tabButtons_.back()->button);
    tabButtons_.pop_back();
  }
  while (tabButtons_.size() < body.tabs.size()) {
    auto tab = std::make_unique<TabButton>();
    // The index is captured by value, so each button selects its own position however many buttons
    // follow it.
    const int index = static_cast<int>(tabButtons_.size());
    tab->button.add_css_class("jix-dock-tab");
    tab->title.set_single_line_mode(true);
    tab->content.set_halign(Gtk::Align::CENTER);
    tab->content.append(tab->image);
    tab->content.append(tab->title);
    tab->button.set_child(tab->content);
    tab->button.signal_clicked().connect([this, index] { selectPage(index); });
    tabs_.append(tab->button);
    tabButtons_.push_back(std::move(tab));
  }
  for (std::size_t index = 0; index < body.tabs.size(); ++index) {
    const auto& tab = body.tabs[index];
    auto& button = *tabButtons_[index];
    button.button.set_name(tab.id);
    gtk::setSymbol(button.image, tab.icon);
    button.title.set_text(gtk::toUstring(tab.title));
    gtk::setAccessibleLabel(button.button, tab.title);
    gtk::setAccessibleValue(button.button, tab.selected ? CompanionDockBody::kSelectedValue : "");
    if (tab.selected) {
      button.button.add_css_class("selected");
    } else {
      button.button.remove_css_class("selected");
    }
  }
  // The model's content height becomes the page area's requested height, truncated to whole
  // pixels; for example, 312.8 gives 312.
  pageArea_.set_size_request(-1, static_cast<int>(body.contentHeight));
  showPage(body.content, facts.page, facts.side);
  if (livePage_) {
    // The live page gets a symbol game only when the symbol store had a profile for the detected
    // game, which is when symbolTitle is set.
    const auto symbolGame = facts.symbolTitle ? facts.detectedGame : std::nullopt;
    livePage_->render(
        CompanionLivePageModel::state(facts),
        JixLiveGameVisualsModel::state(facts.snapshot, CompanionDockModel::dashboardCandidate(facts), facts.side),
        JixSettledTraceModel::state(facts.snapshot), symbolGame, facts.side);
  }
  if (historyPage_) {
    historyPage_->render(JixVisualRoundHistoryModel::state(facts.snapshot, facts.side, historyPage_->selected(),
                                                           facts.currentIncompleteCount),
                         JixSettledTraceModel::state(facts.snapshot));
  }
  if (cloudRoomsCard_) {
    cloudRoomsCard_->render(CompanionCloudRoomsModel::state(
        CompanionCloudRoomsFacts::of(session_.cloudRadar()), facts.snapshot.game,
        CompanionDockModel::showsRoomSwitch(facts) ? std::optional(facts.roomSwitchHeadline) : std::nullopt));
  }
  if (plansPage_) {
    const auto& companion = session_.companion();
    // Plans count as matching when the strategy fits the detected game, or when it is on and no
    // game is detected.
    plansPage_->render(CompanionPlansPageModel::state(
                           companion.game(), facts.detectedGame,
                           facts.strategyMatches || (facts.strategyEnabled && !facts.detectedGame), companion.plan()),
                       facts.snapshot.room);
  }
}

void CompanionDock::selectPage(int page) {
  // Selecting the current tab returns early; otherwise the cloud hand-over follows the new page
  // before the redraw.
  if (!controller_.selectPage(page)) return;
  controller_.updateDockCloud(isActive_, expanded_);
  redraw();
}

void CompanionDock::showPage(CompanionDockContent content, int page, bool side) {
  // For the same baccarat content, the existing page keeps its state and only gets the new width
  // mode and page index.
  if (content == CompanionDockContent::baccarat && baccaratPage_ && shownContent_ == content) {
    // The dock moves beside the game and back as the window crosses its width edge.
    baccaratModel_->setNarrowDock(side);
    baccaratPage_->setPage(page);
    return;
  }
  // Any other content that is already shown is kept; its data arrives through renderBody.
  if (shownContent_ == content) return;
  // Switching kind drops the old page and clears every typed pointer into it, so renderBody cannot
  // render into a destroyed page.
  if (page_) pageArea_.remove(*page_);
  page_.reset();
  baccaratModel_.reset();
  baccaratPage_ = nullptr;
  livePage_ = nullptr;
  historyPage_ = nullptr;
  plansPage_ = nullptr;
  cloudRoomsCard_ = nullptr;
  shownContent_ = content;

  // Wraps a page in a vertical-only scroller; the child goes to GTK's management, which ties its
  // lifetime to the scroller.
  auto scroll = [](std::unique_ptr<Gtk::Widget> child, const char* id = nullptr) {
    auto window = std::make_unique<Gtk::ScrolledWindow>();
    window->set_policy(Gtk::PolicyType::NEVER, Gtk::PolicyType::AUTOMATIC);
    window->set_vexpand(true);
    if (id) window->set_name(id);
    window->set_child(*Gtk::manage(child.release()));
    return window;
  };
  auto line = [](std::string_view text) {
    auto label = std::make_unique<Gtk::Label>();
    secondaryLine(*label, text);
    return label;
  };

  using enum CompanionDockContent;
  switch (content) {
    case baccarat: {
      // The model lives in baccaratModel_ beside the page that refers to it, and both are reset
      // together when the content kind changes.
      baccaratModel_ = std::make_unique<baccarat::BaccaratDockContentModel>(
          session_.baccarat(), session_.defaults(), session_.clock(),
          baccarat::BaccaratDockContentModel::Inputs{
              .layout = {.showsRadarHeading = true, .compactTables = false, .narrowDock = side},
              .didStartStageSwitch = [] {},
              .pageRequested = [this](int requested) { selectPage(requested); }});
      auto baccaratPage = std::make_unique<baccarat::BaccaratDockContent>(*baccaratModel_, scheduler_, page);
      baccaratPage_ = baccaratPage.get();
      page_ = std::move(baccaratPage);
      break;
    }
    case live: {
      auto livePage = std::make_unique<CompanionLivePage>(
          session_.slotSymbols(), session_.strategies(), scheduler_,
          CompanionLivePageActions{.refreshReader = [this] { controller_.refreshReader(); },
                                   .openRecords = [this] { selectPage(kRecordsTab); },
                                   .openSymbols = [this] { actions_.openSymbols(); },
                                   .openRadar =
                                       [this] {
                                         // The radar is aligned to the detected game before it
                                         // opens, so it starts on the game the dock shows.
                                         controller_.alignRadarForOpen();
                                         actions_.openRadar();
                                       }});
      livePage_ = livePage.get();
      page_ = scroll(std::move(livePage));
      break;
    }
    case cloudRooms: {
      auto card = std::make_unique<CompanionCloudRoomsCard>([this] {
        controller_.alignRadarForOpen();
        actions_.openRadar();
      });
      cloudRoomsCard_ = card.get();
      page_ = scroll(std::move(card), CompanionDockBody::kCloudScrollId);
      break;
    }
    case rsgNotice:
      page_ = scroll(std::make_unique<RsgRoomUnavailableNotice>(true, [this] { actions_.openRadar(); }));
      break;
    // Rooms waiting and rooms unsupported are each a single secondary line, with no scroller.
    case roomsWaiting: page_ = line(CompanionDockBody::kRoomsWaitingText); break;
    case roomsUnsupported: page_ = line(CompanionDockBody::kRoomsUnsupportedText); break;
    case history: {
      auto history = std::make_unique<JixVisualRoundHistory>();
      // A new selection in the history redraws the dock, so the history page renders with its new
      // selection.
      history->setSelectionChanged([this] { redraw(); });
      historyPage_ = history.get();
      page_ = scroll(std::move(history));
      break;
    }
    case plans: {
      auto plansPage = std::make_unique<CompanionPlansPage>(
          session_.strategies(), scheduler_,
          CompanionPlansPageActions{.selectPlan =
                                        [this](int index) {
                                          // An index outside kCompanionPlans is ignored instead of
                                          // reading past the array.
                                          if (index >= 0 && index < static_cast<int>(kCompanionPlans.size())) {
                                            session_.companion().selectPlan(
                                                kCompanionPlans[static_cast<std::size_t>(index)]);
                                          }
                                        },
                                    .openSimulation = [this] { actions_.openSimulation(); },
                                    .openPlans = [this] { actions_.openPlans(); }});
      plansPage_ = plansPage.get();
      page_ = scroll(std::move(plansPage));
      break;
    }
  }
  // Every branch above sets page_, so this shared tail can append it to the page area.
  page_->set_hexpand(true);
  pageArea_.append(*page_);
}

}  // namespace jix::slots
