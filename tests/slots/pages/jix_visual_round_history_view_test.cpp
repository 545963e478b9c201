#include "slots/pages/jix_visual_round_history_view.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include <gtkmm/window.h>

#include "gtk/jix_first_fitting_form.hpp"
#include "slots/pages/page_view_support.hpp"
#include "support/gtk/fitted_label_lookup.hpp"

namespace jix::slots {
namespace {

// An open RSG round card with figures as wide as a long session makes them.
JixVisualRoundHistoryState openCard() {
  return {.incomplete = std::nullopt,
          .cards = {{.id = "game-round-r1",
                     .icon = "checkmark.circle.fill",
                     .title = "局號 #12345678",
                     .titleWord = "局號",
                     .titleSerial = "#12345678",
                     .timeLine = "21:05・已結算",
                     .net = "+1,234,567,890.00",
                     .open = true,
                     .cost = "9,876,543,210.00",
                     .payout = "1,234,567,890.00",
                     .after = "8,765,432,109.00",
                     .room = std::nullopt,
                     .serialNote = std::nullopt}}};
}

// The card's figures shrink in a narrow card before they are cut: the net result, the two
// labelled amounts and the balance after the round. The narrow card is saved
// (screenshots/visual-history-narrow.png) for a look.
TEST(JixVisualRoundHistory, FiguresShortOfRoomShrinkBeforeTheyAreCut) {
  Gtk::Window window;
  test::styleWindow(window);
  JixVisualRoundHistory history;
  history.render(openCard(), {});
  window.set_child(history);
  test::showAtWidth(window, history, 300, 400);
  test::runMainLoop(200'000);
  test::saveScreenshot(window, "visual-history-narrow");
  std::vector<JixFittedLabel*> figures = test::fittedWithClass(history, "jix-round-net");
  for (JixFittedLabel* amount : test::fittedWithClass(history, "jix-round-amount")) figures.push_back(amount);
  ASSERT_EQ(figures.size(), 4U);
  for (JixFittedLabel* figure : figures) {
    EXPECT_TRUE(test::shrinksInsteadOfCutting(*figure->get_parent(), *figure));
  }
  window.unset_child();
}

// Too narrow for "局號 #S" on one line, the title puts the word above "#S", which then shrinks
// rather than losing digits.
TEST(JixVisualRoundHistory, TheStackedSerialShrinksBeforeItIsCut) {
  Gtk::Window window;
  JixVisualRoundHistory history;
  history.render(openCard(), {});
  window.set_child(history);
  window.present();
  const auto serials = test::fittedWithClass(history, "jix-round-title");
  ASSERT_EQ(serials.size(), 1U);
  JixFittedLabel& serial = *serials.front();
  auto* forms = dynamic_cast<JixFirstFittingForm*>(serial.get_parent()->get_parent());
  ASSERT_NE(forms, nullptr);
  test::allocateWidth(*forms, test::naturalTextWidth(serial) * 9 / 10);
  EXPECT_EQ(forms->chosen(), 1U);
  EXPECT_EQ(serial.label().get_text().raw(), "#12345678");
  EXPECT_LT(serial.fitted().scale, 1);
  EXPECT_FALSE(serial.fitted().ellipsized);
  window.unset_child();
}

}  // namespace
}  // namespace jix::slots
