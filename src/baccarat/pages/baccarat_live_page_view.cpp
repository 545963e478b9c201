/*
 * Draws the live page by binding in place. render returns at once when the state equals the last
 * one drawn. Otherwise a JixBoxOrder walks the page top to bottom, and each block is either kept
 * or dropped. A kept block is made by its lambda the first time it is needed and reused through
 * its pointer member after that. Inner widgets such as status_, badge_ and player_ are assigned
 * inside those lambdas, so they are read only after the matching keep. Hand is the reusable side
 * of the result row. The guide card is a value member, which is why the destructor detaches it.
 */
#include "baccarat/pages/baccarat_live_page_view.hpp"

#include "baccarat/pages/baccarat_panel_parts_widget.hpp"
#include "gtk/widget_support.hpp"
#include "kit/jix_badge_widget.hpp"
#include "kit/jix_button_styles_widget.hpp"
#include "kit/jix_panel_widget.hpp"
#include "platform/text.hpp"

namespace jix::baccarat {

using widgets::label;
using widgets::tint;

// One side of the result row: its title, points and cards.
class BaccaratLivePage::Hand : public Gtk::Box {
 public:
  // Builds the title, the points, the "點" caption and the card row once; bind only rewrites them.
  Hand()
      : Gtk::Box(Gtk::Orientation::VERTICAL, 7),
        title_(&label("", {}, false)),
        points_(&label("", {"jix-baccarat-points"}, false)),
        cards_(Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 4)) {
    set_hexpand(true);
    auto* heading = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 4);
    heading->append(*title_);
    heading->append(*points_);
    heading->append(label("點", {"caption", "jix-secondary"}, false));
    append(*heading);
    append(*cards_);
  }

  void bind(const BaccaratHandState& state) {
    widgets::bindLabel(*title_, state.title, {"subheadline", "bold", tint(state.colour)});
    points_->set_text(gtk::toUstring(platform::text::formatInt(state.points)));
    // faces_ persists across binds and is passed to bindCards together with the card row.
    widgets::bindCards(*cards_, faces_, state.cards, false);
  }

 private:
  Gtk::Label* title_;
  Gtk::Label* points_;
  Gtk::Box* cards_;
  std::vector<widgets::PlayingCard*> faces_;
};

// The guide's actions are forwarded to the page's Actions; radar requests page 1 and plan requests
// page 4. The guide is not appended here: the first render places it.
BaccaratLivePage::BaccaratLivePage(BaccaratStore& store, Actions actions)
    : Gtk::Box(Gtk::Orientation::VERTICAL, 12),
      actions_(std::move(actions)),
      guide_(store,
             BaccaratGuideCard::Actions{
                 .beginObservation = [this] { actions_.beginObservation(); },
                 .pickStrategy = [this](JixBaccaratPlanStrategy strategy) { actions_.pickStrategy(strategy); },
                 .openRadar = [this] { actions_.requestPage(1); },
                 .openPlan = [this] { actions_.requestPage(4); },
             },
             BaccaratGuideLayout::full) {
  set_name("baccarat-live-table");
  add_css_class("jix-baccarat-page");
}

BaccaratLivePage::~BaccaratLivePage() {
  // The controls are held by value: take them out of the managed card before both go.
  if (guide_.get_parent() == this) remove(guide_);
}

