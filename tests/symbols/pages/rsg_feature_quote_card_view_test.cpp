#include "symbols/pages/rsg_feature_quote_card_view.hpp"

#include <gtest/gtest.h>

#include "support/gtk/fitted_label_lookup.hpp"
#include "symbols/symbol_view_fixture.hpp"

namespace jix::symbols::test {
namespace {

using RsgFeatureQuoteCardViewTest = SymbolViewTest;

// A price too wide for its tile shows whole in a smaller size before it ends in an ellipsis.
TEST_F(RsgFeatureQuoteCardViewTest, ALongPriceShrinksInANarrowTile) {
  RsgFeatureQuoteCardView view;
  view.render(
      RsgFeatureQuoteCard::make({"thor", {{"free", 12'345, false}, {"super", 9'999'999'999, true}}, {}, 1}, false));
  window_.set_child(view);
  window_.set_default_size(400, 200);
  shoot("feature-quote-narrow");
  JixFittedLabel* price = jix::test::findFittedLabel(view, "99999999.99");
  ASSERT_NE(price, nullptr);
  EXPECT_LT(price->fitted().scale, 1) << price->get_width();
  EXPECT_FALSE(price->fitted().ellipsized) << price->get_width();
  EXPECT_TRUE(jix::test::shrinksDownTo(*price, 0.6));
  window_.unset_child();
}

}  // namespace
}  // namespace jix::symbols::test
