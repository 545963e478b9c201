#include "companion/jix_visual_round_history_view.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include <gtkmm/window.h>

#include "companion/page_view_support.hpp"
#include "gtk/jix_first_fitting_form.hpp"
#include "support/gtk/fitted_label_lookup.hpp"
#include "support/gtk/widget_lookup.hpp"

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

JixRoundCard closedCard(const std::string& round, const std::string& net) {
  return {.id = "game-round-" + round,
          .icon = "checkmark.circle.fill",
          .title = "局號 #" + round,
          .titleWord = "局號",
          .titleSerial = "#" + round,
          .timeLine = "21:05・已結算",
          .net = net,
          .open = false,
          .cost = {},
          .payout = {},
          .after = {},
          .room = std::nullopt,
          .serialNote = std::nullopt};
}

// A list of closed cards, without a notice or a trace.
JixVisualRoundHistoryState cardsState(std::vector<JixRoundCard> cards) {
  return {.incomplete = std::nullopt, .cards = std::move(cards), .traceAbove = false, .traceBelow = false};
}

// A new round in a full list moves every card's contents down one: the cards stay the same
// widgets and show the new rounds.
TEST(JixVisualRoundHistory, NewRoundsOfTheSameShapeAreBoundToTheSameCards) {
  JixVisualRoundHistory history;
  history.render(cardsState({closedCard("2", "+5.00"), closedCard("1", "-2.00")}), {});
  const std::vector<Gtk::Widget*> before = test::widgetsUnder(history);
  history.render(cardsState({closedCard("3", "+7.50"), closedCard("2", "+5.00")}), {});
  EXPECT_EQ(test::widgetsUnder(history), before);
  EXPECT_TRUE(test::showsText(history, "局號 #3"));
  EXPECT_TRUE(test::showsText(history, "+7.50"));
  EXPECT_FALSE(test::showsText(history, "局號 #1"));
  EXPECT_NE(test::findWidget(history, "game-round-3"), nullptr);
  EXPECT_EQ(test::findWidget(history, "game-round-1"), nullptr);
}

// Each change of shape shows its new parts, and the first state drawn again shows exactly what it
// showed first.
TEST(JixVisualRoundHistory, AChangeOfShapeShowsTheNewPartsAndGoesBackWhole) {
  struct Case {
    const char* name;
    std::vector<JixRoundCard> cards;
    std::vector<std::string> shown;
  };
  JixRoundCard open = closedCard("2", "+5.00");
  open.open = true;
  open.cost = "10.00";
  open.payout = "15.00";
  open.after = "105.00";
  open.room = "機台 #7";
  JixRoundCard oneForm = closedCard("2", "+5.00");
  oneForm.titleWord.reset();
  oneForm.title = "第 2 局";
  const std::vector<Case> cases{
      {"a third round", {closedCard("3", "+1.00"), closedCard("2", "+5.00"), closedCard("1", "-2.00")}, {"局號 #3"}},
      {"one round", {closedCard("2", "+5.00")}, {"局號 #2"}},
      {"an opened card", {open, closedCard("1", "-2.00")}, {"10.00", "15.00", "105.00", "機台 #7"}},
      {"a one-form title", {oneForm, closedCard("1", "-2.00")}, {"第 2 局"}},
  };
  const JixVisualRoundHistoryState first = cardsState({closedCard("2", "+5.00"), closedCard("1", "-2.00")});
  JixVisualRoundHistory history;
  history.render(first, {});
  const std::vector<std::string> firstTexts = test::shownTexts(history);
  for (const Case& row : cases) {
    history.render(cardsState(row.cards), {});
    for (const std::string& text : row.shown) EXPECT_TRUE(test::showsText(history, text)) << row.name << ": " << text;
    EXPECT_EQ(test::fittedWithClass(history, "jix-round-net").size(), row.cards.size()) << row.name;
    history.render(first, {});
    EXPECT_EQ(test::shownTexts(history), firstTexts) << row.name;
  }
}

}  // namespace
}  // namespace jix::slots
