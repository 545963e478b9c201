/*
 * Builds one page holding a full and a compact SlotSymbolDockStatusView over the same store, plus
 * an RsgFeatureQuoteCardView. It checks the texts the views show before and after a captured icon
 * and a matching board arrive. It also checks that the settings button runs the callback passed to
 * the full view.
 */
#include "symbols/pages/slot_symbol_dock_status_view.hpp"

#include <gtest/gtest.h>

#include "symbols/pages/rsg_feature_quote_card_view.hpp"
#include "symbols/png_sample.hpp"
#include "symbols/symbol_view_fixture.hpp"

namespace jix::symbols::test {
namespace {

using jix::test::shownTexts;

using SlotSymbolDockStatusViewTest = SymbolViewTest;

TEST_F(SlotSymbolDockStatusViewTest, ShowsTheAlertTheChipsAndThePrices) {
  store().switchMember(kKey, now());
  ASSERT_TRUE(store().set(rule({{"eye", 2}, {"coin", 3}}), "seth", now()));
  int opened = 0;
  Gtk::Box page(Gtk::Orientation::VERTICAL, 16);
  page.set_margin(16);
  // The callback only counts presses of the open-settings button.
  SlotSymbolDockStatusView full(store(), "seth", false, [&] { ++opened; });
  SlotSymbolDockStatusView compact(store(), "seth", true, [] {});
  RsgFeatureQuoteCardView prices;
  // The free option's 12,345 cents is expected to appear on the card as 123.45.
  prices.render(RsgFeatureQuoteCard::make(
      {"thor", {{"free", 12'345, true}, {"super", 99'900, false}}, std::string("free"), now()}, false));
  page.append(full);
  page.append(compact);
  page.append(prices);
  window_.set_child(page);
  window_.set_default_size(520, 560);

  EXPECT_EQ(shownTexts(full).front(), "等待連接遊戲");
  shoot("dock-waiting");

  // A captured icon for the first chip, then a matching board.
  auto art = packet("art");
  art["symbol"] = "eye";
  art["variant"] = "main";
  art["png"] = base64(pngHeader(32, 32));
  EXPECT_TRUE(receive(art));  // written, though the sample is not a whole image
  // Two eyes and three coins meet both conditions of the saved rule.
  ASSERT_TRUE(receive(ready(board({4, 4, 1, 1, 1}, "spin-1", now()))));
  store().refreshClock();
  const auto texts = shownTexts(full);
  EXPECT_EQ(texts.front(), "圖案達標");
  EXPECT_NE(std::find(texts.begin(), texts.end(), "2 / 2"), texts.end());
  EXPECT_NE(std::find(texts.begin(), texts.end(), "最近達標 · 眼睛 2/2 · 金幣 3/3"), texts.end());
  // The compact view carries the met counts as a single detail line, with no chips.
  EXPECT_NE(std::find(shownTexts(compact).begin(), shownTexts(compact).end(), "眼睛 2/2 · 金幣 3/3"),
            shownTexts(compact).end());
  EXPECT_NE(std::find(shownTexts(prices).begin(), shownTexts(prices).end(), "123.45"), shownTexts(prices).end());
  click(full, "symbol-open-settings");
  EXPECT_EQ(opened, 1);
  shoot("dock-alert");
}

}  // namespace
}  // namespace jix::symbols::test
