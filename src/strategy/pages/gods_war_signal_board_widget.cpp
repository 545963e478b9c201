/*
 * Shows the signals of a Gods-of-War result as tiles in a grid, plus a panel for the newest signal
 * event. Tiles are kept by signal kind across binds, and a tile repaints only when its signal has
 * changed. On the compact board the grid sits in a horizontally scrolling window, and each tile is
 * wrapped in a fixed-width holder, which then takes the tile's place in the grid. bind places or
 * drops the grid and the latest-event panel within the board's own order.
 */
#include "strategy/pages/gods_war_signal_board_widget.hpp"

#include <algorithm>
#include <string>

#include "gtk/jix_box_order.hpp"
#include "gtk/jix_fixed_width.hpp"
#include "strategy/pages/strategy_layout_widget.hpp"

namespace jix::strategy {
namespace {

JixColourKey signalTint(const JixGodsWarSignal& signal) {
  return signal.triggered ? JixColourKey::gold : JixColourKey::accent;
}

const char* signalMark(const JixGodsWarSignal& signal) {
  return signal.triggered ? "checkmark.circle.fill" : "waveform.path";
}

// The tile's place in the grid: the tile itself, or on the compact board the holder that keeps
// its width.
Gtk::Widget& signalCell(GodsWarSignalTile& tile, bool compact) { return compact ? *tile.get_parent() : tile; }

}  // namespace

GodsWarSignalTile::GodsWarSignalTile(const JixGodsWarSignal& signal, bool compact) {
  const JixColourKey tint = signalTint(signal);
  // The widget name is taken from the signal's id.
  set_name("gods-signal-" + std::string(signal.id()));
  Gtk::Box& content = layout::column(8);
  content.set_margin(12);
  Gtk::Box& top = layout::row(6);
  name_ = &layout::text(signal.title, layout::Font::captionBold);
  name_->set_hexpand(true);
  top.append(*name_);
  mark_ = &layout::symbol(signalMark(signal), tint);
  top.append(*mark_);
  content.append(top);
  value_ = &layout::fittedFigure(signal.value, compact ? 15 : 18, 0.7, tint);
  content.append(*value_);
  bar_ = &layout::bar(signal.progress, tint, 4);
  content.append(*bar_);
  // The compact tile has no condition label, which is why bind checks condition_ for null.
  if (!compact) {
    condition_ = &layout::text(signal.condition, layout::Font::caption, JixColourKey::secondary);
    content.append(*condition_);
  }
  append(content);
  set_hexpand(!compact);
  // shown_ is still empty here, so this first bind paints every part, including the panel's tint
  // and triggered state.
  bind(signal);
}

void GodsWarSignalTile::bind(const JixGodsWarSignal& signal) {
  // Binding an equal signal returns at once, so a new result that leaves this signal unchanged
  // costs nothing.
  if (shown_ == signal) return;
  const JixColourKey tint = signalTint(signal);
  render(JixPanel{tint, signal.triggered});
  layout::setText(*name_, signal.title);
  layout::setSymbol(*mark_, signalMark(signal), tint);
  value_->setText(signal.value);
  layout::setTint(value_->label(), tint);
  layout::setBar(*bar_, signal.progress, tint);
  if (condition_ != nullptr) layout::setText(*condition_, signal.condition);
  shown_ = signal;
}

GodsWarSignalBoard::GodsWarSignalBoard(bool compact)
    : Gtk::Box(Gtk::Orientation::VERTICAL, 10), compact_(compact), grid_(10, !compact) {
  set_name("gods-signal-board");
  grid_.set_column_spacing(compact ? 8 : 10);
  if (compact) {
    // The row scrolls sideways only; it never scrolls vertically.
    scroller_.set_policy(Gtk::PolicyType::AUTOMATIC, Gtk::PolicyType::NEVER);
    scroller_.set_child(grid_);
  }
}

void GodsWarSignalBoard::bind(const JixStrategyResult& result) {
  bindTiles(result.signals);
  gtk::JixBoxOrder order(*this);
  Gtk::Widget* tiles = compact_ ? static_cast<Gtk::Widget*>(&scroller_) : &grid_;
  if (!result.signals.empty()) {
    order.place(*tiles);
  } else if (tiles->get_parent() == this) {
    // Held by value, so it only leaves the board.
    order.drop(tiles);
  }
  bindLatest(order, result.signalEvents);
}

void GodsWarSignalBoard::bindTiles(const std::vector<JixGodsWarSignal>& signals) {
  // Tiles are matched by kind: unknown kinds are created, matching ones are rebound, and kinds
  // that are gone have their cell removed from the grid.
  tiles_.show(
      signals, [](const JixGodsWarSignal& signal) { return signal.kind; },
      [this](const JixGodsWarSignal& signal) -> GodsWarSignalTile& {
        auto* tile = Gtk::make_managed<GodsWarSignalTile>(signal, compact_);
        // In the scrolling row every tile keeps exactly its width: a long figure shrinks instead
        // of widening its tile.
        if (compact_) Gtk::make_managed<JixFixedWidth>(150, *tile);
        return *tile;
      },
      [](GodsWarSignalTile& tile, const JixGodsWarSignal& signal) { tile.bind(signal); },
      [this](GodsWarSignalTile& tile) { grid_.remove(signalCell(tile, compact_)); });
  std::vector<Gtk::Widget*> cells;
  for (GodsWarSignalTile* tile : tiles_.children()) cells.push_back(&signalCell(*tile, compact_));
  const int count = static_cast<int>(cells.size());
  // The compact board puts every tile in one row. Otherwise at most three columns are used, for
  // example five signals give three columns over two rows, and two signals give two columns.
  grid_.arrange(cells, compact_ ? count : std::min(3, count));
  // The cells give the places on screen; the children's order gives the order of keyboard focus
  // and of assistive technology, which read the signals in their order too.
  Gtk::Widget* previous = nullptr;
  // Each cell's previous sibling is compared with the cell before it in the list, and only cells
  // out of place are moved, so children that are already in order stay where they are.
  for (Gtk::Widget* cell : cells) {
    if (cell->get_prev_sibling() != previous) {
      if (previous == nullptr) {
        cell->insert_at_start(grid_);
      } else {
        cell->insert_after(grid_, *previous);
      }
    }
    previous = cell;
  }
}

void GodsWarSignalBoard::bindLatest(gtk::JixBoxOrder& order, const std::vector<JixGodsWarSignalEvent>& events) {
  if (events.empty()) {
    // With no events the latest-event panel is dropped; it is built again when an event arrives.
    order.drop(latest_);
    return;
  }
  order.keep(latest_, [this]() -> Gtk::Widget& {
    Gtk::Box& content = layout::panel(*this, JixColourKey::gold, false, 12, 5, "gods-latest-signal");
    Gtk::Box& title = layout::symbolText("bell.badge.fill", "", layout::Font::headline, JixColourKey::gold);
    // The title's label is taken as the last child of the row that symbolText builds.
    latestTitle_ = dynamic_cast<Gtk::Label*>(title.get_last_child());
    content.append(title);
    latestDetail_ =
        &layout::text("", compact_ ? layout::Font::caption : layout::Font::subheadline, JixColourKey::secondary);
    content.append(*latestDetail_);
    return *content.get_parent();
  });
  // Only the newest event, the last one in the list, is shown.
  const JixGodsWarSignalEvent& event = events.back();
  layout::setText(*latestTitle_, "最近達標 · " + event.title);
  layout::setText(*latestDetail_, event.detail);
}

}  // namespace jix::strategy
