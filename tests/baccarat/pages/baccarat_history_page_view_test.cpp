// The history page keeps its hint comparison card across renders and binds each new count to it;
// a row shows and toggles the record it is bound to now, not one it showed before.
#include "baccarat/pages/baccarat_history_page_view.hpp"

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <gtkmm/scrolledwindow.h>
#include <gtkmm/window.h>

#include <gtest/gtest.h>

#include "baccarat/pages/baccarat_history_page_model.hpp"
#include "baccarat/pages/baccarat_panel_fixture.hpp"
#include "baccarat/pages/baccarat_panel_parts_widget.hpp"
#include "baccarat/pages/baccarat_view_support.hpp"
#include "support/gtk/widget_lookup.hpp"

namespace jix::baccarat {
namespace {

class BaccaratHistoryPageViewTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(test::installPanelStyle());
    ASSERT_TRUE(fixture_.recordRounds(5));
    records_ = fixture_.store().records();
    ASSERT_GE(records_.size(), 5U);
    state_ = BaccaratHistoryPageModel::build(fixture_.store(), BaccaratPanelState::kHistoryPage);
    page_ = std::make_unique<BaccaratHistoryPage>(BaccaratHistoryPage::Actions{
        .retry = [] {}, .showMore = [] {}, .toggleRow = [this](const std::string& id) { toggled_.push_back(id); }});
    window_.set_default_size(600, 600);
    window_.set_child(*page_);
    window_.present();
  }

  void TearDown() override {
    window_.unset_child();
    window_.destroy();
  }

  // Shows `shown` of the records, oldest first, with `expanded` open; waits for the rows to bind.
  void show(const std::vector<T9BaccaratRound>& shown, const std::optional<std::string>& expanded) {
    BaccaratHistoryPageState state = state_;
    state.firstShown = 0;
    state.visible = shown.size();
    page_->render(state, shown, expanded);
    test::iterateUntil([&] { return test::findWidget(*page_, header(shown.front().id())) != nullptr; });
  }

  static std::string header(const std::string& id) { return "baccarat-history-row-" + id; }

  // The texts the row of `id` shows, its header included.
  std::vector<std::string> rowTexts(const std::string& id) {
    Gtk::Widget* found = test::findWidget(*page_, header(id));
    return found ? test::shownTexts(*found->get_parent()->get_parent()) : std::vector<std::string>{};
  }

  test::BaccaratPanelFixture fixture_;
  std::vector<T9BaccaratRound> records_;
  BaccaratHistoryPageState state_;
  std::vector<std::string> toggled_;
  Gtk::Window window_;
  std::unique_ptr<BaccaratHistoryPage> page_;
};

TEST_F(BaccaratHistoryPageViewTest, TheHintCardIsKeptAndShowsTheNewCounts) {
  page_->render(state_, records_, std::nullopt);
  auto* card = dynamic_cast<widgets::GuideHistory*>(test::findWidget(*page_, BaccaratGuideHistoryState::kId));
  ASSERT_NE(card, nullptr);
  BaccaratHistoryPageState next = state_;
  next.guideHistory.matched = 37;
  next.guideHistory.showsSaveWarning = true;
  page_->render(next, records_, std::nullopt);
  EXPECT_EQ(test::findWidget(*page_, BaccaratGuideHistoryState::kId), card);
  EXPECT_TRUE(test::showsText(*card, "37"));
  EXPECT_TRUE(test::showsText(*card, BaccaratGuideHistoryState::kSaveWarning));
}

