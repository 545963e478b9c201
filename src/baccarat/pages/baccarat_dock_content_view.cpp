/*
 * Hosts one baccarat page at a time inside a vertical box and keeps it drawn from the model.
 * Changes in the store and in the model request a coalesced redraw. render rebuilds the page
 * widget only when the page number or the guide focus request has changed since the last build; it
 * then gives the built page its state and reconciles the confirmation sheet. A one-second ticker,
 * checked on map, on unmap and on every render, requests redraws for the pages that depend on the
 * clock. The page widget is owned through page_, and one typed pointer is kept for whichever page
 * was built.
 */
#include "baccarat/pages/baccarat_dock_content_view.hpp"

#include "baccarat/pages/baccarat_panel_parts_widget.hpp"
#include "baccarat/store/baccarat_store.hpp"

namespace jix::baccarat {

namespace {

constexpr std::int64_t kClockMs = 1'000;

}  // namespace

// The connections are made before model_.show, so the changed signal from that first show only
// queues a redraw, while the render call right after it draws at once. The ticker starts when the
// panel is first mapped.
BaccaratDockContent::BaccaratDockContent(BaccaratDockContentModel& model, platform::Scheduler& scheduler, int page)
    : Gtk::Box(Gtk::Orientation::VERTICAL, 0),
      model_(model),
      scheduler_(scheduler),
      redraw_(scheduler, [this] { render(); }) {
  set_name("baccarat-dock-content");
  add_css_class("jix-baccarat-panel");
  set_hexpand(true);
  set_vexpand(true);
  scroller_.set_policy(Gtk::PolicyType::NEVER, Gtk::PolicyType::AUTOMATIC);
  scroller_.set_vexpand(true);
  scroller_.set_hexpand(true);
  append(scroller_);
  storeConnection_ = model_.store().changed.connect([this] { redraw_.request(); });
  modelConnection_ = model_.changed.connect([this] { redraw_.request(); });
  signal_map().connect([this] { updateTicker(); });
  signal_unmap().connect([this] { updateTicker(); });
  model_.show(page);
  render();
}

BaccaratDockContent::~BaccaratDockContent() {
  // The ticker and both connections are stopped first so that no callback reaches a panel being
  // destroyed, and an open sheet is hidden before its pointer frees it.
  ticker_.cancel();
  storeConnection_.disconnect();
  modelConnection_.disconnect();
  if (sheet_) sheet_->hide();
  // The page is held here, not by its container: take it out before it goes.
  scroller_.unset_child();
  if (page_ && page_->get_parent() == this) remove(*page_);
}

void BaccaratDockContent::setPage(int page) {
  // Shows the page through the model and draws it within this call rather than on the next turn.
  model_.show(page);
  renderNow();
}

void BaccaratDockContent::renderNow() {
  redraw_.flush();
  render();
}

void BaccaratDockContent::updateTicker() {
  // A page behind another one, or an unmapped panel, has nobody to show the clock to.
  const bool wanted = get_mapped() && BaccaratDockContentModel::redrawsEverySecond(model_.page());
  // A running ticker is kept, not restarted, so the render-time calls keep a steady one-second
  // beat.
  if (wanted && !ticker_.pending()) {
    ticker_ = scheduler_.every(kClockMs, [this] { redraw_.request(); });
  } else if (!wanted) {
    ticker_.cancel();
  }
}

void BaccaratDockContent::buildPage() {
  const int page = BaccaratDockContentModel::resolvedPage(model_.page());
  // The old page is torn down first. The scroller's child is unset, a history page that sits
  // directly in this box is removed, and every typed pointer is cleared so that render feeds only
  // the new page.
  scroller_.unset_child();
  if (page_ && page_->get_parent() == this) remove(*page_);
  page_.reset();
  live_ = nullptr;
  radar_ = nullptr;
  history_ = nullptr;
  analysis_ = nullptr;
  plan_ = nullptr;
  BaccaratDockContentModel& model = model_;
  switch (page) {
    case BaccaratDockContentModel::kRadarPage: {
      auto radar = std::make_unique<BaccaratRadarPage>(BaccaratRadarPage::Actions{
          .selectFilter = [&model](BaccaratRoadFilter filter) { model.selectFilter(filter); },
          .setOnlyOpen = [&model](bool on) { model.setOnlyOpen(on); },
          .setOnlyCompleteModels = [&model](bool on) { model.setOnlyCompleteModels(on); },
          .toggleShowAllTables = [&model] { model.toggleShowAllTables(); },
          .advancePriority = [&model] { model.advancePriority(); },
          .preview = [&model](std::int64_t id) { model.preview(id); },
          .pick = [&model](std::int64_t id) { model.pick(id); },
          .acknowledge = [&model] { model.acknowledgeSwitch(); },
          .clearCandidate = [&model] { model.clearCandidate(); },
      });
      radar_ = radar.get();
      page_ = std::move(radar);
      break;
    }
    case BaccaratDockContentModel::kHistoryPage: {
      auto history = std::make_unique<BaccaratHistoryPage>(BaccaratHistoryPage::Actions{
          .retry = [&model] { model.retryHistorySave(); },
          .showMore = [&model] { model.showMoreHistory(); },
          .toggleRow = [&model](const std::string& id) { model.toggleHistoryRow(id); },
      });
      history_ = history.get();
      page_ = std::move(history);
      break;
    }
    case BaccaratDockContentModel::kAnalysisPage: {
      auto analysis = std::make_unique<BaccaratAnalysisPage>();
      analysis->set_name(BaccaratAnalysisPageState::kId);
      analysis_ = analysis.get();
      page_ = std::move(analysis);
      break;
    }
    case BaccaratDockContentModel::kPlanPage: {
      auto plan = std::make_unique<BaccaratPlanPanel>(model.planPanel());
      plan_ = plan.get();
      page_ = std::move(plan);
      break;
    }
    // The default case covers the live page and, through resolvedPage, any unknown page number.
    default: {
      auto live = std::make_unique<BaccaratLivePage>(
          model.store(),
          BaccaratLivePage::Actions{
              .followGame = [&model] { model.followGame(); },
              .acknowledge = [&model] { model.acknowledgeSwitch(); },
              .clearCandidate = [&model] { model.clearCandidate(); },
              .requestPage = [&model](int target) { model.requestPage(target); },
              .beginObservation = [&model] { model.beginGuideObservation(); },
              .pickStrategy = [&model](JixBaccaratPlanStrategy strategy) { model.pickGuideStrategy(strategy); },
          });
      live_ = live.get();
      page_ = std::move(live);
      break;
    }
  }
  page_->set_margin(2);
  page_->set_valign(Gtk::Align::START);
  if (history_ != nullptr) {
    // The history brings its own recycling list and scroll view.
    page_->set_valign(Gtk::Align::FILL);
    page_->set_vexpand(true);
    scroller_.set_visible(false);
    append(*page_);
  } else {
    scroller_.set_visible(true);
    scroller_.set_child(*page_);
    // A page placed in the scroller starts at its top.
    scroller_.get_vadjustment()->set_value(0);
  }
  // builtPage_ keeps the unresolved number, so a switch from 0 to 9 rebuilds the live page, which
  // is the same page.
  builtPage_ = model_.page();
  builtFocus_ = model_.store().guideFocusRequest();
}

void BaccaratDockContent::render() {
  const int page = BaccaratDockContentModel::resolvedPage(model_.page());
  // A new guide focus request rebuilds the live page from its top, where the guide card is.
  const bool newFocus =
      page == BaccaratDockContentModel::kLivePage && builtFocus_ != model_.store().guideFocusRequest();
  // The first render always builds, because builtPage_ starts empty.
  if (!builtPage_ || *builtPage_ != model_.page() || newFocus) buildPage();
  updateTicker();
  // Only the page that was built has a non-null pointer, so a single page renders per call.
  // Building the radar page also updates the priority selection.
  if (live_ != nullptr) live_->render(model_.livePage());
  if (radar_ != nullptr) radar_->render(model_.radarPage());
  if (analysis_ != nullptr) analysis_->render(model_.analysisPage());
  if (plan_ != nullptr) {
    // Lines the draft up with the game in view before drawing; a change it makes redraws again.
    model_.planPanel().observe();
    plan_->render(model_.planPanel().state());
  }
  if (history_ != nullptr) {
    history_->render(model_.historyPage(), model_.store().records(), model_.state().expandedHistoryID);
  }
  // The sheet is reconciled on every render, whatever the page.
  renderSheet();
}

void BaccaratDockContent::renderSheet() {
  const std::optional<BaccaratCandidateSheetState> wanted = model_.candidateSheet();
  // Comparing with the last shown state keeps an unchanged sheet open across redraws; any change
  // in title, message or confirm title replaces it.
  if (wanted == shownSheet_) return;
  if (sheet_) {
    // Dropped on a redraw, never inside the button's own handler.
    sheet_->hide();
    sheet_.reset();
  }
  shownSheet_ = wanted;
  if (!wanted) return;
  BaccaratDockContentModel& model = model_;
  sheet_ = std::make_unique<BaccaratCandidateSheet>(
      *wanted, [&model] { model.confirmCandidate(); }, [&model] { model.cancelCandidate(); });
  // The sheet is made transient only when the panel's root is a Gtk::Window.
  if (auto* window = dynamic_cast<Gtk::Window*>(get_root())) sheet_->set_transient_for(*window);
  sheet_->present();
}

}  // namespace jix::baccarat
