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

BaccaratLivePage::BaccaratLivePage(Actions actions)
    : Gtk::Box(Gtk::Orientation::VERTICAL, 12), actions_(std::move(actions)) {
  set_name("baccarat-live-table");
  add_css_class("jix-baccarat-page");
}

void BaccaratLivePage::render(const BaccaratLivePageState& state) {
  if (shown_ == state) return;
  shown_ = state;
  widgets::clear(*this);

  // The guide card with its links to the radar and the plan.
  auto* guide = Gtk::make_managed<JixPanelWidget>(Gtk::Orientation::HORIZONTAL, 10);
  guide->render({.tint = JixColourKey::accent});
  guide->set_name(BaccaratLivePageState::kGuideId);
  auto* guideText = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::VERTICAL, 4);
  guideText->set_margin(12);
  guideText->set_hexpand(true);
  guideText->append(label(BaccaratLivePageState::kGuideTitle, {"caption", "jix-secondary"}, false));
  guideText->append(label(state.guideHeadline, {"headline", tint(state.guideColour)}));
  guideText->append(label(state.guideDetail, {"caption", "jix-secondary"}));
  guide->append(*guideText);
  for (const auto& [title, page] : {std::pair{"多桌雷達", 1}, std::pair{"投注計畫", 4}}) {
    auto* link = Gtk::make_managed<JixActionButton>(JixActionButtonStyle{.prominent = false, .compact = true});
    link->set_label(title);
    link->set_name(page == 1 ? "baccarat-guide-open-radar" : "baccarat-guide-open-plan");
    link->set_valign(Gtk::Align::CENTER);
    link->signal_clicked().connect([this, target = page] { actions_.requestPage(target); });
    guide->append(*link);
  }
  guide->get_last_child()->set_margin_end(12);
  append(*guide);

  auto* statusRow = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 8);
  auto& status = widgets::iconLabel("dot.radiowaves.left.and.right", state.status, {"headline"});
  status.set_name(BaccaratLivePageState::kStatusId);
  statusRow->append(status);
  statusRow->append(widgets::spacer());
  if (state.showsFollowGame) {
    auto* follow = Gtk::make_managed<JixActionButton>(JixActionButtonStyle{.prominent = false, .compact = true});
    follow->set_label(BaccaratLivePageState::kFollowGameTitle);
    follow->set_name(BaccaratLivePageState::kFollowGameId);
    follow->signal_clicked().connect(actions_.followGame);
    statusRow->append(*follow);
  }
  append(*statusRow);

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
  round.set_ellipsize(Pango::EllipsizeMode::END);
  roundRow->append(round);
  roundRow->append(widgets::spacer());
  roundRow->append(label(state.recordedLine, {"caption", "jix-secondary", "mono"}, false));
  append(*roundRow);
  append(widgets::roadStrip(state.road));

  widgets::appendCandidateStatus(*this, state.candidateStatus, {actions_.acknowledge, actions_.clearCandidate});
  if (state.shoeCoverage) {
    auto& coverage = label(*state.shoeCoverage, {"caption", tint(JixColourKey::gold)});
    coverage.set_name(BaccaratLivePageState::kShoeCoverageId);
    append(coverage);
  }
}

}  // namespace jix::baccarat
