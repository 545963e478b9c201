/*
 * Shows the 30-day report card. The constructor lays out the title and status, three equal
 * metrics, the note and two orange warning rows. render() then rebuilds the whole state through
 * RsgGameRadarModel::inputs and summary and pushes it into the widgets. Ledger change
 * notifications only request a coalesced redraw, so a burst of changes can end in one render.
 * setGame renders at once, and renderNow pushes a pending redraw through.
 */
#include "companion/rsg_thirty_day_summary_view.hpp"

#include <gtkmm/image.h>

#include "gtk/widget_support.hpp"
#include "slots/store/rsg_round_store.hpp"

namespace jix::slots {
namespace {

// Each warning row has the caption size, the orange tint and an icon aligned to the top, so the
// icon sits beside the first line when the text wraps.
void fillWarning(Gtk::Box& row, const char* name, const char* symbol, Gtk::Label& text) {
  row.set_name(name);
  row.add_css_class("caption");
  row.add_css_class("jix-tint-orange");
  auto* icon = Gtk::make_managed<Gtk::Image>();
  gtk::setSymbol(*icon, symbol);
  icon->set_valign(Gtk::Align::START);
  row.append(*icon);
  text.set_xalign(0);
  text.set_wrap(true);
  row.append(text);
}

}  // namespace

RsgThirtyDaySummary::RsgThirtyDaySummary(RsgRoundStore& rounds, platform::Scheduler& scheduler,
                                         std::optional<std::string> game)
    : Gtk::Box(Gtk::Orientation::VERTICAL, 14),
      rounds_(rounds),
      game_(std::move(game)),
      redraw_(scheduler, [this] { render(); }) {
  set_name(RsgThirtyDaySummaryState::kId);
  add_css_class("jix-radar-card");
  set_hexpand(true);

  auto* heading = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 8);
  auto* title = Gtk::make_managed<Gtk::Label>(RsgThirtyDaySummaryState::kTitle);
  title->add_css_class("headline");
  title->set_xalign(0);
  title->set_hexpand(true);
  heading->append(*title);
  status_.set_name(RsgThirtyDaySummaryState::kStatusId);
  status_.add_css_class("caption");
  status_.add_css_class("jix-tint-accent");
  status_.set_xalign(1);
  heading->append(status_);
  append(*heading);

  auto* metrics = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 8);
  // Homogeneous spacing gives the round count, stake and payout equal widths whatever their text
  // lengths.
  metrics->set_homogeneous(true);
  metrics->append(roundsMetric_);
  metrics->append(stakeMetric_);
  metrics->append(payoutMetric_);
  append(*metrics);

  note_.set_name(RsgThirtyDaySummaryState::kNoteId);
  note_.add_css_class("caption");
  note_.add_css_class("jix-secondary");
  note_.set_xalign(0);
  note_.set_wrap(true);
  append(note_);

  fillWarning(incomplete_, RsgThirtyDaySummaryState::kIncompleteId, "exclamationmark.circle", incompleteText_);
  append(incomplete_);
  // The storage text never changes, so it is a managed label. The incomplete text is a member
  // because render() rewrites it.
  auto* storageText = Gtk::make_managed<Gtk::Label>(RsgThirtyDaySummaryState::kStorageText);
  fillWarning(storage_, RsgThirtyDaySummaryState::kStorageId, "externaldrive.badge.exclamationmark", *storageText);
  append(storage_);

  // The store's change signal only requests a redraw. The connection is kept in roundsConnection_
  // for as long as the card exists.
  roundsConnection_ = rounds_.changed.connect([this] { redraw_.request(); });
  // The first render is synchronous, so the card has its content before it is ever shown.
  render();
}

void RsgThirtyDaySummary::setGame(std::optional<std::string> game) {
  // Naming the same game again does not re-render.
  if (game == game_) return;
  game_ = std::move(game);
  render();
}

void RsgThirtyDaySummary::renderNow() {
  redraw_.request();
  redraw_.flush();
}

void RsgThirtyDaySummary::render() {
  // The state is recomputed from the store on every render. No earlier state is kept or compared.
  const RsgThirtyDaySummaryState state = RsgGameRadarModel::summary(RsgGameRadarModel::inputs(rounds_, game_));
  status_.set_text(gtk::toUstring(state.status));
  roundsMetric_.render(state.rounds);
  stakeMetric_.render(state.stake);
  payoutMetric_.render(state.payout);
  note_.set_text(gtk::toUstring(state.note));
  incomplete_.set_visible(state.incomplete.has_value());
  // When the line is hidden, its previous text is left in place but is not visible.
  if (state.incomplete) incompleteText_.set_text(gtk::toUstring(*state.incomplete));
  storage_.set_visible(state.showsStorageFailure);
}

}  // namespace jix::slots
