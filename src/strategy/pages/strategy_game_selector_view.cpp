#include "strategy/pages/strategy_game_selector_view.hpp"

#include <glibmm/main.h>
#include <gtkmm/adjustment.h>

#include "gtk/widget_support.hpp"
#include "strategy/pages/strategy_layout_widget.hpp"
#include "strategy/pages/strategy_plan_rules.hpp"

namespace jix::strategy {

StrategyGameSelector::StrategyGameSelector(std::function<void(JixStrategyGame)> choose) {
  // Tiles that do not fit one row wrap into even rows: a row cut at the page's edge would hide
  // the last games with nothing to say the row scrolls.
  row_.set_halign(Gtk::Align::START);
  row_.set_margin_top(2);
  row_.set_margin_bottom(2);
  for (const JixStrategyGame game : StrategyPlanRules::selectorOrder()) {
    const std::string raw(rawValue(game));
    auto* card = Gtk::make_managed<JixGameSelectCardWidget>();
    Gtk::Button& button = layout::plainButton(*card, "strategy-game-" + raw, [choose, game] { choose(game); });
    // The button adds nothing around the tile, so the row's columns count the tile's own width.
    button.add_css_class("jix-game-tile");
    gtk::setAccessibleLabel(button, title(game));
    tiles_.push_back({game, &button, card, std::nullopt});
  }
  set_name("strategy-game");
  set_policy(Gtk::PolicyType::AUTOMATIC, Gtk::PolicyType::NEVER);
  set_child(row_);
  set_propagate_natural_height(true);
  // Keep the selection in view whenever the row's size settles (first layout, resizes); the
  // user's own scrolling changes only the value and is left alone.
  get_hadjustment()->signal_changed().connect([this, alive = std::weak_ptr<int>(alive_)] {
    // The adjustment changes while the viewport is being laid out; a value set then is lost, so
    // the centring waits for the layout to finish.
    Glib::signal_idle().connect_once([this, alive] {
      if (alive.lock()) centreSelection();
    });
  });
}

void StrategyGameSelector::bind(JixStrategyGame selected, bool compact, int columns,
                                const std::optional<std::string>& detectedGame) {
  for (Tile& tile : tiles_) {
    const std::string raw(rawValue(tile.game));
    const JixGameSelectCard card{raw, tile.game == selected, compact, detectedGame == raw};
    const bool same = tile.shown && tile.shown->selected == card.selected && tile.shown->compact == card.compact &&
                      tile.shown->detected == card.detected;
    if (same) continue;
    tile.card->render(card);
    if (!tile.shown || tile.shown->selected != card.selected)
      gtk::setAccessibleValue(*tile.button, card.selected ? "已選擇" : "");
    tile.shown = card;
  }
  selected_ = nullptr;
  for (const Tile& tile : tiles_) {
    if (tile.game == selected) selected_ = tile.button;
  }
  if (columns != columns_) {
    std::vector<Gtk::Widget*> buttons;
    for (const Tile& tile : tiles_) buttons.push_back(tile.button);
    row_.arrange(buttons, columns);
    columns_ = columns;
  }
}

void StrategyGameSelector::centreSelection() {
  if (!selected_ || selected_->get_width() <= 0) return;
  auto adjustment = get_hadjustment();
  double x = 0;
  double y = 0;
  // Measured against the row itself: the viewport around it has already moved by the offset.
  if (!selected_->translate_coordinates(row_, 0, 0, x, y)) return;
  if (adjustment->get_page_size() <= 0) return;
  // GTK 4.8 has no scroll-to-child: the offset that centres the tile is set directly.
  adjustment->set_value(StrategyPlanRules::centredOffset(x, selected_->get_width(), adjustment->get_page_size(),
                                                         adjustment->get_upper()));
}

}  // namespace jix::strategy
