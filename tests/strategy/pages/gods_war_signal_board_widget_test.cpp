// The Gods-of-War signal board under Xvfb: bound to one result after another, it keeps each
// signal's tile by its kind and the newest event's panel, and shows what a board made for that
// result shows.
#include "strategy/pages/gods_war_signal_board_widget.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "support/gtk/widget_lookup.hpp"

namespace jix::strategy {
namespace {

using Kind = JixGodsWarSignal::Kind;

JixGodsWarSignal signalZeros(int streak) {
  return {Kind::zero, "連空", std::to_string(streak) + " / 8 局", "零派彩達 8 局", streak / 8.0, streak >= 8};
}
JixGodsWarSignal signalReturns(const char* best) {
  return {Kind::returns, "整輪回收", std::string(best) + " / 20×", "整輪派彩 ÷ 實際投入", 0.1, false};
}
JixGodsWarSignal signalFrees(int count) {
  return {Kind::free, "免遊完成", std::to_string(count) + " 次", "整輪結束並核對入帳", count > 0 ? 1.0 : 0.0,
          count > 0};
}
JixGodsWarSignalEvent signalEvent(const std::string& round, const std::string& title) {
  return {round + ":zero", round, title, "雷神 · 連續完整回合零派彩", 0};
}

JixStrategyResult boardResult(std::vector<JixGodsWarSignal> signals, std::vector<JixGodsWarSignalEvent> events = {}) {
  JixStrategyResult made;
  made.signals = std::move(signals);
  made.signalEvents = std::move(events);
  return made;
}

// The tiles shown, by the name they carry.
std::map<std::string, Gtk::Widget*> boardTiles(Gtk::Widget& board) {
  std::map<std::string, Gtk::Widget*> tiles;
  for (const char* name : {"gods-signal-zero", "gods-signal-returns", "gods-signal-free"}) {
    if (Gtk::Widget* tile = test::findWidget(board, name)) tiles[name] = tile;
  }
  return tiles;
}

// Through new rounds, plans with more and fewer signals and events that come and go, the kept
// board shows at each step what a new board shows; a tile stays for as long as its signal does,
// and a new round that changes only figures keeps every widget.
TEST(GodsWarSignalBoardTest, AKeptBoardShowsWhatANewBoardShowsAndKeepsTheTilesItStillShows) {
  struct Step {
    const char* name;
    JixStrategyResult result;
    bool sameShape;
  };
  const std::vector<Step> steps{
      {"a new round", boardResult({signalZeros(3), signalReturns("1.5")}), true},
      {"another round", boardResult({signalZeros(4), signalReturns("2.25")}), true},
      {"a signal fires", boardResult({signalZeros(8), signalReturns("2.25")}, {signalEvent("r8", "連空 8 局")}), false},
      {"a newer event",
       boardResult({signalZeros(8), signalReturns("2.25")},
                   {signalEvent("r8", "連空 8 局"), signalEvent("r9", "連空 9 局")}),
       true},
      {"a plan that adds the free games", boardResult({signalZeros(0), signalReturns("0"), signalFrees(0)}), false},
      {"a plan of the returns only", boardResult({signalReturns("0")}), false},
      {"no signal", boardResult({}), false},
      {"the signals again", boardResult({signalZeros(1), signalReturns("3")}), false},
      {"the free games first", boardResult({signalFrees(2), signalZeros(1)}), false},
  };
  for (const bool compact : {false, true}) {
    SCOPED_TRACE(compact ? "compact" : "regular");
    GodsWarSignalBoard kept(compact);
    kept.bind(boardResult({signalZeros(2), signalReturns("1.2")}));
    for (const Step& step : steps) {
      SCOPED_TRACE(step.name);
      const std::vector<Gtk::Widget*> widgets = test::widgetsUnder(kept);
      const std::map<std::string, Gtk::Widget*> before = boardTiles(kept);
      Gtk::Widget* latest = test::findWidget(kept, "gods-latest-signal");
      kept.bind(step.result);

      GodsWarSignalBoard fresh(compact);
      fresh.bind(step.result);
      EXPECT_EQ(test::describeShown(kept), test::describeShown(fresh));
      for (const auto& [name, tile] : boardTiles(kept)) {
        if (before.contains(name)) {
          EXPECT_EQ(tile, before.at(name)) << name;
        }
      }
      if (latest != nullptr && !step.result.signalEvents.empty()) {
        EXPECT_EQ(test::findWidget(kept, "gods-latest-signal"), latest);
      }
      if (step.sameShape) {
        EXPECT_EQ(test::widgetsUnder(kept), widgets);
      }
    }
  }
}

}  // namespace
}  // namespace jix::strategy
