// The live page binds each new state to the widgets it already shows: a reader message that
// changes texts leaves every widget (and the road's scroll position) in place, and a change of
// shape makes or removes only the parts that came or went.
#include "baccarat/pages/baccarat_live_page_view.hpp"

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtkmm/scrolledwindow.h>
#include <gtkmm/window.h>

#include <gtest/gtest.h>

#include "baccarat/pages/baccarat_live_page_model.hpp"
#include "baccarat/pages/baccarat_panel_fixture.hpp"
#include "baccarat/pages/baccarat_view_support.hpp"
#include "support/gtk/widget_lookup.hpp"

namespace jix::baccarat {
namespace {

// Every widget under `root` of type `Widget`, in tree order.
template <typename Widget>
void collectAll(Gtk::Widget& root, std::vector<Widget*>& found) {
  // Visits root before its children, and the children in sibling order, so the list follows tree
  // order and includes root itself when it matches.
  if (auto* widget = dynamic_cast<Widget*>(&root)) found.push_back(widget);
  for (Gtk::Widget* child = root.get_first_child(); child != nullptr; child = child->get_next_sibling()) {
    collectAll(*child, found);
  }
}

template <typename Widget>
std::vector<Widget*> all(Gtk::Widget& root) {
  std::vector<Widget*> found;
  collectAll(root, found);
  return found;
}

// Each test starts from the fixture's eight tables with the followed table's result shown,
// rendered once into a presented 420 by 900 window. The base state is kept so tests can render it
// again.
class BaccaratLivePageViewTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(test::installPanelStyle());
    ASSERT_TRUE(fixture_.eightTables());
    base_ = BaccaratLivePageModel::build(fixture_.store(), "", fixture_.clock().nowMs());
    ASSERT_TRUE(base_.showsResult);
    ASSERT_FALSE(base_.player.cards.empty());
    // A road longer than the window is wide, so that it scrolls.
    while (base_.road.cells.size() < 24) {
      base_.road.cells.push_back({.text = "莊", .colour = JixColourKey::pink});
    }
    page_ = std::make_unique<BaccaratLivePage>(fixture_.store(), BaccaratLivePage::Actions{});
    window_.add_css_class("jix-window");
    window_.set_default_size(420, 900);
    window_.set_child(*page_);
    window_.present();
    page_->render(base_);
    // Lets the main loop run so the first render is laid out before a test reads widgets or sizes.
    test::iterateFor(100);
  }

  void TearDown() override {
    window_.unset_child();
    window_.destroy();
  }

  // Returns the first scrolled window, in tree order, that has the road class; it throws when
  // there is none, which fails the calling test.
  [[nodiscard]] Gtk::ScrolledWindow& road() {
    for (auto* scroller : all<Gtk::ScrolledWindow>(*page_)) {
      if (scroller->has_css_class("jix-baccarat-road")) return *scroller;
    }
    throw std::runtime_error("the live page shows no road");
  }

  test::BaccaratPanelFixture fixture_;
  BaccaratLivePageState base_;
  Gtk::Window window_;
  std::unique_ptr<BaccaratLivePage> page_;
};

// Only texts, colours and card faces change, so the page must keep every widget and swap a cell's
// tint class rather than add one.
TEST_F(BaccaratLivePageViewTest, ANewStateOfTheSameShapeChangesTextsInTheSameWidgets) {
  const std::vector<Gtk::Widget*> before = test::widgetsUnder(*page_);
  BaccaratLivePageState next = base_;
  next.status = "新的狀態";
  next.tableTitle = "9 桌";
  next.roundLine = "局號 2024";
  next.winnerTitle = "閒贏";
  next.winnerColour = JixColourKey::blue;
  next.player.points = 9;
  next.player.cards.front() = BaccaratCardFace::make("H9");
  next.road.cells.front() = {.text = "閒", .colour = JixColourKey::blue};
  next.road.cells.back() = {.text = "和", .colour = JixColourKey::accent};
  page_->render(next);

  EXPECT_EQ(test::widgetsUnder(*page_), before) << "every widget is the one shown before";
  for (const std::string text : {"新的狀態", "9 桌", "局號 2024", "閒贏", "9"}) {
    EXPECT_TRUE(test::showsText(*page_, text)) << text;
  }
  const auto cells = all<Gtk::Label>(road());
  ASSERT_EQ(cells.size(), next.road.cells.size());
  EXPECT_EQ(test::labelText(cells.front()), "閒");
  EXPECT_TRUE(cells.front()->has_css_class(JixTheme::tintClass(JixColourKey::blue)));
  EXPECT_FALSE(cells.front()->has_css_class(JixTheme::tintClass(JixColourKey::pink)));
  EXPECT_EQ(test::labelText(cells.back()), "和");
  const auto cards = all<widgets::PlayingCard>(*test::findWidget(*page_, BaccaratLivePageState::kResultId));
  ASSERT_FALSE(cards.empty());
  // A heart card is marked red and labelled with its suit and rank.
  EXPECT_TRUE(cards.front()->has_css_class("red"));
  EXPECT_TRUE(test::hasAccessibleLabel(*cards.front(), "♥9"));
}

