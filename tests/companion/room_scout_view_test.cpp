// The room scout panel over a fixture scan, at the widths where its grid changes; each state is
// also saved as a PNG in the build tree (screenshots/room-scout-*.png) for a look.
#include "companion/room_scout_view.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include <gtkmm/adjustment.h>
#include <gtkmm/entry.h>
#include <gtkmm/grid.h>
#include <gtkmm/window.h>

#include "companion/page_view_support.hpp"
#include "slots/store/room_scout_fixture.hpp"
#include "support/fakes/manual_scheduler.hpp"

namespace jix::slots {
namespace {

using test::Verdict;

class RoomScoutViewTest : public test::RoomScoutStoreTest {
 protected:
  RoomScoutViewTest() {
    jix::test::styleWindow(window_);
    view_ = std::make_unique<RoomScoutView>(store_, scheduler_,
                                            [this](std::string command) { commands_.push_back(std::move(command)); });
    window_.set_child(*view_);
  }
  ~RoomScoutViewTest() override {
    window_.unset_child();
    view_.reset();
  }

  // Shows the panel `width` points wide and lays it out for that width.
  void showAt(int width) {
    jix::test::showAtWidth(window_, *view_, width, 900);
    settle();
  }
  // Runs the redraw the store or the width asked for, and the layout after it.
  void settle() {
    view_->renderNow();
    jix::test::runMainLoop(200'000);
  }
  Gtk::Widget* find(const std::string& name) { return jix::test::findWidget(*view_, name); }
  bool shown(const std::string& name) { return jix::test::shownUnder(*view_, name); }
  void click(const std::string& name) {
    jix::test::clickUnder(*view_, name);
    settle();
  }
  // The columns of the grid's first row.
  int gridColumns() {
    auto* grid = dynamic_cast<Gtk::Grid*>(find(RoomScoutPanelState::kGridId));
    int columns = 0;
    while (grid && grid->get_child_at(columns, 0) != nullptr) ++columns;
    return columns;
  }
  void shoot(const std::string& name) { jix::test::saveScreenshot(window_, "room-scout-" + name); }
  // The card of a room: its choose button sits in the card's top part.
  Gtk::Widget* card(const std::string& number) {
    Gtk::Widget* choose = find("room-choose-" + number);
    return choose ? choose->get_parent()->get_parent() : nullptr;
  }
  // Whether the grid shows the listed rooms' cards cell by cell, row by row, and holds them in
  // that order too, as assistive technology reads them.
  void expectCardsInCells(int columns) {
    auto* grid = dynamic_cast<Gtk::Grid*>(find(RoomScoutPanelState::kGridId));
    ASSERT_NE(grid, nullptr);
    const std::vector<std::string> rooms = listed();
    Gtk::Widget* inTree = grid->get_first_child();
    for (std::size_t index = 0; index < rooms.size(); ++index) {
      Gtk::Widget* shown = card(rooms[index]);
      EXPECT_EQ(grid->get_child_at(static_cast<int>(index) % columns, static_cast<int>(index) / columns), shown)
          << rooms[index];
      EXPECT_EQ(inTree, shown) << rooms[index];
      if (inTree != nullptr) inTree = inTree->get_next_sibling();
    }
  }
  // Thirty rooms listed 1 to 30, their return rates rising with their numbers.
  void scanThirtyRooms() {
    std::vector<std::string> numbers;
    std::vector<double> wins;
    for (int room = 1; room <= 30; ++room) {
      numbers.push_back(std::to_string(room));
      wins.push_back(60 + room);
    }
    scanRooms(numbers, wins);
  }

  platform::ManualScheduler scheduler_{clock_};
  std::unique_ptr<RoomScoutView> view_;
  Gtk::Window window_;
  std::vector<std::string> commands_;
};

TEST_F(RoomScoutViewTest, TheGridHasOneTwoOrThreeColumnsAtTheMeasuredWidth) {
  scanRooms({"1", "2", "3", "4", "5", "6", "7"}, {91, 92, 93, 94, 95, 96, 97});
  for (const auto& [width, columns] : {std::pair{579, 1}, {580, 2}, {899, 2}, {900, 3}}) {
    showAt(width);
    EXPECT_EQ(gridColumns(), columns) << width;
    shoot(std::to_string(width));
  }
}

TEST_F(RoomScoutViewTest, CardsAreMadeABatchAtATimeAsTheListIsScrolled) {
  std::vector<std::string> numbers;
  std::vector<double> wins;
  for (int room = 1; room <= 50; ++room) {
    numbers.push_back(std::to_string(room));
    wins.push_back(90);
  }
  scanRooms(numbers, wins);
  showAt(900);
  EXPECT_EQ(view_->builtCards(), RoomScoutView::kCardBatch);
  g_signal_emit_by_name(view_->gobj(), "edge-reached", GTK_POS_BOTTOM);
  settle();
  EXPECT_EQ(view_->builtCards(), 50u);
  EXPECT_EQ(jix::test::labelText(find(RoomScoutPanelState::kMatchCountId)), "50 房符合");
}

// A room whose figure changes keeps its card, bound anew and moved to the room's new place; every
// other card keeps all its widgets, a focused button keeps the focus and the list its scroll
// position, and each card's button still chooses the room it shows.
TEST_F(RoomScoutViewTest, ANewFigureMovesOneCardAndLeavesTheOthersAsTheyWere) {
  scanThirtyRooms();
  showAt(900);
  std::map<std::string, std::vector<Gtk::Widget*>> before;
  for (const auto& number : listed()) before[number] = jix::test::widgetsUnder(*card(number));
  Gtk::Widget* focused = find("room-choose-20");
  ASSERT_TRUE(focused->grab_focus());
  settle();
  view_->get_vadjustment()->set_value(view_->get_vadjustment()->get_upper() / 3);
  settle();
  const double scrolled = view_->get_vadjustment()->get_value();
  ASSERT_GT(scrolled, 0);

  ASSERT_EQ(take(detail("s1", "2", test::totals(100, 99))), Verdict::accepted);
  settle();
  ASSERT_EQ(listed().back(), "2");
  expectCardsInCells(3);
  for (const auto& [number, widgets] : before) {
    EXPECT_EQ(card(number), widgets.front()) << number;
    if (number != "2") {
      EXPECT_EQ(jix::test::widgetsUnder(*card(number)), widgets) << number;
    }
  }
  EXPECT_TRUE(jix::test::showsText(*card("2"), "99.00%"));
  EXPECT_EQ(window_.get_focus(), focused);
  // The next layout may round the position to a whole pixel.
  EXPECT_NEAR(view_->get_vadjustment()->get_value(), scrolled, 1);

  click("room-choose-2");
  EXPECT_EQ(store_.selectedRoom(), "2");
  ASSERT_TRUE(shown(RoomScoutPanelState::kConfirmId));
  EXPECT_EQ(card("2"), before["2"].front());
  click(RoomScoutPanelState::kConfirmId);
  EXPECT_EQ(store_.confirmedRoom(), "2");
  EXPECT_EQ(jix::test::shownTexts(*find("room-choose-2")), std::vector<std::string>{"已選候選"});
}

// Rooms that a bound filters out lose their cards, rooms that come back get cards in their
// places, and a change of columns moves the cards to their new cells without making them anew.
TEST_F(RoomScoutViewTest, RoomsThatLeaveOrComeBackAndNewColumnsKeepTheCardsThatStay) {
  scanRooms({"1", "2", "3", "4", "5", "6", "7"}, {91, 92, 93, 94, 95, 96, 97});
  showAt(900);
  std::map<std::string, Gtk::Widget*> before;
  for (const auto& number : listed()) before[number] = card(number);

  store_.setMinimumReturn("96");
  settle();
  ASSERT_EQ(listed(), (std::vector<std::string>{"6", "7"}));
  EXPECT_EQ(find("room-choose-1"), nullptr);
  expectCardsInCells(3);
  EXPECT_EQ(gridColumns(), 3);  // an empty cell keeps the third column
  showAt(580);
  expectCardsInCells(2);
  EXPECT_EQ(gridColumns(), 2);

  store_.setMinimumReturn("");
  settle();
  ASSERT_EQ(listed().size(), 7U);
  expectCardsInCells(2);
  for (const auto& number : {"6", "7"}) EXPECT_EQ(card(number), before[number]) << number;
  showAt(900);
  expectCardsInCells(3);
  store_.setSort(ScoutSort::high);
  settle();
  ASSERT_EQ(listed().front(), "7");
  expectCardsInCells(3);
  click("room-choose-7");
  EXPECT_EQ(store_.selectedRoom(), "7");
}

TEST_F(RoomScoutViewTest, ScanButtonsSendTheirCommandsToTheClosure) {
  ASSERT_EQ(take(scan("s1", "scanning", 80, 35)), Verdict::accepted);
  showAt(700);
  ASSERT_TRUE(shown(RoomScoutPanelState::kPauseId));
  EXPECT_EQ(jix::test::shownTexts(*find(RoomScoutPanelState::kPauseId)), std::vector<std::string>{"暫停"});
  click(RoomScoutPanelState::kPauseId);
  click(RoomScoutPanelState::kRefreshId);
  ASSERT_EQ(take(scan("s1", "paused", 80, 35)), Verdict::accepted);
  settle();
  EXPECT_EQ(jix::test::shownTexts(*find(RoomScoutPanelState::kPauseId)), std::vector<std::string>{"繼續"});
  click(RoomScoutPanelState::kPauseId);
  ASSERT_EQ(take(scan("s1", "partial", 80, 35)), Verdict::accepted);
  settle();
  EXPECT_FALSE(shown(RoomScoutPanelState::kPauseId));
  click(RoomScoutPanelState::kRefreshId);
  EXPECT_EQ(commands_, (std::vector<std::string>{"pause", "refresh", "resume", "retry"}));
  shoot("partial");
}

TEST_F(RoomScoutViewTest, ACandidateIsChosenConfirmedAndTheFieldsEditTheBounds) {
  scanRooms({"11", "12"}, {90, 110});
  showAt(900);
  // Two rooms still take a third of the width each.
  EXPECT_LT(find("room-choose-11")->get_width(), 300);
  click("room-choose-12");
  EXPECT_EQ(store_.selectedRoom(), "12");
  ASSERT_TRUE(shown(RoomScoutPanelState::kConfirmId));
  shoot("selected");
  click(RoomScoutPanelState::kConfirmId);
  EXPECT_EQ(store_.confirmedRoom(), "12");
  EXPECT_TRUE(shown(RoomScoutPanelState::kConfirmedId));
  EXPECT_EQ(jix::test::shownTexts(*find("room-choose-12")), std::vector<std::string>{"已選候選"});
  shoot("confirmed");

  auto* minimum = dynamic_cast<Gtk::Entry*>(find("room-return-min"));
  auto* maximum = dynamic_cast<Gtk::Entry*>(find("room-return-max"));
  ASSERT_NE(minimum, nullptr);
  ASSERT_NE(maximum, nullptr);
  minimum->set_text("100");
  settle();
  EXPECT_EQ(store_.minimumReturn(), "100");
  EXPECT_FALSE(shown("room-choose-11"));
  maximum->set_text("50");
  settle();
  EXPECT_FALSE(shown(RoomScoutPanelState::kGridId));
  ASSERT_TRUE(shown(RoomScoutPanelState::kEmptyId));
  EXPECT_EQ(jix::test::labelText(find(RoomScoutPanelState::kEmptyId)), "請輸入有效數值，下限不能大於上限。");
  EXPECT_EQ(jix::test::labelText(find(RoomScoutPanelState::kMatchCountId)), "0 房符合");
  shoot("invalid-bounds");
}

// The bound fields stand in a row exactly when their measured natural widths and the spacing fit,
// not at a width guessed from their 145-point minimum; each field exists once, in either form.
TEST_F(RoomScoutViewTest, TheBoundFieldsStandInARowOnlyWhenTheirMeasuredWidthsFit) {
  showAt(900);
  Gtk::Widget* fields = find("room-return-min")->get_parent()->get_parent();
  ASSERT_NE(fields, nullptr);
  // What the panel's width gives the fields' container: the same at every width of this short list.
  const int inset = view_->get_width() - fields->get_width();
  int row = 2 * 12;
  for (Gtk::Widget* column = fields->get_first_child(); column != nullptr; column = column->get_next_sibling()) {
    int minimum = 0;
    int natural = 0;
    int ignored = 0;
    column->measure(Gtk::Orientation::HORIZONTAL, -1, minimum, natural, ignored, ignored);
    EXPECT_GE(minimum, 145);
    row += natural;
  }
  // Each column asks for its 145 points; the entries in them are narrower.
  EXPECT_EQ(row, 3 * 145 + 2 * 12);
  for (const int width : {row + inset, row + inset - 1}) {
    showAt(width);
    const bool inRow = width == row + inset;
    EXPECT_EQ(view_->boundsInRow(), inRow) << width;
    double x = 0;
    double y = 0;
    // The last field's column, its label above its entry.
    ASSERT_TRUE(find("room-volume-min")->get_parent()->translate_coordinates(*fields, 0, 0, x, y));
    EXPECT_EQ(x > 0, inRow) << width;
    EXPECT_EQ(y > 0, !inRow) << width;
    shoot(inRow ? "bounds-row" : "bounds-stacked");
  }
}

TEST_F(RoomScoutViewTest, AnRsgDisplayShowsOnlyTheHeaderAndOneLine) {
  ASSERT_EQ(takeThor(thorReading()), Verdict::accepted);
  showAt(700);
  EXPECT_EQ(jix::test::labelText(find(RoomScoutPanelState::kStatusId)), "即時資訊已同步");
  EXPECT_FALSE(shown(RoomScoutPanelState::kRefreshId));
  EXPECT_FALSE(shown(RoomScoutPanelState::kPeriodId));
  EXPECT_FALSE(shown("room-return-min"));
  EXPECT_TRUE(jix::test::shownTexts(*view_) ==
              (std::vector<std::string>{"即時資訊已同步", "此遊戲尚無已核對的房間歷史來源，暫不列入篩選。"}));
  shoot("thor");
}

}  // namespace
}  // namespace jix::slots
