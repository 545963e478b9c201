#include "companion/room_scout_view.hpp"

#include <memory>
#include <optional>

#include <gtkmm/gridlayoutchild.h>
#include <gtkmm/image.h>
#include <gtkmm/layoutmanager.h>
#include <gtkmm/stringlist.h>

#include "gtk/jix_box_order.hpp"
#include "gtk/widget_support.hpp"
#include "slots/store/room_scout_store.hpp"

namespace jix::slots {
namespace {

void setUpLabel(Gtk::Label& label, std::initializer_list<const char*> classes) {
  label.set_xalign(0);
  label.set_wrap(true);
  for (const char* name : classes) label.add_css_class(name);
}

Gtk::Label& makeLabel(const std::string& text, std::initializer_list<const char*> classes) {
  auto* label = Gtk::make_managed<Gtk::Label>(gtk::toUstring(text));
  setUpLabel(*label, classes);
  return *label;
}

void setTexts(Gtk::Label& label, const std::optional<std::string>& text) {
  label.set_visible(text.has_value());
  if (text) label.set_text(gtk::toUstring(*text));
}

void setText(Gtk::Label& label, const std::string& text) {
  if (label.get_text().raw() != text) label.set_text(gtk::toUstring(text));
}

// Puts `child` in the cell at `column` and `row` of `grid`: attached when new to it, else moved
// there within the grid, so that it keeps its focus.
void placeInCell(Gtk::Grid& grid, Gtk::Widget& child, int column, int row) {
  if (child.get_parent() != &grid) {
    grid.attach(child, column, row);
    return;
  }
  const auto cell = std::dynamic_pointer_cast<Gtk::GridLayoutChild>(grid.get_layout_manager()->get_layout_child(child));
  if (cell->get_column() != column) cell->set_column(column);
  if (cell->get_row() != row) cell->set_row(row);
}

}  // namespace

// A room's card: made when its room is first listed and bound to each new state of the room in
// place; the question and the confirmation are made only while they show.
class RoomScoutView::Card : public Gtk::Box {
 public:
  explicit Card(RoomScoutStore& store);
  void render(const RoomScoutCardState& card);

 private:
  RoomScoutStore& store_;
  std::optional<RoomScoutCardState> shown_;
  Gtk::Box top_{Gtk::Orientation::VERTICAL, 16};
  Gtk::Box heading_{Gtk::Orientation::VERTICAL, 3};
  Gtk::Label title_;
  Gtk::Label figureLabel_;
  Gtk::Box* figures_ = nullptr;
  Gtk::Label* rate_ = nullptr;
  Gtk::Label* bet_ = nullptr;
  Gtk::Button choose_;
  Gtk::Label chooseLabel_;
  Gtk::Label* question_ = nullptr;
  Gtk::Box* answer_ = nullptr;
  Gtk::Box* confirmed_ = nullptr;
  Gtk::Label* confirmedText_ = nullptr;
};

RoomScoutView::Card::Card(RoomScoutStore& store) : Gtk::Box(Gtk::Orientation::VERTICAL, 10), store_(store) {
  add_css_class("jix-room-card");
  set_hexpand(true);
  set_valign(Gtk::Align::CENTER);
  setUpLabel(title_, {"jix-room-title"});
  heading_.append(title_);
  setUpLabel(figureLabel_, {"jix-room-figure-label", "jix-secondary"});
  heading_.append(figureLabel_);
  top_.append(heading_);
  chooseLabel_.add_css_class("jix-room-choose");
  choose_.set_child(chooseLabel_);
  choose_.set_size_request(70, 44);
  choose_.set_hexpand(true);
  // The card chooses the room it shows at the press.
  choose_.signal_clicked().connect([this] {
    if (shown_) store_.choose(shown_->number);
  });
  top_.append(choose_);
  append(top_);
}

void RoomScoutView::Card::render(const RoomScoutCardState& card) {
  if (shown_ == card) return;
  setText(title_, card.title);
  setText(figureLabel_, card.figureLabel);
  choose_.set_name(card.chooseId);
  setText(chooseLabel_, card.chooseTitle);
  gtk::JixBoxOrder top(top_, heading_);
  if (card.rate && card.bet) {
    top.keep(figures_, [this]() -> Gtk::Box& {
      auto* figures = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::VERTICAL, 5);
      rate_ = &makeLabel({}, {"jix-room-rate"});
      bet_ = &makeLabel({}, {"jix-room-field-label", "jix-secondary"});
      figures->append(*rate_);
      figures->append(*bet_);
      return *figures;
    });
    setText(*rate_, *card.rate);
    setText(*bet_, *card.bet);
  } else {
    top.drop(figures_);
  }

