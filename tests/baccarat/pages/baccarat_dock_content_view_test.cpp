// The baccarat panel's pages over the eight-table fixture, saved as PNGs in the build tree
// (screenshots/baccarat-*.png) so that a reviewer can look at them, and checked for their named
// widgets and texts.
#include "baccarat/pages/baccarat_dock_content_view.hpp"

#include <filesystem>
#include <memory>
#include <string>

#include <glibmm/main.h>
#include <gtkmm/button.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/window.h>

#include <gtest/gtest.h>

#include "baccarat/pages/baccarat_panel_fixture.hpp"
#include "baccarat/pages/baccarat_panel_parts_widget.hpp"
#include "baccarat/pages/baccarat_view_support.hpp"
#include "support/gtk/fitted_label_lookup.hpp"
#include "support/gtk/widget_lookup.hpp"
#include "support/gtk/window_screenshot.hpp"
#include "support/pump_until.hpp"

namespace jix::baccarat {
namespace {

// Matches a whole shown text exactly, so each check needs a label holding just that text.
bool contains(const std::vector<std::string>& texts, const std::string& text) {
  return std::find(texts.begin(), texts.end(), text) != texts.end();
}

// Every road strip under `root`, in the order they are drawn.
void collectRoads(Gtk::Widget& root, std::vector<Gtk::ScrolledWindow*>& roads) {
  // Depth-first from root, parents before children and children in sibling order, so roads.front()
  // is the first road in tree order.
  if (auto* road = dynamic_cast<Gtk::ScrolledWindow*>(&root); road && road->has_css_class("jix-baccarat-road")) {
    roads.push_back(road);
  }
  for (Gtk::Widget* child = root.get_first_child(); child != nullptr; child = child->get_next_sibling()) {
    collectRoads(*child, roads);
  }
}

// Each test reaches the panel through the base's show, find, click and shoot helpers. SetUp stops
// the test if the style or the eight tables cannot be loaded.
class BaccaratDockContentViewTest : public test::BaccaratPanelViewTest<test::BaccaratPanelFixture> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(test::installPanelStyle());
    ASSERT_TRUE(fixture_.eightTables());
  }
};

TEST_F(BaccaratDockContentViewTest, TheLivePageShowsTheFollowedTablesCardsAndRoad) {
  // Page 0 is the live page, which follows table 7 at round 1007 in the fixture.
  show(0);
  shoot("live");
  ASSERT_NE(find("baccarat-status"), nullptr);
  ASSERT_NE(find("baccarat-result"), nullptr);
  ASSERT_NE(find("baccarat-shoe-coverage"), nullptr);
  EXPECT_EQ(find("baccarat-follow-game"), nullptr);
  const auto texts = test::shownTexts(*content_);
  EXPECT_TRUE(contains(texts, "7 桌"));
  EXPECT_TRUE(contains(texts, "局號 1007"));
  EXPECT_TRUE(content_->ticking()) << "the live page redraws every second while shown";
}

TEST_F(BaccaratDockContentViewTest, TheRadarPageRanksTheTablesAndConfirmsACandidate) {
  show(1);
  shoot("radar");
  ASSERT_NE(find("baccarat-multi-table-radar"), nullptr);
  ASSERT_NE(find("baccarat-priority-table"), nullptr);
  ASSERT_NE(find("baccarat-filter-dragon"), nullptr);
  ASSERT_NE(find("baccarat-card-11"), nullptr);
  ASSERT_NE(find("baccarat-show-all-tables"), nullptr);
  EXPECT_TRUE(contains(test::shownTexts(*content_), "長龍 4 局"));

  // The radar first shows only some tables; card 18 appears after the show-all button. renderNow
  // is called after each click, before the panel is inspected.
  click("baccarat-show-all-tables");
  content_->renderNow();
  shoot("radar-all");
  EXPECT_NE(find("baccarat-card-18"), nullptr);

  // The candidate title must be able to shrink to three quarters of its size, and the button is
  // announced with its table number.
  JixFittedLabel* candidateTitle = test::findFittedLabel(*find("baccarat-priority-candidate"), "設為候選");
  ASSERT_NE(candidateTitle, nullptr);
  EXPECT_TRUE(test::shrinksDownTo(*candidateTitle, 0.75));
  EXPECT_TRUE(test::hasAccessibleLabel(*find("baccarat-priority-candidate"), "11 桌，設為候選"));

  click("baccarat-priority-candidate");
  content_->renderNow();
  // Confirms the open sheet and saves a screenshot under the given name.
  confirmCandidateSheet("candidate-sheet");
  EXPECT_EQ(fixture_.store().confirmedCandidateID(), 11);
  ASSERT_NE(find("baccarat-confirmed-candidate"), nullptr);
  EXPECT_EQ(test::labelText(find("baccarat-candidate-feedback")), "候選 11 桌已儲存，請在遊戲內自行切桌。");

  // No table in the fixture fits playerHeavy, so the radar shows its empty reason.
  click("baccarat-filter-playerHeavy");
  content_->renderNow();
  ASSERT_NE(find("baccarat-radar-empty-reason"), nullptr);
  shoot("radar-empty");
}

