/*
 * Builds the GTK widget tree of the live game dashboard once in the constructor; afterwards
 * render() only rewrites texts, icons, tint classes and visibility. Widget names come from the ids
 * on JixLiveGameVisualsState. render() takes the model's state plus a separately built trace
 * state. It pushes them, in order, into the pulse, title, step strip, metric grid, trace, pending
 * block, review warning, latest-round button and candidate line. The only structural change is
 * moving the third metric tile between the wide and compact layouts. Clicks on the latest-round
 * button and the radar button call the callbacks given to the constructor.
 */
#include "companion/jix_live_game_visuals_view.hpp"

#include "gtk/widget_support.hpp"

namespace jix::slots {

namespace {

// Every tint class in JixTheme::kAllKeys is removed before the new one is added. Without this,
// repeated renders would stack tint classes, and which colour shows would depend on stylesheet
// order rather than on the latest key.
void setTint(Gtk::Widget& widget, JixColourKey key) {
  for (auto other : JixTheme::kAllKeys) widget.remove_css_class(JixTheme::tintClass(other));
  widget.add_css_class(JixTheme::tintClass(key));
}

// Shared styling for wrapping, left-aligned secondary text; the size class defaults to "caption".
void secondary(Gtk::Label& label, const char* size = "caption") {
  label.add_css_class("jix-secondary");
  label.add_css_class(size);
  label.set_xalign(0);
  label.set_wrap(true);
}

}  // namespace

// The callbacks are moved into members so the click lambdas below can call them for as long as the
// widget lives; the scheduler only drives the pulse widget.
JixLiveGameVisuals::JixLiveGameVisuals(platform::Scheduler& scheduler, std::function<void()> openHistory,
                                       std::function<void()> openRadar)
    : Gtk::Box(Gtk::Orientation::VERTICAL, 10),
      openHistory_(std::move(openHistory)),
      openRadar_(std::move(openRadar)),
      pulse_(scheduler) {
  set_name(JixLiveGameVisualsState::kId);
  add_css_class("jix-live-visuals");

  status_.set_name(JixLiveGameVisualsState::kStatusId);
  pulse_.set_valign(Gtk::Align::CENTER);
  status_.append(pulse_);
  title_.add_css_class("jix-live-title");
  title_.set_xalign(0);
  title_.set_wrap(true);
  // A long phase title wraps onto at most two lines.
  title_.set_lines(2);
  status_.append(title_);
  // This expanding spacer pushes the pause icon to the right edge of the status row.
  statusSpacer_.set_hexpand(true);
  status_.append(statusSpacer_);
  gtk::setSymbol(pause_, "pause.circle.fill");
  status_.append(pause_);
  append(status_);

  mode_.set_name(JixLiveGameVisualsState::kModeId);
  mode_.set_halign(Gtk::Align::START);
  append(mode_);

  steps_.set_name(JixLiveGameVisualsState::kStepsId);
  // Homogeneous layout gives the four steps equal widths, whatever their label lengths.
  steps_.set_homogeneous(true);
  for (auto& step : stepWidgets_) {
    step.box.add_css_class("jix-cycle-step");
    step.box.set_halign(Gtk::Align::FILL);
    step.box.set_size_request(-1, 30);
    // The icon is end-aligned and the label start-aligned, and both expand, so each icon–label
    // pair meets in the middle of its cell.
    step.icon.set_halign(Gtk::Align::END);
    step.icon.set_hexpand(true);
    step.label.set_halign(Gtk::Align::START);
    step.label.set_hexpand(true);
    step.box.append(step.icon);
    step.box.append(step.label);
    steps_.append(step.box);
  }
  append(steps_);

  metrics_.set_name(JixLiveGameVisualsState::kMetricsId);
  metrics_.set_column_spacing(7);
  metrics_.set_row_spacing(7);
  metrics_.set_column_homogeneous(true);
  for (auto& tile : tiles_) {
    tile.box.add_css_class("jix-metric-tile");
    tile.box.set_hexpand(true);
    tile.icon.set_halign(Gtk::Align::START);
    tile.title.add_css_class("caption");
    tile.title.add_css_class("jix-secondary");
    tile.title.set_xalign(0);
    tile.value.add_css_class("jix-metric-value");
    tile.value.set_xalign(0);
    tile.box.append(tile.icon);
    tile.box.append(tile.title);
    tile.box.append(tile.value);
  }
  // The wide layout puts all three tiles in one row; compactLayout_ starts false to match it.
  metrics_.attach(tiles_[0].box, 0, 0);
  metrics_.attach(tiles_[1].box, 1, 0);
  metrics_.attach(tiles_[2].box, 2, 0);
  append(metrics_);
  append(trace_);

  pendingCost_.add_css_class("jix-live-pending");
  pendingRow_.append(pendingCost_);
  pendingSpacer_.set_hexpand(true);
  // The spacer keeps at least 4 px between the cost and the payout when the row is tight.
  pendingSpacer_.set_size_request(4, -1);
  pendingRow_.append(pendingSpacer_);
  pendingPayout_.set_name(JixLiveGameVisualsState::kPendingPayoutId);
  pendingPayout_.add_css_class("jix-live-pending");
  pendingRow_.append(pendingPayout_);
  pending_.append(pendingRow_);
  pendingNote_.add_css_class("caption");
  pendingNote_.set_xalign(0);
  pendingNote_.set_wrap(true);
  pending_.append(pendingNote_);
  append(pending_);

  reviewWarning_.set_name(JixLiveGameVisualsState::kReviewWarningId);
  // The warning text is fixed here; render() only toggles its visibility.
  reviewWarning_.set_text(JixLiveGameVisualsState::kReviewWarning);
  reviewWarning_.add_css_class("caption");
  reviewWarning_.add_css_class("jix-tint-gold");
  reviewWarning_.set_xalign(0);
  reviewWarning_.set_wrap(true);
  append(reviewWarning_);

  latest_.set_name(JixLiveGameVisualsState::kLatestId);
  latest_.add_css_class("flat");
  latest_.add_css_class("jix-latest-round");
  gtk::setAccessibleLabel(latest_, JixLiveGameVisualsState::kLatestLabel);
  latestIcon_.add_css_class("jix-tint-accent");
  latestRow_.append(latestIcon_);
  latestTitle_.add_css_class("jix-latest-title");
  latestTitle_.set_xalign(0);
  latestText_.append(latestTitle_);
  secondary(latestDetail_);
  latestText_.append(latestDetail_);
  latestRow_.append(latestText_);
  latestSpacer_.set_hexpand(true);
  latestRow_.append(latestSpacer_);
  latestNet_.add_css_class("jix-latest-net");
  latestRow_.append(latestNet_);
  gtk::setSymbol(latestChevron_, "chevron.right");
  latestChevron_.add_css_class("jix-secondary");
  latestRow_.append(latestChevron_);
  latest_.set_child(latestRow_);
  // The lambda captures this; it is safe because the button is a member and so cannot outlive the
  // callback it calls.
  latest_.signal_clicked().connect([this] { openHistory_(); });
  append(latest_);

  candidate_.set_name(JixLiveGameVisualsState::kCandidateId);
  gtk::setSymbol(candidateIcon_, "bookmark.fill");
  // The bookmark icon is hidden from accessibility, so only the room label is read out.
  gtk::hideFromAccessibility(candidateIcon_);
  candidateIcon_.add_css_class("jix-tint-gold");
  candidateRoom_.add_css_class("jix-candidate-room");
  candidateRoom_.add_css_class("jix-tint-gold");
  candidateRoomBox_.append(candidateIcon_);
  candidateRoomBox_.append(candidateRoom_);
  candidate_.append(candidateRoomBox_);
  secondary(candidateNote_);
  // The note takes the free width and wraps only there; left to its natural width, a wrapping
  // label beside a tall button breaks after a few characters.
  candidateNote_.set_hexpand(true);
  candidate_.append(candidateNote_);
  candidate_.append(candidateSpacer_);
  openRadarButton_.set_name(JixLiveGameVisualsState::kOpenRadarId);
  gtk::setAccessibleLabel(openRadarButton_, JixLiveGameVisualsState::kOpenRadarLabel);
  openRadarButton_.signal_clicked().connect([this] { openRadar_(); });
  candidate_.append(openRadarButton_);
  append(candidate_);
}

// Every part is set on each call, so the result depends only on the arguments, except the metric
// grid's arrangement, which is tracked in compactLayout_.
void JixLiveGameVisuals::render(const JixLiveGameVisualsState& state, const JixSettledTraceState& trace) {
  pulse_.render(
      {.active = state.pulseActive, .event = state.pulseEvent, .tint = state.tint, .label = state.pulseLabel});
  title_.set_text(gtk::toUstring(state.title));
  setTint(title_, state.tint);
  pause_.set_visible(state.showsPause);
  setTint(pause_, state.tint);
  mode_.set_visible(state.mode.has_value());
  // When the mode is absent, the badge is hidden but keeps its previous contents.
  if (state.mode) mode_.render({.title = state.mode->title, .icon = state.mode->icon, .tint = state.mode->tint});

  for (std::size_t index = 0; index < stepWidgets_.size(); ++index) {
    auto& widgets = stepWidgets_[index];
    const auto& step = state.steps[index];
    gtk::setSymbol(widgets.icon, step.icon);
    widgets.label.set_text(gtk::toUstring(step.label));
    setTint(widgets.box, step.colour);
    // The review pause step counts as lit even when the model left lit false for it.
    if (step.lit || step.icon == "pause.fill") {
      widgets.box.add_css_class("lit");
    } else {
      widgets.box.remove_css_class("lit");
    }
  }

  // The grid is rearranged only when the compact flag changes. The tile is removed before being
  // attached again; for example, in compact mode tile 2 spans columns 0–1 of row 1.
  if (compactLayout_ != state.compact) {
    compactLayout_ = state.compact;
    // Narrow: balance and stake side by side with the net across the full width below.
    metrics_.remove(tiles_[2].box);
    if (state.compact) {
      metrics_.attach(tiles_[2].box, 0, 1, 2, 1);
    } else {
      metrics_.attach(tiles_[2].box, 2, 0);
    }
  }
  for (std::size_t index = 0; index < tiles_.size(); ++index) {
    auto& tile = tiles_[index];
    const auto& metric = state.metrics[index];
    gtk::setSymbol(tile.icon, metric.icon);
    setTint(tile.icon, metric.tint);
    tile.title.set_text(gtk::toUstring(metric.title));
    tile.value.set_text(gtk::toUstring(metric.value));
    setTint(tile.value, metric.numberColour);
    setTint(tile.box, metric.tint);
  }

  trace_.render(trace);
  // The block shows only with a payout text; empty strings fill any absent parts so stale text is
  // not left behind.
  pending_.set_visible(state.pendingPayout.has_value());
  pendingCost_.set_text(gtk::toUstring(state.pendingCost.value_or("")));
  pendingPayout_.set_text(gtk::toUstring(state.pendingPayout.value_or("")));
  pendingNote_.set_visible(state.pendingNote.has_value());
  pendingNote_.set_text(gtk::toUstring(state.pendingNote.value_or("")));
  // The note colour is applied even when the note is hidden, so it is already correct when the
  // note next appears.
  setTint(pendingNote_, state.pendingNoteColour);
  reviewWarning_.set_visible(state.showsReviewWarning);

  latest_.set_visible(state.latest.has_value());
  // Without a latest round the button is hidden, and its labels keep their earlier texts.
  if (state.latest) {
    gtk::setSymbol(latestIcon_, state.latest->icon);
    latestTitle_.set_text(gtk::toUstring(state.latest->title));
    latestDetail_.set_text(gtk::toUstring(state.latest->detail));
    latestNet_.set_text(gtk::toUstring(state.latest->net));
    setTint(latestNet_, state.latest->netColour);
  }

  candidate_.set_visible(state.showsCandidateLine);
  // The room box hides without a candidate, while the note text is always refreshed.
  candidateRoomBox_.set_visible(state.candidate.has_value());
  candidateRoom_.set_text(gtk::toUstring(state.candidate.value_or("")));
  candidateNote_.set_text(gtk::toUstring(state.candidateNote));
}

}  // namespace jix::slots