// Rotating moves each cell one place left and puts a new result in the last place, as when a full
// road moves on. The scroll position set to 0 must still be 0 after the render.
TEST_F(BaccaratLivePageViewTest, ANewResultInAFullRoadLeavesItWhereThePlayerScrolledIt) {
  auto adjustment = road().get_hadjustment();
  // Waits until the road has a page size, since a road not yet allocated reports zero.
  test::iterateUntil([&] { return adjustment->get_page_size() > 0; });
  ASSERT_GT(adjustment->get_upper(), adjustment->get_page_size()) << "the road is longer than its row";
  adjustment->set_value(0);
  BaccaratLivePageState next = base_;
  std::rotate(next.road.cells.begin(), next.road.cells.begin() + 1, next.road.cells.end());
  next.road.cells.back() = {.text = "閒", .colour = JixColourKey::blue};
  next.roundLine = "局號 2025";
  page_->render(next);
  test::iterateFor(50);
  EXPECT_EQ(road().get_hadjustment()->get_value(), 0);
}

// Each change of shape shows its new parts; the base state drawn again shows exactly what it
// showed first, in the same order.
TEST_F(BaccaratLivePageViewTest, AChangeOfShapeShowsTheNewPartsAndGoesBackWhole) {
  // Each case names the texts that must show, a widget id that must be shown and one that must be
  // gone; null skips that check.
  struct Case {
    const char* name;
    std::function<void(BaccaratLivePageState&)> change;
    std::vector<std::string> shownTexts;
    const char* shownWidget;
    const char* goneWidget;
  };
  const std::vector<Case> cases{
      {"a longer road",
       [](auto& state) { state.road.cells.push_back({.text = "和", .colour = JixColourKey::accent}); },
       {},
       nullptr,
       nullptr},
      {"a round without a result",
       [](auto& state) {
         state.showsResult = false;
         state.roundState = "等待開牌";
       },
       {"等待開牌"},
       nullptr,
       BaccaratLivePageState::kResultId},
      {"no table",
       [](auto& state) { state.noTableHint = "請先選擇桌台"; },
       {"請先選擇桌台"},
       nullptr,
       BaccaratLivePageState::kResultId},
      {"the follow button",
       [](auto& state) { state.showsFollowGame = true; },
       {},
       BaccaratLivePageState::kFollowGameId,
       nullptr},
      {"a third card",
       [](auto& state) {
         state.player.cards.push_back(BaccaratCardFace::make("S13"));
         state.candidateStatus.feedback = "候選已儲存";
         state.shoeCoverage.reset();
       },
       {"K", "候選已儲存"},
       BaccaratCandidateStatusState::kFeedbackId,
       BaccaratLivePageState::kShoeCoverageId},
      {"a confirmed candidate",
       [](auto& state) {
         state.candidateStatus.showsConfirmed = true;
         state.candidateStatus.confirmedTitle = "候選 11 桌";
       },
       {"候選 11 桌"},
       BaccaratCandidateStatusState::kConfirmedId,
       nullptr},
  };
  // The base texts and road cell count are taken once, before any case, as the reference that
  // every return to base must match.
  const std::vector<std::string> baseTexts = test::shownTexts(*page_);
  const std::size_t baseCells = all<Gtk::Label>(road()).size();
  for (const Case& row : cases) {
    BaccaratLivePageState next = base_;
    row.change(next);
    page_->render(next);
    for (const std::string& text : row.shownTexts)
      EXPECT_TRUE(test::showsText(*page_, text)) << row.name << ": " << text;
    if (row.shownWidget) {
      EXPECT_TRUE(test::shownUnder(*page_, row.shownWidget)) << row.name;
    }
    if (row.goneWidget) {
      EXPECT_EQ(test::findWidget(*page_, row.goneWidget), nullptr) << row.name;
    }
    // The road count is checked only when no no-table hint is set.
    if (!next.noTableHint) {
      EXPECT_EQ(all<Gtk::Label>(road()).size(), next.road.cells.size()) << row.name;
    }
    // Rendering the base after each case must restore its texts, in order, and its cell count, so
    // no case leaks into the next.
    page_->render(base_);
    EXPECT_EQ(test::shownTexts(*page_), baseTexts) << row.name;
    EXPECT_EQ(all<Gtk::Label>(road()).size(), baseCells) << row.name;
  }
}

}  // namespace
}  // namespace jix::baccarat