  gtk::JixBoxOrder order(*this, top_);
  if (card.selected) {
    auto& question = order.keep(question_, []() -> Gtk::Label& { return makeLabel({}, {"subheadline", "bold"}); });
    setText(question, card.question);
    order.keep(answer_, [this]() -> Gtk::Box& {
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
      return *row;
    });
  } else {
    order.drop(question_);
    order.drop(answer_);
  }
  if (card.confirmed) {
    order.keep(confirmed_, [this]() -> Gtk::Box& {
      auto* row = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 6);
      row->set_name(RoomScoutPanelState::kConfirmedId);
      row->add_css_class("jix-tint-mint");
      auto* icon = Gtk::make_managed<Gtk::Image>();
      gtk::setSymbol(*icon, "checkmark.circle.fill");
      icon->set_valign(Gtk::Align::START);
      row->append(*icon);
      confirmedText_ = &makeLabel({}, {"subheadline"});
      row->append(*confirmedText_);
      return *row;
    });
    setText(*confirmedText_, card.confirmedText);
  } else {
    order.drop(confirmed_);
  }
  shown_ = card;
}

RoomScoutView::RoomScoutView(RoomScoutStore& store, platform::Scheduler& scheduler,
                             std::function<void(std::string)> command)
    : store_(store), command_(std::move(command)), redraw_(scheduler, [this] { render(); }) {
  set_name(RoomScoutPanelState::kId);
  add_css_class("jix-room-scout");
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
    if (index > 0) button.set_group(periodButtons_[0]);
    button.signal_toggled().connect([this, index] {
      if (rendering_ || !periodButtons_[index].get_active()) return;
      store_.setPeriod(platform::kRawValueCases<ScoutPeriod>[index].first);
    });
    period_.append(button);
  }
  list_.append(period_);

  sort_.set_name(RoomScoutPanelState::kSortId);
  gtk::setAccessibleLabel(sort_, RoomScoutPanelState::kSortLabel);
  sort_.property_selected().signal_changed().connect([this] {
    const guint selected = sort_.get_selected();
    if (rendering_ || selected >= platform::kRawValueCases<ScoutSort>.size()) return;
    store_.setSort(platform::kRawValueCases<ScoutSort>[selected].first);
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

  signal_edge_reached().connect([this](Gtk::PositionType edge) {
    if (edge == Gtk::PositionType::BOTTOM) showMoreCards();
  });
  storeConnection_ = store_.changed.connect([this] { redraw_.request(); });
  render();
}

RoomScoutView::~RoomScoutView() = default;

void RoomScoutView::showMoreCards() {
  if (shownCards_.size() < cardLimit_) return;
  cardLimit_ += kCardBatch;
  redraw_.request();
}

void RoomScoutView::renderNow() {
  redraw_.request();
  redraw_.flush();
}

void RoomScoutView::size_allocate_vfunc(int width, int height, int baseline) {
  Gtk::ScrolledWindow::size_allocate_vfunc(width, height, baseline);
  // The grid's columns follow the width; a redraw follows only when their number would change.
  // The bound fields find their arrangement themselves, in the allocation.
  if (width <= 0 || width == width_) return;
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
  if (!sort_.get_model()) {
    std::vector<Glib::ustring> titles;
    for (const auto& title : state.sortTitles) titles.push_back(gtk::toUstring(title));
    sort_.set_model(Gtk::StringList::create(titles));
  }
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
  if (cards == shownCards_ && columns == shownColumns_) return;
  // Rooms no longer listed go before any card takes its cell; the rest keep their cards, bound
  // in place and moved to their new cells, so that a changed figure touches one card and a card
  // keeps its focus.
  cards_.show(
      cards, [](const RoomScoutCardState& card) { return card.number; },
      [this](const RoomScoutCardState& card) -> Card& {
        auto* made = Gtk::make_managed<Card>(store_);
        made->render(card);
        return *made;
      },
      [](Card& card, const RoomScoutCardState& cardState) { card.render(cardState); },
      [this](Card& card) { grid_.remove(card); });
  std::vector<Gtk::Widget*> order;
  order.reserve(cards.size() + fillers_.size());
  for (std::size_t index = 0; index < cards.size(); ++index) {
    Card& card = *cards_.children()[index];
    placeInCell(grid_, card, static_cast<int>(index) % columns, static_cast<int>(index) / columns);
    order.push_back(&card);
  }
  // Columns are as wide as the width divides, however few rooms there are: empty cells keep the
  // first row's share when it is not full.
  const std::size_t empty = cards.size() < static_cast<std::size_t>(columns) ? columns - cards.size() : 0;
  while (fillers_.size() > empty) {
    grid_.remove(*fillers_.back());
    fillers_.pop_back();
  }
  while (fillers_.size() < empty) {
    auto* filler = Gtk::make_managed<Gtk::Box>();
    filler->set_hexpand(true);
    fillers_.push_back(filler);
  }
  for (std::size_t index = 0; index < fillers_.size(); ++index) {
    placeInCell(grid_, *fillers_[index], static_cast<int>(cards.size() + index), 0);
    order.push_back(fillers_[index]);
  }
  // The grid's children follow the cells in order, as assistive technology reads them.
  Gtk::Widget* previous = nullptr;
  for (Gtk::Widget* child : order) {
    if (child->get_prev_sibling() != previous) {
      if (previous == nullptr) {
        child->insert_at_start(grid_);
      } else {
        child->insert_after(grid_, *previous);
      }
    }
    previous = child;
  }
  shownCards_ = cards;
  shownColumns_ = columns;
}

std::size_t RoomScoutView::builtCards() const { return shownCards_.size(); }

}  // namespace jix::slots