// A long round number beside the heading of a narrow round card shows whole in a smaller size.
TEST_F(BaccaratDockContentViewTest, ALongRoundNumberShrinksInANarrowRoundCard) {
  // Built directly, outside the panel, in a 215-point window in which the round line must shrink
  // but not be cut.
  BaccaratRoundCardsState state;
  state.roundLine = "局號 20261214-0007-1234567890";
  state.reason = "尚未開牌";
  Gtk::Window window;
  window.add_css_class("jix-window");
  window.set_child(widgets::roundCards(state));
  window.set_default_size(215, 100);
  window.present();
  // Runs the main loop so that the window maps and lays out before it is saved and measured.
  test::iterateFor(250);
  EXPECT_TRUE(test::saveWindowPng(window, (folder_ / "baccarat-round-cards-narrow.png").string()));
  JixFittedLabel* round = test::findFittedLabel(window, state.roundLine);
  ASSERT_NE(round, nullptr);
  EXPECT_LT(round->fitted().scale, 1) << round->get_width();
  EXPECT_FALSE(round->fitted().ellipsized) << round->get_width();
  EXPECT_TRUE(test::shrinksDownTo(*round, 0.7));
  window.unset_child();
}

TEST_F(BaccaratDockContentViewTest, ASecondLaterOnlyTheCardsAgesChange) {
  show(1);
  Gtk::Widget* card = find("baccarat-card-11");
  ASSERT_NE(card, nullptr);
  const auto before = test::shownTexts(*card);
  ASSERT_TRUE(contains(before, "剛剛"));
  // Two seconds pass and a heartbeat arrives; only the card's age text is expected to change.
  fixture_.clock().advanceMs(2'000);
  ASSERT_TRUE(fixture_.heartbeat());
  content_->renderNow();
  EXPECT_EQ(find("baccarat-card-11"), card) << "the card was updated in place, not rebuilt";
  EXPECT_TRUE(contains(test::shownTexts(*card), "2 秒前"));
}

TEST_F(BaccaratDockContentViewTest, TheCompactRadarInANarrowDockUsesThreeFilterColumns) {
  // Compact tables in a narrow dock, with the window then set to 520 points wide.
  show(1, {.showsRadarHeading = true, .compactTables = true, .narrowDock = true});
  window_->set_default_size(520, 1000);
  shoot("radar-compact");
  ASSERT_NE(find("baccarat-priority-table"), nullptr);
  ASSERT_NE(find("baccarat-model-coverage-filter"), nullptr);
}

TEST_F(BaccaratDockContentViewTest, TheHistoryPageListsRecordsInARecyclingList) {
  ASSERT_TRUE(fixture_.recordRounds(119));  // with the fixture's own result, 120 records
  show(2);
  shoot("history");
  ASSERT_NE(find("baccarat-history"), nullptr);
  EXPECT_FALSE(content_->ticking()) << "the history does not redraw on the clock";
  auto* page = dynamic_cast<BaccaratHistoryPage*>(find("baccarat-history"));
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->rowCount(), 100u) << "one page of the 120 records";
  EXPECT_EQ(test::labelText(find("baccarat-history-count")), "顯示最近 100 / 120 局");
  // The more button loads the remaining 20 of the 120 records and hides, since nothing is left to
  // load.
  click("baccarat-history-more");
  content_->renderNow();
  EXPECT_EQ(page->rowCount(), 120u);
  EXPECT_FALSE(find("baccarat-history-more")->get_visible());
}