// The records' faces differ from round to round, so a row still showing an earlier record's cards
// would show the wrong faces.
TEST_F(BaccaratHistoryPageViewTest, AnOpenRowShowsTheFacesOfItsOwnRecord) {
  const T9BaccaratRound& first = records_.at(records_.size() - 2);
  const T9BaccaratRound& second = records_.back();
  const std::vector<T9BaccaratRound> one{first};
  const std::vector<T9BaccaratRound> other{second};
  show(one, first.id());
  const BaccaratHistoryRowState firstRow = BaccaratHistoryRowState::make(first, first.id());
  const std::vector<std::string> opened = rowTexts(first.id());
  EXPECT_NE(std::find(opened.begin(), opened.end(), firstRow.roundLine), opened.end());

  // The single row of the list now shows the other record, open, then closed.
  show(other, second.id());
  const BaccaratHistoryRowState secondRow = BaccaratHistoryRowState::make(second, second.id());
  ASSERT_NE(firstRow.playerCards, secondRow.playerCards) << "the fixture's rounds differ in their faces";
  const std::vector<std::string> texts = rowTexts(second.id());
  EXPECT_NE(std::find(texts.begin(), texts.end(), secondRow.roundLine), texts.end());
  EXPECT_EQ(std::find(texts.begin(), texts.end(), firstRow.roundLine), texts.end());
  std::vector<std::string> faces;
  for (const auto& hand : {secondRow.playerCards, secondRow.bankerCards}) {
    for (const auto& face : hand) faces.push_back(face.accessibilityLabel());
  }
  std::vector<widgets::PlayingCard*> cards;
  Gtk::Widget* row = test::findWidget(*page_, header(second.id()))->get_parent()->get_parent();
  for (Gtk::Widget* widget : test::widgetsUnder(*row)) {
    if (auto* card = dynamic_cast<widgets::PlayingCard*>(widget)) cards.push_back(card);
  }
  ASSERT_EQ(cards.size(), faces.size()) << "each face of the open record, and no earlier one";
  for (std::size_t index = 0; index < faces.size(); ++index) {
    EXPECT_TRUE(test::hasAccessibleLabel(*cards[index], faces[index])) << index;
  }

  show(other, std::nullopt);
  const std::vector<std::string> closed = rowTexts(second.id());
  EXPECT_EQ(std::find(closed.begin(), closed.end(), secondRow.roundLine), closed.end())
      << "a closed row hides its round";
}

// Scrolling hands the rows that left the screen to the records that came into it; a press on such
// a row toggles the record it shows now.
TEST_F(BaccaratHistoryPageViewTest, ARecycledRowTogglesTheRecordItShowsNow) {
  // More rows than the list keeps widgets for, so that scrolling recycles them.
  std::vector<T9BaccaratRound> many;
  for (int index = 0; index < 400; ++index) {
    many.push_back(records_.at(static_cast<std::size_t>(index) % records_.size()));
    many.back().roundID = std::to_string(9'000 + index);
  }
  show(many, std::nullopt);
  const auto headers = [this] {
    std::map<Gtk::Widget*, std::string> found;
    for (Gtk::Widget* widget : test::widgetsUnder(*page_)) {
      if (widget->get_name().raw().starts_with("baccarat-history-row-")) found[widget] = widget->get_name();
    }
    return found;
  };
  const std::map<Gtk::Widget*, std::string> before = headers();
  ASSERT_FALSE(before.empty());
  auto* scroller =
      dynamic_cast<Gtk::ScrolledWindow*>(test::findWidget(*page_, BaccaratHistoryPageState::kListId)->get_parent());
  ASSERT_NE(scroller, nullptr);
  const auto adjustment = scroller->get_vadjustment();
  ASSERT_TRUE(test::iterateUntil([&] {
    adjustment->set_value(adjustment->get_upper() - adjustment->get_page_size());
    return test::findWidget(*page_, header(many.back().id())) != nullptr;
  }));
  Gtk::Widget* recycled = nullptr;
  for (const auto& [widget, name] : headers()) {
    if (before.contains(widget) && before.at(widget) != name) recycled = widget;
  }
  ASSERT_NE(recycled, nullptr) << "a row that scrolled away shows another record";
  g_signal_emit_by_name(recycled->gobj(), "clicked");
  ASSERT_EQ(toggled_.size(), 1U);
  EXPECT_EQ(header(toggled_.front()), recycled->get_name().raw());
}

}  // namespace
}  // namespace jix::baccarat
