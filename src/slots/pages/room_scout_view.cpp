/*
 * Builds a scrollable room-scouting panel driven by RoomScoutStore. The constructor lays out a
 * header (status, coverage, pause and refresh buttons), a Thor-only message, and a list area with
 * progress, period toggles, a sort dropdown, three bound entries, the card grid, an empty label
 * and a footnote. Every store change requests a redraw through redraw_, which renderNow can flush
 * at once. render reads a full RoomScoutPanelState from RoomScoutPanelModel and pushes it into the
 * widgets with rendering_ set, so the handlers that send user edits to the store ignore render's
 * own changes. Cards are rebuilt only when their list or column count changes, and a larger batch
 * is allowed when scrolling reaches the bottom.
 */
#include "slots/pages/room_scout_view.hpp"

#include <gtkmm/image.h>
#include <gtkmm/stringlist.h>

#include "gtk/widget_support.hpp"
#include "slots/stores/room_scout_store.hpp"

namespace jix::slots {
namespace {

// Returns the managed label by reference, for the caller to append to a container.
Gtk::Label& makeLabel(const std::string& text, std::initializer_list<const char*> classes) {
  auto* label = Gtk::make_managed<Gtk::Label>(gtk::toUstring(text));
  label->set_xalign(0);
  label->set_wrap(true);
  for (const char* name : classes) label->add_css_class(name);
  return *label;
}

// An absent text hides the label and leaves its old text in place.
void setTexts(Gtk::Label& label, const std::optional<std::string>& text) {
  label.set_visible(text.has_value());
  if (text) label.set_text(gtk::toUstring(*text));
}

}  // namespace

RoomScoutView::RoomScoutView(RoomScoutStore& store, platform::Scheduler& scheduler,
                             std::function<void(std::string)> command)
    : store_(store), command_(std::move(command)), redraw_(scheduler, [this] { render(); }) {
  set_name(RoomScoutPanelState::kId);
  add_css_class("jix-room-scout");
  // Horizontal scrolling is never used, so the content's width follows the window, and with it the
  // grid's column count.
  set_policy(Gtk::PolicyType::NEVER, Gtk::PolicyType::AUTOMATIC);
  set_overlay_scrolling(false);
  set_hexpand(true);
  set_vexpand(true);
  content_.set_margin_bottom(8);
  set_child(content_);

  // Header: status and coverage, then the scan controls.
  status_.set_name(RoomScoutPanelState::kStatusId);
  status_.add_css_class("subheadline");
  status_.add_css_class("bold");
  status_.set_xalign(0);
  status_.set_wrap(true);
  coverage_.add_css_class("caption");
  coverage_.add_css_class("jix-secondary");
  coverage_.set_xalign(0);
  statusColumn_.append(status_);
  statusColumn_.append(coverage_);
  statusColumn_.set_hexpand(true);
  statusColumn_.set_valign(Gtk::Align::CENTER);
  header_.append(statusColumn_);
  pause_.set_name(RoomScoutPanelState::kPauseId);
  pause_.set_valign(Gtk::Align::CENTER);
  // Pause and refresh both go through sendCommand; the flag picks which command is built.
  pause_.signal_clicked().connect([this] { sendCommand(true); });
  header_.append(pause_);
  auto* refreshIcon = Gtk::make_managed<Gtk::Image>();
  gtk::setSymbol(*refreshIcon, "arrow.clockwise");
  refresh_.set_child(*refreshIcon);
  refresh_.set_name(RoomScoutPanelState::kRefreshId);
  refresh_.set_size_request(44, 44);
  refresh_.set_valign(Gtk::Align::CENTER);
  gtk::setAccessibleLabel(refresh_, RoomScoutPanelState::kRefreshLabel);
  refresh_.set_tooltip_text(RoomScoutPanelState::kRefreshLabel);
  refresh_.signal_clicked().connect([this] { sendCommand(false); });
  header_.append(refresh_);
  content_.append(header_);

  thorEmpty_.add_css_class("subheadline");
  thorEmpty_.add_css_class("jix-secondary");
  thorEmpty_.set_xalign(0);
  thorEmpty_.set_wrap(true);
  thorEmpty_.set_margin_top(8);
  thorEmpty_.set_margin_bottom(8);
  content_.append(thorEmpty_);

  progress_.add_css_class("jix-room-progress");
  list_.append(progress_);

  period_.set_name(RoomScoutPanelState::kPeriodId);
  period_.add_css_class("linked");
  gtk::setAccessibleLabel(period_, RoomScoutPanelState::kPeriodLabel);
  for (std::size_t index = 0; index < periodButtons_.size(); ++index) {
    Gtk::ToggleButton& button = periodButtons_[index];
    button.set_hexpand(true);
    // Joining every button to the first makes them a radio group, so activating one deactivates
    // the others.
    if (index > 0) button.set_group(periodButtons_[0]);
    button.signal_toggled().connect([this, index] {
      // Only the button that becomes active acts, because the one switched off also emits toggled
      // and render's own set_active calls are skipped. The index picks from kCases, so the buttons
      // follow ScoutPeriod's case order.
      if (rendering_ || !periodButtons_[index].get_active()) return;
      store_.setPeriod(baccarat::RawValues<ScoutPeriod>::kCases[index].first);
    });
    period_.append(button);
  }
  list_.append(period_);

  sort_.set_name(RoomScoutPanelState::kSortId);
  gtk::setAccessibleLabel(sort_, RoomScoutPanelState::kSortLabel);
  sort_.property_selected().signal_changed().connect([this] {
    const guint selected = sort_.get_selected();
    // An out-of-range position is ignored, such as the invalid position a dropdown reports when
    // nothing is selected.
    if (rendering_ || selected >= baccarat::RawValues<ScoutSort>::kCases.size()) return;
    store_.setSort(baccarat::RawValues<ScoutSort>::kCases[selected].first);
  });
  sortRow_.append(sort_);
  matchCount_.set_name(RoomScoutPanelState::kMatchCountId);
  matchCount_.add_css_class("caption");
  matchCount_.add_css_class("jix-secondary");
  matchCount_.set_hexpand(true);
  matchCount_.set_xalign(1);
  sortRow_.append(matchCount_);
  list_.append(sortRow_);

  for (std::size_t index = 0; index < boundEntries_.size(); ++index) {
    auto* column = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::VERTICAL, 5);
    column->set_size_request(static_cast<int>(RoomScoutPanelModel::kBoundFieldWidth), -1);
    column->set_hexpand(true);
    // Labels, ids and entries share the index, so the three arrays stay in the same order.
    auto& label = makeLabel(RoomScoutPanelState::kBoundLabels[index], {"jix-room-field-label", "jix-secondary"});
    column->append(label);
    Gtk::Entry& entry = boundEntries_[index];
    entry.set_name(RoomScoutPanelState::kBoundIds[index]);
    entry.set_placeholder_text("—");
    entry.add_css_class("jix-room-field");
    entry.set_size_request(-1, 40);
    // A bound is a few digits: without this an entry asks for room for about twenty characters,
    // and the three would leave their row long before their 145-point columns have to. The
    // entry still fills its column.
    entry.set_width_chars(4);
    entry.set_max_width_chars(4);
    gtk::setAccessibleLabel(entry, RoomScoutPanelState::kBoundLabels[index]);
    entry.signal_changed().connect([this, index] {
      if (rendering_) return;
      std::string text = boundEntries_[index].get_text();
      // Index 0 sets the minimum return, 1 the maximum return, and every later index the minimum
      // volume; the entry's raw text is handed over as typed.
      switch (index) {
        case 0: store_.setMinimumReturn(std::move(text)); break;
        case 1: store_.setMaximumReturn(std::move(text)); break;
        default: store_.setMinimumVolume(std::move(text)); break;
      }
    });
    column->append(entry);
    bounds_.append(*column);
  }
  list_.append(bounds_);

