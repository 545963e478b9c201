/*
 * Keeps one catalogue card per plan of the selected game. Each bind rebinds every card, but
 * rearranges the grid only when the list of plans or the column count changes.
 */
#include "strategy/pages/strategy_catalogue_plans_view.hpp"

#include <algorithm>

#include "strategy/pages/strategy_plan_choices.hpp"

namespace jix::strategy {

StrategyCataloguePlans::StrategyCataloguePlans(StrategyPlanModel& model, StrategyDisclosureMemory& disclosures)
    : StrategyTileGrid(14, true), model_(model), disclosures_(disclosures) {}

void StrategyCataloguePlans::bind(double width) {
  const auto kinds = StrategyPlanRules::catalogueKinds(model_.selectedGame());
  // Columns fit the width with 280-point tiles and 14-point gaps. They never exceed the number of
  // plans and never fall below one.
  const int columns =
      std::max(1, std::min<int>(static_cast<int>(kinds.size()), StrategyPlanChoices::adaptiveColumns(width, 280, 14)));
  // Erasing the map entry means a plan that comes back later gets a freshly built card.
  std::erase_if(cards_,
                [&](const auto& card) { return std::find(kinds.begin(), kinds.end(), card.first) == kinds.end(); });
  std::vector<Gtk::Widget*> cards;
  for (const JixStrategyKind kind : kinds) {
    StrategyCatalogueCard*& card = cards_[kind];
    if (card == nullptr) card = Gtk::make_managed<StrategyCatalogueCard>(model_, kind, disclosures_);
    card->bind();
    cards.push_back(card);
  }
  // Cards of plans the game does not offer leave the grid here, and go with it.
  if (kinds != shown_ || columns != columns_) {
    arrange(cards, columns);
    shown_ = kinds;
    columns_ = columns;
  }
}

}  // namespace jix::strategy
