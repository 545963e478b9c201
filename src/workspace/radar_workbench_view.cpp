/*
 * Builds the radar page as a fixed strip and heading over a content area whose children are
 * rebuilt whenever the chosen content changes. Each change signal of the session, its room store
 * or its baccarat store only requests a redraw from redraw_. render then reads fresh inputs
 * through RadarWorkbenchModel and updates the fixed widgets. It rebuilds the content area through
 * showContent only when the content kind differs from the one built, then pushes the state into
 * whichever content parts exist. clearContent resets all content-specific pointers together, so
 * each is non-null only while its content is shown.
 */
#include "workspace/radar_workbench_view.hpp"

#include "app/browser_session.hpp"
#include "companion/room_scout_view.hpp"
#include "companion/rsg_thirty_day_summary_view.hpp"
#include "gtk/widget_support.hpp"

namespace jix {
namespace {

// Appends a left-aligned, wrapping label with the given CSS classes to box. The box holds the
// managed label, so the returned reference is usable only while the box keeps it.
Gtk::Label& addLabel(Gtk::Box& box, const std::string& text, std::initializer_list<const char*> classes) {
  auto* label = Gtk::make_managed<Gtk::Label>(gtk::toUstring(text));
  label->set_xalign(0);
  label->set_wrap(true);
  for (const char* name : classes) label->add_css_class(name);
  box.append(*label);
  return *label;
}

}  // namespace

// model_ is a member made once, so it outlives every rebuild of the baccarat content. Its
// stage-switch callback opens the game, as the strip's button does.
RadarWorkbench::RadarWorkbench(BrowserSession& browser, platform::Scheduler& scheduler, std::function<void()> openGame,
                               std::function<void(std::string)> roomCommand)
    : Gtk::Box(Gtk::Orientation::VERTICAL, 18),
      browser_(browser),
      scheduler_(scheduler),
      openGame_(std::move(openGame)),
      roomCommand_(std::move(roomCommand)),
      model_(browser.baccarat(), browser.defaults(), browser.clock(),
             {.layout = {.showsRadarHeading = false, .compactTables = false, .narrowDock = false},
              .didStartStageSwitch = [this] { openGame_(); },
              .pageRequested = {}}),
      redraw_(scheduler, [this] { render(); }) {
  set_name(RadarWorkbenchState::kId);
  add_css_class("jix-page");
  add_css_class("jix-radar-workbench");
  set_hexpand(true);
  set_vexpand(true);
  set_valign(Gtk::Align::FILL);

  strip_.set_name(RadarWorkbenchState::kStripId);
  dot_.set_name(RadarWorkbenchState::kDotId);
  dot_.add_css_class("jix-workbench-dot");
  // The dot is an empty box made visible by its 7×7 size request and CSS class. render toggles its
  // "live" class.
  dot_.set_size_request(7, 7);
  dot_.set_valign(Gtk::Align::CENTER);
  strip_.append(dot_);
  site_.set_name(RadarWorkbenchState::kSiteId);
  site_.add_css_class("subheadline");
  site_.set_ellipsize(Pango::EllipsizeMode::END);
  site_.set_xalign(0);
  site_.set_hexpand(true);
  strip_.append(site_);
  openGameButton_.set_name(RadarWorkbenchState::kOpenGameId);
  openGameButton_.add_css_class("large");
  openGameButton_.set_valign(Gtk::Align::CENTER);
  openGameButton_.signal_clicked().connect([this] { openGame_(); });
  strip_.append(openGameButton_);
  append(strip_);

  heading_.add_css_class("jix-workbench-heading");
  auto* texts = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::VERTICAL, 8);
  texts->set_hexpand(true);
  eyebrow_.set_name(RadarWorkbenchState::kEyebrowId);
  eyebrow_.add_css_class("jix-workbench-eyebrow");
  eyebrow_.set_xalign(0);
  texts->append(eyebrow_);
  title_.set_name(RadarWorkbenchState::kTitleId);
  title_.add_css_class("jix-workbench-title");
  title_.set_xalign(0);
  title_.set_wrap(true);
  texts->append(title_);
  subtitle_.set_name(RadarWorkbenchState::kSubtitleId);
  subtitle_.add_css_class("subheadline");
  subtitle_.add_css_class("jix-secondary");
  subtitle_.set_xalign(0);
  subtitle_.set_wrap(true);
  texts->append(subtitle_);
  heading_.append(*texts);
  symbol_.set_name(RadarWorkbenchState::kSymbolId);
  symbol_.add_css_class("jix-workbench-symbol");
  symbol_.set_valign(Gtk::Align::CENTER);
  symbol_.set_margin_start(8);
  gtk::hideFromAccessibility(symbol_);
  heading_.append(symbol_);
  append(heading_);