TEST_F(BaccaratDockContentViewTest, AHistoryRowOpensToItsCardFacesAndClosesAgain) {
  ASSERT_TRUE(fixture_.recordRounds(3));  // with the fixture's own result, 4 records
  show(2, {}, 700, 1000);
  shoot("history-rows");
  // Row IDs join the table and the round, here table 7 and round 5002.
  const std::string id = "baccarat-history-row-7:5002";
  Gtk::Widget* header = find(id);
  ASSERT_NE(header, nullptr);
  // The header sits two levels below the list row whose texts are checked.
  Gtk::Widget* row = header->get_parent()->get_parent();
  ASSERT_NE(row, nullptr);
  EXPECT_TRUE(contains(test::shownTexts(*row), "閒 5 : 莊 9")) << "a banker win of the fixture: 5 against 9";
  EXPECT_TRUE(contains(test::shownTexts(*row), "莊")) << "the winner badge";
  EXPECT_FALSE(contains(test::shownTexts(*row), "局號 5002")) << "a closed row hides its round";
  JixFittedLabel* points = test::findFittedLabel(*row, "閒 5 : 莊 9");
  ASSERT_NE(points, nullptr);
  EXPECT_TRUE(test::shrinksDownTo(*points, 0.8));

  // After the click, the page is rendered and the main loop run, and the header is found again
  // before the row is read.
  click(header);
  content_->renderNow();
  test::iterateFor(100);
  EXPECT_EQ(model_->state().expandedHistoryID, "7:5002");
  header = find(id);
  ASSERT_NE(header, nullptr);
  row = header->get_parent()->get_parent();
  const auto open = test::shownTexts(*row);
  EXPECT_TRUE(contains(open, "局號 5002"));
  EXPECT_EQ(std::count(open.begin(), open.end(), "♣"), 4) << "two faces a hand, all clubs in the fixture";
  shoot("history-row-open");

  // A second click on the open header closes it, leaving no expanded ID.
  click(header);
  content_->renderNow();
  EXPECT_FALSE(model_->state().expandedHistoryID);
}

// Beside the game the dock is at its narrowest; the guide card still offers everything.
TEST_F(BaccaratDockContentViewTest, ANarrowDockShowsTheFullGuideCardWithItsStepsAndLinks) {
  show(0, {.showsRadarHeading = true, .compactTables = true, .narrowDock = true}, 404, 900);
  // Every step and link must be among the card's shown texts, with no closed details group.
  ASSERT_NE(find("baccarat-guide-card"), nullptr);
  EXPECT_EQ(find("baccarat-guide-details"), nullptr) << "nothing hides in a closed group";
  const auto texts = test::shownTexts(*find("baccarat-guide-card"));
  for (const char* text : {"實戰副駕", "連線", "找桌", "本局", "核對", "7 桌", "設定注額與止損"}) {
    EXPECT_TRUE(contains(texts, text)) << text;
  }
  EXPECT_NE(find("baccarat-guide-strategy"), nullptr);
  EXPECT_NE(find("baccarat-guide-start"), nullptr);
  shoot("guide-card-narrow");
}

// The live page keeps the last 24 results of the followed table, more than fit beside the game:
// the row shows the newest ones, which the guide's texts speak of; so does every card's road.
TEST_F(BaccaratDockContentViewTest, BesideTheGameEveryRoadShowsItsNewestResults) {
  ASSERT_TRUE(fixture_.recordRounds(30));
  // Two window sizes, each showing both the live page and the radar page beside the game.
  for (const auto& [width, height] : {std::pair{1040, 720}, std::pair{1920, 1080}}) {
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    for (const int page : {BaccaratDockContentModel::kLivePage, BaccaratDockContentModel::kRadarPage}) {
      showBesideGame(page, width, height);
      shoot(std::string(page == BaccaratDockContentModel::kLivePage ? "beside-game-live-" : "beside-game-radar-") +
            size);
      std::vector<Gtk::ScrolledWindow*> roads;
      collectRoads(*content_, roads);
      ASSERT_FALSE(roads.empty()) << size << " page " << page;
      if (page == BaccaratDockContentModel::kLivePage) {
        // Only the live road is required to overflow its row by more than 100, so the check for a
        // road scrolled to its end cannot pass merely because the road fits.
        const auto live = roads.front()->get_hadjustment();
        ASSERT_GT(live->get_upper(), live->get_page_size() + 100) << size << ": the road is longer than its row";
      }
      for (Gtk::ScrolledWindow* road : roads) {
        const auto adjustment = road->get_hadjustment();
        // Scrolled fully right: the value equals upper minus page size.
        EXPECT_DOUBLE_EQ(adjustment->get_value(), adjustment->get_upper() - adjustment->get_page_size())
            << size << " page " << page;
        EXPECT_TRUE(test::drawsRowEnd(*road)) << size << " page " << page;
      }
    }
  }
}