  grid_.set_name(RoomScoutPanelState::kGridId);
  grid_.set_column_spacing(12);
  grid_.set_row_spacing(12);
  grid_.set_column_homogeneous(true);
  list_.append(grid_);
  empty_.set_name(RoomScoutPanelState::kEmptyId);
  empty_.add_css_class("subheadline");
  empty_.add_css_class("jix-secondary");
  empty_.set_xalign(0);
  empty_.set_wrap(true);
  empty_.set_margin_top(8);
  empty_.set_margin_bottom(8);
  list_.append(empty_);
  footnote_.set_text(RoomScoutPanelState::kFootnote);
  footnote_.add_css_class("caption");
  footnote_.add_css_class("jix-secondary");
  footnote_.set_xalign(0);
  footnote_.set_wrap(true);
  list_.append(footnote_);
  content_.append(list_);

  // Reaching the bottom edge lets the next batch of cards be built.
  signal_edge_reached().connect([this](Gtk::PositionType edge) {
    if (edge == Gtk::PositionType::BOTTOM) showMoreCards();
  });
  // The closing render fills the widgets at once instead of waiting for the first store change.
  storeConnection_ = store_.changed.connect([this] { redraw_.request(); });
  render();
}

RoomScoutView::~RoomScoutView() = default;

void RoomScoutView::showMoreCards() {
  // A new batch is allowed only when the cards shown have reached the limit. For a limit of 60
  // with 60 shown, the limit grows by kCardBatch; with 45 shown the model had no more, and
  // scrolling to the end again does nothing.
  if (shownCards_.size() < cardLimit_) return;
  cardLimit_ += kCardBatch;
  redraw_.request();
}