  contentArea_.set_vexpand(true);
  append(contentArea_);

  // The connections are kept for the widget's life. Each signal only requests a redraw rather than
  // rendering inside the emitter.
  connections_.push_back(browser_.changed.connect([this] { redraw_.request(); }));
  connections_.push_back(browser_.rooms().changed.connect([this] { redraw_.request(); }));
  connections_.push_back(browser_.baccarat().changed.connect([this] { redraw_.request(); }));
  // The first render builds the content area, because built_ is still false.
  render();
}

// clearContent takes the owned panel and pages out of contentArea_ before the members destroy
// them.
RadarWorkbench::~RadarWorkbench() { clearContent(); }

// Requesting first gives the flush a pending redraw to run, even when no change had asked for one.
void RadarWorkbench::renderNow() {
  redraw_.request();
  redraw_.flush();
}

void RadarWorkbench::select(int page) {
  // Pressing the tab already shown changes nothing.
  if (page == page_) return;
  page_ = page;
  // An existing panel is moved to the new page instead of being rebuilt. render then restyles the
  // tabs to follow page_.
  if (panel_) panel_->setPage(page);
  render();
}

void RadarWorkbench::render() {
  // Inputs are read afresh on each render; only the built content carries over from the previous
  // one.
  const RadarWorkbenchInputs inputs = RadarWorkbenchModel::read(browser_);
  const RadarWorkbenchState state = RadarWorkbenchModel::state(inputs, page_);
  // The dot's "live" class follows whether any game was detected, even one that is not live
  // baccarat.
  if (state.gameDetected) {
    dot_.add_css_class("live");
  } else {
    dot_.remove_css_class("live");
  }
  site_.set_text(gtk::toUstring(state.site));
  openGameButton_.set_label(gtk::toUstring(state.openGameTitle));
  eyebrow_.set_text(gtk::toUstring(state.eyebrow));
  title_.set_text(gtk::toUstring(state.title));
  subtitle_.set_text(gtk::toUstring(state.subtitle));
  gtk::setSymbol(symbol_, state.symbol);

  // A first render, or a change of content kind, rebuilds the content area; otherwise the existing
  // widgets only get new values. For example, going from waiting to roomScout builds the counters
  // and the room scout view, and a later change in the scan counts only re-renders the counters.
  if (!built_ || state.content != shownContent_) showContent(state.content);
  // Slots of contents without counters are null and skipped. The state always carries three
  // counters, so the indexes line up.
  for (std::size_t index = 0; index < counters_.size(); ++index) {
    if (counters_[index]) counters_[index]->render(state.counters[index]);
  }
  for (std::size_t index = 0; index < tabs_.size(); ++index) {
    if (!tabs_[index]) continue;
    const RadarWorkbenchTab& tab = state.tabs[index];
    tabs_[index]->setStyle({.tint = tab.selected ? JixColourKey::accent : JixColourKey::grey,
                            .prominent = tab.selected,
                            .compact = true,
                            .disabledOpacity = 0.45});
    // The selected tab gets the accent tint and prominence, and the others get grey. The others'
    // accessible value is set to empty, clearing any earlier selection text.
    gtk::setAccessibleValue(*tabs_[index], tab.selected ? "已選擇" : "");
  }
  // Only the rsgDisplay content has a summary. It gets the room store's current game on every
  // render.
  if (summary_) summary_->setGame(inputs.roomsGame);
  // The headline pointer exists only while the waiting card is shown.
  if (waitingHeadline_) waitingHeadline_->set_text(gtk::toUstring(state.waitingHeadline));
}

void RadarWorkbench::clearContent() {
  // The panel and the pages are held here, not by the box: take them out before they go.
  while (Gtk::Widget* child = contentArea_.get_first_child()) contentArea_.remove(*child);
  panel_.reset();
  summary_.reset();
  roomScout_.reset();
  // The counters, tabs and headline were managed children of the widgets just removed, so their
  // pointers are nulled here rather than deleted.
  counters_ = {};
  tabs_ = {};
  waitingHeadline_ = nullptr;
}

void RadarWorkbench::showContent(RadarWorkbenchContent content) {
  clearContent();
  // built_ and shownContent_ are set before building, so later renders compare against the new
  // kind.
  built_ = true;
  shownContent_ = content;
  switch (content) {
    case RadarWorkbenchContent::baccarat: buildBaccarat(); break;
    case RadarWorkbenchContent::rsgDisplay: buildRsgDisplay(); break;
    case RadarWorkbenchContent::roomScout: buildRoomScout(); break;
    case RadarWorkbenchContent::waiting: buildWaiting(); break;
  }
}