void BaccaratLivePage::render(const BaccaratLivePageState& state) {
  // A render with an unchanged state costs nothing and leaves every widget, including the road's
  // scroll, as it was.
  if (shown_ == state) return;
  shown_ = state;
  // The calls below run in the page's top-to-bottom order; keep builds a block with its lambda
  // only while its pointer is null.
  gtk::JixBoxOrder order(*this);
  guide_.render(state.guide);
  order.place(guide_);

  order.keep(statusRow_, [this]() -> Gtk::Box& {
    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 8);
    status_ = &widgets::iconLabel("dot.radiowaves.left.and.right", "", {"headline"});
    status_->set_name(BaccaratLivePageState::kStatusId);
    row->append(*status_);
    row->append(widgets::spacer());
    return *row;
  });
  // status_ is set by the status row's lambda, so it is valid once the keep above has run.
  status_->setText(state.status);
  // A second order works inside the status row, anchored at the widget after status_, so the
  // follow button goes after the spacer.
  gtk::JixBoxOrder statusOrder(*statusRow_, *status_->get_next_sibling());
  if (state.showsFollowGame) {
    statusOrder.keep(followGame_, [this]() -> Gtk::Widget& {
      auto* follow = Gtk::make_managed<JixActionButton>(JixActionButtonStyle{.prominent = false, .compact = true});
      follow->set_label(BaccaratLivePageState::kFollowGameTitle);
      follow->set_name(BaccaratLivePageState::kFollowGameId);
      follow->signal_clicked().connect([this] { actions_.followGame(); });
      return *follow;
    });
  } else {
    statusOrder.drop(followGame_);
  }

  if (state.noTableHint) {
    order.keep(noTableHint_, []() -> widgets::IconLabel& {
      auto& hint = widgets::iconLabel("viewfinder", "", {"jix-secondary"});
      hint.set_margin_top(14);
      hint.set_margin_bottom(14);
      return hint;
    });
    noTableHint_->setText(*state.noTableHint);
    // Without a table the page ends here.
    order.drop(header_);
    order.drop(result_);
    order.drop(roundState_);
    order.drop(roundRow_);
    order.drop(road_);
    // The candidate status drops its own blocks from the same order.
    candidateStatus_.drop(order);
    order.drop(shoeCoverage_);
    return;
  }
  order.drop(noTableHint_);

  order.keep(header_, [this]() -> Gtk::Box& {
    auto* header = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 8);
    badge_ = Gtk::make_managed<JixBadgeWidget>();
    badge_->set_valign(Gtk::Align::CENTER);
    header->append(*badge_);
    header->append(widgets::spacer());
    tableTitle_ = &label("", {"jix-baccarat-table-title"}, false);
    header->append(*tableTitle_);
    return *header;
  });
  // Only the title comes from the state; the icon and the tint are fixed.
  badge_->render({.title = state.badgeTitle, .icon = "eye", .tint = JixColourKey::accent});
  tableTitle_->set_text(gtk::toUstring(state.tableTitle));

  // The result row and the round-state line exclude each other: the one not wanted is dropped
  // before the other is kept.
  if (state.showsResult) {
    order.drop(roundState_);
    order.keep(result_, [this]() -> Gtk::Box& {
      auto* result = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 10);
      result->set_name(BaccaratLivePageState::kResultId);
      player_ = Gtk::make_managed<Hand>();
      result->append(*player_);
      winner_ = &label("", {}, false);
      winner_->set_valign(Gtk::Align::CENTER);
      result->append(*winner_);
      banker_ = Gtk::make_managed<Hand>();
      result->append(*banker_);
      return *result;
    });
    // player_, winner_ and banker_ come from the result row's lambda, so they are valid after the
    // keep above.
    player_->bind(state.player);
    widgets::bindLabel(*winner_, state.winnerTitle, {"jix-baccarat-winner", tint(state.winnerColour)});
    banker_->bind(state.banker);
  } else {
    order.drop(result_);
    order.keep(roundState_, []() -> widgets::IconLabel& {
      auto& line = widgets::iconLabel("clock", "", {"jix-secondary"});
      line.set_margin_top(8);
      line.set_margin_bottom(8);
      return line;
    });
    roundState_->setText(state.roundState);
  }

  order.keep(roundRow_, [this]() -> Gtk::Box& {
    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 8);
    roundLine_ = &label("", {"caption", "jix-secondary", "mono"}, false);
    roundLine_->set_ellipsize(Pango::EllipsizeMode::END);
    row->append(*roundLine_);
    row->append(widgets::spacer());
    recordedLine_ = &label("", {"caption", "jix-secondary", "mono"}, false);
    row->append(*recordedLine_);
    return *row;
  });
  roundLine_->set_text(gtk::toUstring(state.roundLine));
  recordedLine_->set_text(gtk::toUstring(state.recordedLine));
  // An existing road strip is rebound in place so that it keeps its scroll; only on its first
  // appearance does keep build it from the state, with [&] safe because the lambda runs within
  // this call.
  if (road_ != nullptr) road_->bind(state.road);
  order.keep(road_, [&]() -> widgets::RoadStrip& { return widgets::roadStrip(state.road); });

  // The candidate status places or drops its own blocks in the order, with the acknowledge and
  // clear actions.
  candidateStatus_.bind(order, state.candidateStatus, {actions_.acknowledge, actions_.clearCandidate});
  if (state.shoeCoverage) {
    order.keep(shoeCoverage_, []() -> Gtk::Label& {
      auto& coverage = label("", {"caption", tint(JixColourKey::gold)});
      coverage.set_name(BaccaratLivePageState::kShoeCoverageId);
      return coverage;
    });
    shoeCoverage_->set_text(gtk::toUstring(*state.shoeCoverage));
  } else {
    // Without a coverage line in the state, any earlier one is removed.
    order.drop(shoeCoverage_);
  }
}

}  // namespace jix::baccarat