void RoomScoutView::renderNow() {
  // request followed by flush makes render run before this returns.
  redraw_.request();
  redraw_.flush();
}

void RoomScoutView::size_allocate_vfunc(int width, int height, int baseline) {
  Gtk::ScrolledWindow::size_allocate_vfunc(width, height, baseline);
  // The grid's columns follow the width; a redraw follows only when their number would change.
  // The bound fields find their arrangement themselves, in the allocation.
  if (width <= 0 || width == width_) return;
  // The first real width always redraws. After that, a width change redraws only when the column
  // count changes; a small widening within the same count just records the width.
  const bool relayout = width_ < 0 || RoomScoutPanelModel::columns(width) != RoomScoutPanelModel::columns(width_);
  width_ = width;
  if (relayout) redraw_.request();
}

void RoomScoutView::sendCommand(bool pauseButton) {
  // The state is read at the press, not at the last redraw: the scan may have moved on since.
  const std::string& scan = store_.state();
  command_(
      std::string(pauseButton ? RoomScoutPanelModel::pauseCommand(scan) : RoomScoutPanelModel::refreshCommand(scan)));
}

void RoomScoutView::render() {
  const RoomScoutPanelState state = RoomScoutPanelModel::state(store_, cardLimit_);
  // Before the first allocation the panel lays out for the narrowest form.
  const double width = width_ > 0 ? width_ : 0;
  // rendering_ must be cleared on both return paths below, or every later user edit would be
  // ignored.
  rendering_ = true;
  status_.set_text(gtk::toUstring(state.status));
  setTexts(coverage_, state.coverage);
  pause_.set_visible(state.pauseTitle.has_value());
  if (state.pauseTitle) pause_.set_label(gtk::toUstring(*state.pauseTitle));
  refresh_.set_visible(state.showsControls);
  thorEmpty_.set_visible(state.isThor);
  list_.set_visible(!state.isThor);
  if (state.isThor) {
    thorEmpty_.set_text(gtk::toUstring(state.emptyText));
    // renderCards still runs while the list is hidden, so the grid's kept cards follow the state.
    renderCards(state, RoomScoutPanelModel::columns(width));
    rendering_ = false;
    return;
  }

  progress_.set_visible(state.progress.has_value());
  if (state.progress) progress_.set_fraction(*state.progress);
  for (std::size_t index = 0; index < periodButtons_.size(); ++index) {
    periodButtons_[index].set_label(gtk::toUstring(state.periodTitles[index]));
    periodButtons_[index].set_active(static_cast<int>(index) == state.periodIndex);
  }
  // The dropdown's model is built once, from the first render's titles; later renders only move
  // the selection.
  if (!sort_.get_model()) {
    std::vector<Glib::ustring> titles;
    for (const auto& title : state.sortTitles) titles.push_back(gtk::toUstring(title));
    sort_.set_model(Gtk::StringList::create(titles));
  }
  // Setting the selection emits the changed signal, which rendering_ makes the handler skip.
  sort_.set_selected(static_cast<guint>(state.sortIndex));
  matchCount_.set_text(gtk::toUstring(state.matchCount));
  for (std::size_t index = 0; index < boundEntries_.size(); ++index) {
    // Only a text that differs is put back, so the cursor stays where the user types.
    if (std::string(boundEntries_[index].get_text()) != state.bounds[index]) {
      boundEntries_[index].set_text(gtk::toUstring(state.bounds[index]));
    }
  }
  empty_.set_visible(state.cards.empty());
  empty_.set_text(gtk::toUstring(state.emptyText));
  renderCards(state, RoomScoutPanelModel::columns(width));
  rendering_ = false;
}

