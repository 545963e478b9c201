// The analysis page binds each new state to the parts it shows: new figures change texts and
// values in the same widgets, a block that appears or goes is made or removed in its place, and
// the model's past forecasts keep their rows for as long as their rounds are listed.
#include "baccarat/pages/baccarat_analysis_page_view.hpp"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtkmm/drawingarea.h>
#include <gtkmm/progressbar.h>
#include <gtkmm/separator.h>
#include <gtkmm/window.h>

#include <gtest/gtest.h>

#include "baccarat/pages/baccarat_view_support.hpp"
#include "support/gtk/fitted_label_lookup.hpp"
#include "support/gtk/widget_lookup.hpp"

namespace jix::baccarat {
namespace {

// Every widget under `root` of type `Widget`, in tree order.
template <typename Widget>
std::vector<Widget*> widgetsOfType(Gtk::Widget& root) {
  std::vector<Widget*> found;
  // dynamic_cast filters by type, so subclasses of Widget are collected as well.
  for (Gtk::Widget* widget : test::widgetsUnder(root)) {
    if (auto* typed = dynamic_cast<Widget*>(widget)) found.push_back(typed);
  }
  return found;
}

// The id, 7:round, becomes part of the row's widget name; only a settled row gets a paper return.
BaccaratForecastRowState forecastRow(int round, bool settled) {
  BaccaratForecastRowState row;
  row.id = "7:" + std::to_string(round);
  row.roundID = std::to_string(round);
  row.advice = "參考 莊・EV +1.234%";
  row.result = settled ? "結果 莊" : "等待結算";
  if (settled) row.paper = "模擬 +0.95";
  return row;
}

// A followed shoe with a locked forecast, the odds, the shoe's record, four past forecasts
// (newest first) and the observed cards: every block of the page.
BaccaratAnalysisPageState followedShoe() {
  // Progress is 41 of 43 rounds, and the four rows run from 1041 down to 1038, with only 1041
  // still waiting.
  BaccaratAnalysisPageState state;
  state.badgeTitle = "開獎前已鎖定";
  state.showsForecast = true;
  state.forecastSide = "開獎前參考 · 莊";
  state.forecastColour = JixColourKey::pink;
  state.forecastLine = "模型條件下 EV 為正";
  state.forecastRound = "局號 1042・使用前 41 局牌面";
  state.hasOdds = true;
  state.banker = 0.4586;
  state.player = 0.4462;
  state.tie = 0.0952;
  state.isReference = false;
  state.tiles = {BaccaratOddsTileState::make("莊", 0.4586, -0.0106, JixColourKey::pink),
                 BaccaratOddsTileState::make("閒", 0.4462, -0.0124, JixColourKey::blue),
                 BaccaratOddsTileState::make("和", 0.0952, -0.1436, JixColourKey::accent)};
  state.sideBets = {BaccaratMiniOddsState{"莊對", "7.47%"}, {"閒對", "7.47%"}, {"大", "62.12%"}};
  state.coverage = "本靴 41 局已核對";
  state.previousShoe = "上一靴 68 局公開牌面已核對";
  state.showsProgress = true;
  state.progressValue = 41;
  state.progressTotal = 43;
  state.progressRounds = "本靴 41 / 43 局";
  state.progressCards = "已核對 205 張";
  state.missingRounds = "待補局序：12、30";
  for (int round = 1041; round > 1037; --round) state.forecastRows.push_back(forecastRow(round, round < 1041));
  state.showsObservation = true;
  state.observationTitle = "7 桌・本次觀察";
  state.observationCards = "205 張";
  state.observationFigures = {std::pair<std::string, std::string>{"莊", "20 局"}, {"閒", "17 局"}, {"和", "4 局"}};
  // The largest count, 18, sets the full bar height.
  state.rankBars = BaccaratAnalysisPageModel::rankBars({16, 17, 15, 18, 14, 16, 17, 15, 16, 18, 16, 17, 15});
  return state;
}

// Three odds tiles share a row, so on a narrow panel their probabilities and expected values
// shrink before they are cut.
TEST(BaccaratAnalysisPage, OddsTileFiguresShortOfRoomShrinkBeforeTheyAreCut) {
  BaccaratAnalysisPageState state;
  state.hasOdds = true;
  state.tiles = {BaccaratOddsTileState::make("莊", 0.4586, -0.0106, JixColourKey::pink),
                 BaccaratOddsTileState::make("閒", 0.4462, -0.0124, JixColourKey::blue),
                 BaccaratOddsTileState::make("和", 0.0952, -0.1436, JixColourKey::accent)};
  // The page sits in a presented window so that its labels get real widths to fit into.
  Gtk::Window window;
  BaccaratAnalysisPage page;
  page.render(state);
  window.set_child(page);
  window.present();
  for (const char* figure : {"jix-baccarat-odds", "jix-baccarat-ev"}) {
    // Each figure class has one fitted label per tile, three in all.
    const auto fitted = test::fittedWithClass(page, figure);
    ASSERT_EQ(fitted.size(), 3U) << figure;
    for (JixFittedLabel* text : fitted) EXPECT_TRUE(test::shrinksInsteadOfCutting(*text->get_parent(), *text));
  }
  // Detaches the page from the window while both still exist.
  window.unset_child();
}

TEST(BaccaratAnalysisPage, NewFiguresShowInTheWidgetsAlreadyThere) {
  BaccaratAnalysisPage page;
  const BaccaratAnalysisPageState base = followedShoe();
  page.render(base);
  // A snapshot of widget pointers; comparing it after the next render shows which widgets were
  // kept and which were made.
  const std::vector<Gtk::Widget*> before = test::widgetsUnder(page);

  BaccaratAnalysisPageState next = base;
  next.badgeTitle = "已封盤";
  next.forecastLine = "已封盤，等待本局結果";
  next.forecastColour = JixColourKey::blue;
  next.tiles[1] = BaccaratOddsTileState::make("閒", 0.5012, 0.0250, JixColourKey::blue);
  next.sideBets[2].probability = "61.00%";
  next.coverage = "本靴 42 局已核對";
  next.progressValue = 42;
  next.progressCards = "已核對 210 張";
  // Settling round 1041 is the only change of shape in this step, so exactly one widget should be
  // added.
  next.forecastRows.front() = forecastRow(1041, true);
  next.forecastRows.front().paperColour = JixColourKey::pink;
  next.observationCards = "210 張";
  next.rankBars = BaccaratAnalysisPageModel::rankBars({32, 17, 15, 18, 14, 16, 17, 15, 16, 18, 16, 17, 15});
  page.render(next);

  // The settled forecast gains its paper return; every other widget is the one shown before.
  std::vector<Gtk::Widget*> after = test::widgetsUnder(page);
  std::vector<Gtk::Widget*> added;
  for (Gtk::Widget* widget : after) {
    // A widget counts as added only if its pointer was not there before, since reused widgets keep
    // their pointers.
    if (std::find(before.begin(), before.end(), widget) == before.end()) added.push_back(widget);
  }
  ASSERT_EQ(added.size(), 1U);
  EXPECT_EQ(test::labelText(added.front()), "模擬 +0.95");
  EXPECT_TRUE(added.front()->has_css_class(JixTheme::tintClass(JixColourKey::pink)));
  // The count is up by exactly the one addition, so no widget was removed either.
  EXPECT_EQ(after.size(), before.size() + 1);

  for (const std::string text :
       {"已封盤", "已封盤，等待本局結果", "本靴 42 局已核對", "已核對 210 張", "61.00%", "210 張", "結果 莊"}) {
    EXPECT_TRUE(test::showsText(page, text)) << text;
  }
  const auto evs = test::fittedWithClass(page, "jix-baccarat-ev");
  ASSERT_EQ(evs.size(), 3U);
  // The blue tile's EV is now positive, so its label must carry the accent tint and must not carry
  // the pink one.
  EXPECT_EQ(evs[1]->label().get_text(), "EV +2.50%");
  EXPECT_TRUE(evs[1]->label().has_css_class(JixTheme::tintClass(JixColourKey::accent)));
  EXPECT_FALSE(evs[1]->label().has_css_class(JixTheme::tintClass(JixColourKey::pink)));
  const auto side = widgetsOfType<Gtk::Label>(*test::findWidget(page, BaccaratAnalysisPageState::kForecastId));
  ASSERT_FALSE(side.empty());
  // The forecast side label takes the new blue colour in place.
  EXPECT_TRUE(side.front()->has_css_class(JixTheme::tintClass(JixColourKey::blue)));
  const auto bars = widgetsOfType<Gtk::ProgressBar>(page);
  ASSERT_EQ(bars.size(), 1U);
  // The fraction is the progress value over the total: 42 of 43.
  EXPECT_DOUBLE_EQ(bars.front()->get_fraction(), 42.0 / 43.0);
  const auto columns = widgetsOfType<Gtk::DrawingArea>(*test::findWidget(page, BaccaratAnalysisPageState::kChartId));
  ASSERT_EQ(columns.size(), 13U);
  // The new largest count, 32, gets the full 50.
  EXPECT_EQ(columns.front()->get_content_height(), 50) << "the largest count takes the full height";
  // Column heights are rounded from the model's bar heights by adding 0.5 and truncating.
  EXPECT_EQ(columns.at(1)->get_content_height(), static_cast<int>(next.rankBars.at(1).height + 0.5));
}

// Each change of shape shows at every step what a page made for that step shows, and the first
// state drawn again shows exactly what it showed first.
TEST(BaccaratAnalysisPage, AKeptPageShowsWhatANewPageShowsForEveryState) {
  using Step = test::ViewStep<BaccaratAnalysisPageState>;
  // The factory makes a fresh page for each comparison, and the base state is the full followed
  // shoe with every block present.
  test::expectKeptViewShowsWhatANewViewShows(
      [] { return std::make_unique<BaccaratAnalysisPage>(); }, followedShoe(),
      std::vector<Step>{
          {"the status line instead of a forecast",
           [](auto& state) {
             state.showsForecast = false;
             state.statusLine = "補齊本靴後，自動接續下一局計算；下方為標準基準。";
           }},
          {"no odds yet", [](auto& state) { state.hasOdds = false; }},
          {"no previous shoe and no missing rounds",
           [](auto& state) {
             state.previousShoe.reset();
             state.missingRounds.reset();
           }},
          {"an unfollowed shoe",
           [](auto& state) {
             state.showsProgress = false;
             state.forecastRows.clear();
           }},
          {"a forecast back to waiting", [](auto& state) { state.forecastRows.at(1) = forecastRow(1040, false); }},
          {"no table", [](auto& state) { state.showsObservation = false; }},
          {"only the header and the coverage",
           [](auto& state) {
             // A default state with only the coverage text removes every optional block at once.
             state = {};
             state.coverage = "尚無資料";
           }},
      });
}

TEST(BaccaratAnalysisPage, APastForecastKeepsItsRowWhileItsRoundIsListed) {
  BaccaratAnalysisPage page;
  BaccaratAnalysisPageState state = followedShoe();
  page.render(state);
  const auto row = [&page](int round) {
    // A row's widget name is its id under a fixed prefix, so a round's row can be found by name.
    return test::findWidget(page, "baccarat-forecast-7:" + std::to_string(round));
  };
  // Pointers kept so that widget identity can be compared after the next render.
  Gtk::Widget* kept = row(1040);
  Gtk::Widget* settling = row(1041);
  ASSERT_NE(kept, nullptr);
  ASSERT_NE(settling, nullptr);

  // Round 1041 settles and 1042 is forecast: it comes first, and the oldest round leaves the list.
  state.forecastRows.front() = forecastRow(1041, true);
  // Newest first: 1042 goes to the front, and 1038 is dropped from the back.
  state.forecastRows.insert(state.forecastRows.begin(), forecastRow(1042, false));
  state.forecastRows.pop_back();
  page.render(state);

  // The same pointers show that the rows were kept and updated in place rather than rebuilt.
  EXPECT_EQ(row(1040), kept);
  EXPECT_EQ(row(1041), settling);
  EXPECT_TRUE(test::showsText(*settling, "結果 莊"));
  EXPECT_TRUE(test::showsText(*settling, "模擬 +0.95"));
  // A round that is no longer listed loses its row.
  EXPECT_EQ(row(1038), nullptr);
  std::vector<std::string> order;
  // Walks only the page's direct children, so the collected names give the rows' order on the
  // page.
  for (Gtk::Widget* child = page.get_first_child(); child != nullptr; child = child->get_next_sibling()) {
    if (child->get_name().raw().starts_with("baccarat-forecast-7:")) order.push_back(child->get_name());
  }
  EXPECT_EQ(order, (std::vector<std::string>{"baccarat-forecast-7:1042", "baccarat-forecast-7:1041",
                                             "baccarat-forecast-7:1040", "baccarat-forecast-7:1039"}));
  EXPECT_EQ(test::labelText(row(1042)->get_prev_sibling()), BaccaratAnalysisPageState::kCheckNote)
      << "the rows follow their note";
  EXPECT_NE(dynamic_cast<Gtk::Separator*>(row(1039)->get_next_sibling()), nullptr)
      << "the observation block follows the last row";
}

}  // namespace
}  // namespace jix::baccarat