// Fills all three counters_ slots with new managed widgets in one row appended to the content
// area.
Gtk::Box& RadarWorkbench::makeCounters() {
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 8);
  row->set_name(RadarWorkbenchState::kCountersId);
  for (auto& counter : counters_) {
    counter = Gtk::make_managed<JixMetricWidget>();
    row->append(*counter);
  }
  contentArea_.append(*row);
  return *row;
}

void RadarWorkbench::buildBaccarat() {
  // The counters row comes first, then the tab row, then the panel, matching the order appended to
  // contentArea_.
  makeCounters();
  auto* tabs = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 8);
  tabs->set_name(RadarWorkbenchState::kTabsId);
  for (std::size_t index = 0; index < RadarWorkbenchModel::kTabs.size(); ++index) {
    const auto& [page, title] = RadarWorkbenchModel::kTabs[index];
    auto* button = Gtk::make_managed<JixActionButton>();
    button->set_label(title);
    button->set_name("baccarat-workspace-tab-" + std::to_string(page));
    button->set_hexpand(true);
    // page is captured by value for each tab, so each button selects its own kTabs page.
    button->signal_clicked().connect([this, page = page] { select(page); });
    tabs_[index] = button;
    tabs->append(*button);
  }
  contentArea_.append(*tabs);
  // The panel starts on page_, so a tab chosen earlier survives a rebuild of the baccarat content.
  panel_ = std::make_unique<baccarat::BaccaratDockContent>(model_, scheduler_, page_);
  panel_->set_vexpand(true);
  contentArea_.append(*panel_);
}

void RadarWorkbench::buildRsgDisplay() {
  // The summary starts with the room store's game at build time, and render keeps it current
  // through setGame.
  summary_ = std::make_unique<slots::RsgThirtyDaySummary>(browser_.rsgRounds(), scheduler_, browser_.rooms().game());
  contentArea_.append(*summary_);
  auto* notice = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::VERTICAL, 12);
  notice->set_name(RadarWorkbenchState::kRsgNoticeId);
  notice->add_css_class("jix-radar-card");
  auto* title = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 6);
  auto* icon = Gtk::make_managed<Gtk::Image>();
  gtk::setSymbol(*icon, "rectangle.stack.badge.minus");
  title->append(*icon);
  addLabel(*title, RadarWorkbenchState::kRsgNoticeTitle, {"headline"});
  notice->append(*title);
  // The notice's detail and title are fixed texts from RadarWorkbenchState; nothing in render
  // changes them.
  addLabel(*notice, RadarWorkbenchState::kRsgNoticeDetail, {"subheadline", "jix-secondary"});
  contentArea_.append(*notice);
}

void RadarWorkbench::buildRoomScout() {
  makeCounters();
  // The room scout view forwards its scan commands through roomCommand_, which the constructor
  // took from its caller.
  roomScout_ = std::make_unique<slots::RoomScoutView>(browser_.rooms(), scheduler_, roomCommand_);
  contentArea_.append(*roomScout_);
}

void RadarWorkbench::buildWaiting() {
  auto* card = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::VERTICAL, 20);
  card->set_name(RadarWorkbenchState::kWaitingId);
  card->add_css_class("jix-workbench-waiting");
  card->set_vexpand(true);
  card->set_hexpand(true);
  auto* inner = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::VERTICAL, 20);
  inner->set_valign(Gtk::Align::CENTER);
  inner->set_halign(Gtk::Align::CENTER);
  inner->set_vexpand(true);
  auto* icon = Gtk::make_managed<Gtk::Image>();
  gtk::setSymbol(*icon, "viewfinder");
  icon->add_css_class("jix-workbench-waiting-symbol");
  gtk::hideFromAccessibility(*icon);
  inner->append(*icon);
  // Only this headline's pointer is kept. It starts empty, and render fills it from
  // state.waitingHeadline right after the build.
  waitingHeadline_ = &addLabel(*inner, "", {"jix-workbench-waiting-headline"});
  waitingHeadline_->set_name(RadarWorkbenchState::kWaitingHeadlineId);
  waitingHeadline_->set_xalign(0.5);
  addLabel(*inner, RadarWorkbenchState::kWaitingDetail, {"subheadline", "jix-secondary"}).set_xalign(0.5);
  auto* button = Gtk::make_managed<Gtk::Button>(RadarWorkbenchState::kWaitingButton);
  button->set_name(RadarWorkbenchState::kWaitingButtonId);
  button->add_css_class("suggested-action");
  button->add_css_class("large");
  button->set_halign(Gtk::Align::CENTER);
  // This button and the strip's button both call openGame_.
  button->signal_clicked().connect([this] { openGame_(); });
  inner->append(*button);
  card->append(*inner);
  contentArea_.append(*card);
}

}  // namespace jix
