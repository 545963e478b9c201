/*
 * Builds the page for the followed table from a BaccaratLivePageState. The page holds the guide
 * card, a status row with an optional follow button, and then either a no-table hint or the table
 * header, the result or round state, the round lines, the road strip, the candidate status and the
 * shoe coverage. render skips a state equal to the last one shown; otherwise it clears every child
 * and builds them again. The guide card is a member that is taken out before the clear and
 * appended first again. The guide's callbacks go through actions_, and its radar and plan links
 * request pages 1 and 4.
 */
#include "baccarat/panels/baccarat_live_page_view.hpp"

#include "baccarat/panels/baccarat_panel_parts_widget.hpp"
#include "gtk/widget_support.hpp"
#include "platform/text.hpp"
#include "workspace/look/jix_badge_widget.hpp"
#include "workspace/look/jix_button_styles_widget.hpp"
#include "workspace/look/jix_panel_widget.hpp"

namespace jix::baccarat {

namespace {

using widgets::label;
using widgets::tint;

// Builds one side's column: the side title in its colour, the points, the "點" unit, and the side's
// cards at full size, in the state's order.
Gtk::Widget& hand(const BaccaratHandState& state) {
  auto* column = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::VERTICAL, 7);
  column->set_hexpand(true);
  auto* heading = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 4);
  heading->append(label(state.title, {"subheadline", "bold", tint(state.colour)}, false));
  heading->append(label(platform::text::formatInt(state.points), {"jix-baccarat-points"}, false));
  heading->append(label("點", {"caption", "jix-secondary"}, false));
  column->append(*heading);
  auto* cards = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 4);
  for (const auto& face : state.cards) cards->append(widgets::playingCard(face, false));
  column->append(*cards);
  return *column;
}

}  // namespace

// The guide's lambdas capture this and read actions_ only when clicked. actions_ is declared
// before guide_, so it is built by the time any of them can run.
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
  // shown_ starts empty, so the first render always builds the page.
  if (shown_ == state) return;
  shown_ = state;
  // The guide card is held by value: it leaves before the rest is cleared and comes back first.
  if (guide_.get_parent() == this) remove(guide_);
  widgets::clear(*this);
  // The guide renders its new state before it returns as the page's first child.
  guide_.render(state.guide);
  append(guide_);

  auto* statusRow = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 8);
  auto& status = widgets::iconLabel("dot.radiowaves.left.and.right", state.status, {"headline"});
  status.set_name(BaccaratLivePageState::kStatusId);
  statusRow->append(status);
  statusRow->append(widgets::spacer());
  // The follow button exists only when the state asks for it. It calls actions_.followGame
  // directly.
  if (state.showsFollowGame) {
    auto* follow = Gtk::make_managed<JixActionButton>(JixActionButtonStyle{.prominent = false, .compact = true});
    follow->set_label(BaccaratLivePageState::kFollowGameTitle);
    follow->set_name(BaccaratLivePageState::kFollowGameId);
    follow->signal_clicked().connect(actions_.followGame);
    statusRow->append(*follow);
  }
  append(*statusRow);

  // With a no-table hint, the page stops after the status row. No header, result, road, candidate
  // status or coverage is built.
  if (state.noTableHint) {
    auto& hint = widgets::iconLabel("viewfinder", *state.noTableHint, {"jix-secondary"});
    hint.set_margin_top(14);
    hint.set_margin_bottom(14);
    append(hint);
    return;
  }

  auto* header = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 8);
  auto* badge = Gtk::make_managed<JixBadgeWidget>();
  badge->render({.title = state.badgeTitle, .icon = "eye", .tint = JixColourKey::accent});
  badge->set_valign(Gtk::Align::CENTER);
  header->append(*badge);
  header->append(widgets::spacer());
  header->append(label(state.tableTitle, {"jix-baccarat-table-title"}, false));
  append(*header);

  // A finished result shows player, winner and banker side by side. Otherwise a clock line shows
  // the round's state in their place.
  if (state.showsResult) {
    auto* result = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 10);
    result->set_name(BaccaratLivePageState::kResultId);
    result->append(hand(state.player));
    auto& winner = label(state.winnerTitle, {"jix-baccarat-winner", tint(state.winnerColour)}, false);
    winner.set_valign(Gtk::Align::CENTER);
    result->append(winner);
    result->append(hand(state.banker));
    append(*result);
  } else {
    auto& line = widgets::iconLabel("clock", state.roundState, {"jix-secondary"});
    line.set_margin_top(8);
    line.set_margin_bottom(8);
    append(line);
  }

  auto* roundRow = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 8);
  auto& round = label(state.roundLine, {"caption", "jix-secondary", "mono"}, false);
  // The round line is cut at its end, so the recorded line beside it keeps its room.
  round.set_ellipsize(Pango::EllipsizeMode::END);
  roundRow->append(round);
  roundRow->append(widgets::spacer());
  roundRow->append(label(state.recordedLine, {"caption", "jix-secondary", "mono"}, false));
  append(*roundRow);
  append(widgets::roadStrip(state.road));

  // The candidate rows go straight into this page, below the road, and their buttons call the
  // acknowledge and clearCandidate actions.
  widgets::appendCandidateStatus(*this, state.candidateStatus, {actions_.acknowledge, actions_.clearCandidate});
  if (state.shoeCoverage) {
    auto& coverage = label(*state.shoeCoverage, {"caption", tint(JixColourKey::gold)});
    coverage.set_name(BaccaratLivePageState::kShoeCoverageId);
    append(coverage);
  }
}

}  // namespace jix::baccarat