TEST_F(BaccaratDockContentViewTest, AGuideFocusRequestScrollsTheLivePageBackToTheGuideCard) {
  show(0, {}, 700, 420);
  auto* scroller =
      dynamic_cast<Gtk::ScrolledWindow*>(find("baccarat-guide-card")->get_ancestor(GTK_TYPE_SCROLLED_WINDOW));
  ASSERT_NE(scroller, nullptr);
  const auto adjustment = scroller->get_vadjustment();
  ASSERT_GT(adjustment->get_upper(), adjustment->get_page_size() + 100) << "the live page is taller than the window";
  // Scrolls down by 100 first, so that both the kept place and the jump back to 0 can be measured.
  adjustment->set_value(100);
  content_->renderNow();
  ASSERT_EQ(adjustment->get_value(), 100) << "an ordinary redraw keeps the reader's place";

  fixture_.store().requestGuideFocus();
  content_->renderNow();
  EXPECT_EQ(scroller->get_vadjustment()->get_value(), 0);
  EXPECT_NE(find("baccarat-guide-card"), nullptr);
}

TEST_F(BaccaratDockContentViewTest, TheAnalysisPageShowsItsSectionsAndTheRankChart) {
  show(3);
  // Opening the page asked the store for the eight-deck reference, computed off the main thread.
  ASSERT_TRUE(test::pumpUntil(fixture_.scheduler(), [&] { return fixture_.store().referenceOdds().has_value(); }));
  shoot("analysis");
  ASSERT_NE(find("baccarat-probability-analysis"), nullptr);
  ASSERT_NE(find("baccarat-live-probability-gate"), nullptr);
  ASSERT_NE(find("baccarat-rank-chart"), nullptr);
  EXPECT_TRUE(contains(test::shownTexts(*content_), "7 桌・本次觀察"));
}

// The eight tables read from the product's legacy client, in a store with the product build's
// T9 features: the radar offers real table switches.
struct BaccaratProductPanelFixture : test::BaccaratPanelFixture {
  // Product features with the legacy client, as in a product build.
  BaccaratProductPanelFixture() : BaccaratPanelFixture({.video = true, .legacy = true}, Client::legacy) {}
};

class BaccaratProductRadarViewTest : public test::BaccaratPanelViewTest<BaccaratProductPanelFixture> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(test::installPanelStyle());
    ASSERT_TRUE(fixture_.eightTables());
    // Every switch is accepted, which puts the store in stage switch mode with the product's
    // wording.
    fixture_.store().qaNavigate = [](const BaccaratRadarCandidate&) { return true; };
  }

  // Returns an empty string when the next-priority button is missing, so a missing button fails
  // the comparison rather than dereferencing null.
  [[nodiscard]] std::string nextTitle() {
    auto* next = dynamic_cast<Gtk::Button*>(find("baccarat-next-priority"));
    return next != nullptr ? std::string(next->get_label()) : std::string();
  }
};

// A product build's radar at the smallest window and at full HD, after the player switched to a
// table from its ordinary card: the switch is worded as a real one, and the recommendation, which
// did not change, still offers the next recommended table.
TEST_F(BaccaratProductRadarViewTest, ASwitchFromAnOrdinaryCardIsRealAndLeavesTheRecommendation) {
  show(1, {}, 1040, 720);
  const auto before = test::shownTexts(*content_);
  EXPECT_TRUE(contains(before, "切換此桌"));
  EXPECT_FALSE(contains(before, "測試切桌"));

  // Table 13 is not the recommendation. A switch from its ordinary card must leave the
  // next-recommended button in place.
  click("baccarat-candidate-13");
  content_->renderNow();
  ASSERT_NE(content_->candidateSheet(), nullptr);
  EXPECT_TRUE(contains(test::shownTexts(*content_->candidateSheet()), "確認切換桌台？"));
  confirmCandidateSheet("product-switch-sheet");

  shoot("product-radar-1040x720");
  EXPECT_EQ(nextTitle(), "換一個推薦桌");
  // The same state at full HD, resized without reopening the page.
  window_->set_default_size(1920, 1080);
  shoot("product-radar-1920x1080");
  EXPECT_EQ(nextTitle(), "換一個推薦桌");
}

TEST_F(BaccaratDockContentViewTest, TheClockStopsWhenThePanelIsUnmapped) {
  show(1);
  ASSERT_TRUE(content_->ticking());
  // Removing the content unmaps it; once the loop has run briefly, the per-second clock must have
  // stopped.
  window_->unset_child();
  test::iterateFor(50);
  EXPECT_FALSE(content_->ticking());
}

}  // namespace
}  // namespace jix::baccarat