void RoomScoutView::renderCards(const RoomScoutPanelState& state, int columns) {
  grid_.set_visible(!state.cards.empty());
  // A scan may list thousands of rooms: cards are made a batch at a time (the model builds no
  // more), the next batch when the list is scrolled to its end.
  const std::vector<RoomScoutCardState>& cards = state.cards;
  // An unchanged list at an unchanged column count keeps the existing widgets.
  if (cards == shownCards_ && columns == shownColumns_) return;
  while (Gtk::Widget* child = grid_.get_first_child()) grid_.remove(*child);
  for (std::size_t index = 0; index < cards.size(); ++index) {
    // Cards fill the grid row by row: with 3 columns, index 5 goes to column 2 of row 1.
    grid_.attach(makeCard(cards[index]), static_cast<int>(index) % columns, static_cast<int>(index) / columns);
  }
  // Columns are as wide as the width divides, however few rooms there are: empty cells keep the
  // first row's share when it is not full.
  for (auto index = static_cast<int>(cards.size()); index < columns; ++index) {
    auto* filler = Gtk::make_managed<Gtk::Box>();
    filler->set_hexpand(true);
    grid_.attach(*filler, index, 0);
  }
  // These are what the next call compares against and what builtCards counts.
  shownCards_ = cards;
  shownColumns_ = columns;
}

std::size_t RoomScoutView::builtCards() const { return shownCards_.size(); }

Gtk::Widget& RoomScoutView::makeCard(const RoomScoutCardState& card) {
  auto* box = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::VERTICAL, 10);
  box->add_css_class("jix-room-card");
  box->set_hexpand(true);
  box->set_valign(Gtk::Align::CENTER);
  auto* top = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::VERTICAL, 16);
  auto* heading = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::VERTICAL, 3);
  heading->append(makeLabel(card.title, {"jix-room-title"}));
  heading->append(makeLabel(card.figureLabel, {"jix-room-figure-label", "jix-secondary"}));
  top->append(*heading);
  // Rate and bet appear only when both are present.
  if (card.rate && card.bet) {
    auto* figures = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::VERTICAL, 5);
    figures->append(makeLabel(*card.rate, {"jix-room-rate"}));
    figures->append(makeLabel(*card.bet, {"jix-room-field-label", "jix-secondary"}));
    top->append(*figures);
  }
  auto* choose = Gtk::make_managed<Gtk::Button>();
  choose->set_name(card.chooseId);
  auto* chooseLabel = Gtk::make_managed<Gtk::Label>(gtk::toUstring(card.chooseTitle));
  chooseLabel->add_css_class("jix-room-choose");
  choose->set_child(*chooseLabel);
  choose->set_size_request(70, 44);
  choose->set_hexpand(true);
  // The room number is captured by value, because the card state does not outlive the rebuild.
  choose->signal_clicked().connect([this, number = card.number] { store_.choose(number); });
  top->append(*choose);
  box->append(*top);

  // A selected card asks its question with cancel and confirm buttons below it.
  if (card.selected) {
    box->append(makeLabel(card.question, {"subheadline", "bold"}));
    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 8);
    auto* cancel = Gtk::make_managed<Gtk::Button>(RoomScoutPanelState::kCancelTitle);
    cancel->signal_clicked().connect([this] { store_.cancelSelection(); });
    row->append(*cancel);
    auto* confirm = Gtk::make_managed<Gtk::Button>(RoomScoutPanelState::kConfirmTitle);
    confirm->set_name(RoomScoutPanelState::kConfirmId);
    confirm->add_css_class("suggested-action");
    // The store answers whether it took the candidate; the redraw shows either outcome.
    confirm->signal_clicked().connect([this] { static_cast<void>(store_.confirmSelection()); });
    row->append(*confirm);
    box->append(*row);
  }
  // A confirmed card shows a mint check mark beside its text.
  if (card.confirmed) {
    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 6);
    row->set_name(RoomScoutPanelState::kConfirmedId);
    row->add_css_class("jix-tint-mint");
    auto* icon = Gtk::make_managed<Gtk::Image>();
    gtk::setSymbol(*icon, "checkmark.circle.fill");
    icon->set_valign(Gtk::Align::START);
    row->append(*icon);
    row->append(makeLabel(card.confirmedText, {"subheadline"}));
    box->append(*row);
  }
  return *box;
}

}  // namespace jix::slots
