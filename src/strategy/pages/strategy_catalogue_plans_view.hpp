#pragma once

#include <functional>
#include <map>
#include <vector>

#include "strategy/pages/strategy_catalogue_card_view.hpp"
#include "strategy/pages/strategy_plan_model.hpp"
#include "strategy/pages/strategy_tile_grid_widget.hpp"

namespace jix::strategy {

// The catalogue's simple plans for the selected game, one card per plan in as many columns as the
// width holds. A card is kept by its plan: a plan that two games share keeps its card when the
// selection moves between them. The page moves the grid into the Gods-of-War page's disclosure and
// back, so it is held, not managed.
class StrategyCataloguePlans : public StrategyTileGrid {
 public:
  StrategyCataloguePlans(StrategyPlanModel& model, StrategyDisclosureMemory& disclosures);
  void bind(double width);

 private:
  StrategyPlanModel& model_;
  StrategyDisclosureMemory& disclosures_;
  std::map<JixStrategyKind, StrategyCatalogueCard*> cards_;
  std::vector<JixStrategyKind> shown_;
  int columns_ = 0;
};

}  // namespace jix::strategy
