// The radar page keeps one card per table and binds each new state to what it shows: a table
// whose state changed is bound in its own card while the other cards are left alone, tables that
// come, go or move make, remove or move their cards, and every button acts on what is shown now.
#include "baccarat/pages/baccarat_radar_page_view.hpp"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <gtkmm/button.h>
#include <gtkmm/checkbutton.h>
#include <gtkmm/label.h>

#include <gtest/gtest.h>

#include "baccarat/pages/baccarat_dock_content_model.hpp"
#include "baccarat/pages/baccarat_panel_fixture.hpp"
#include "support/gtk/widget_lookup.hpp"

namespace jix::baccarat {
namespace {

// The names of the grid's cards, in the grid's order.
std::vector<std::string> cardNames(Gtk::Widget& page) {
  // Walks the grid's direct children in sibling order, so the names follow the grid's order; the
  // list is empty when no widget named baccarat-radar-cards is found.
  std::vector<std::string> names;
  if (Gtk::Widget* grid = test::findWidget(page, "baccarat-radar-cards")) {
    for (Gtk::Widget* card = grid->get_first_child(); card != nullptr; card = card->get_next_sibling()) {
      names.push_back(card->get_name());
    }
  }
  return names;
}

// The expected names, built as the page names cards: table 13 gives baccarat-card-13.
std::vector<std::string> cardNames(const BaccaratRadarPageState& state) {
  std::vector<std::string> names;
  for (const auto& card : state.cards) names.push_back("baccarat-card-" + std::to_string(card.tableID));
  return names;
}

// The first label under `root` with the style class `css`.
Gtk::Label* labelWithClass(Gtk::Widget& root, const char* css) {
  // Depth first: the root is checked before its children, each child's subtree in order, and the
  // first match wins; nullptr when no label carries the class.
  if (auto* label = dynamic_cast<Gtk::Label*>(&root); label != nullptr && label->has_css_class(css)) return label;
  for (Gtk::Widget* child = root.get_first_child(); child != nullptr; child = child->get_next_sibling()) {
    if (Gtk::Label* found = labelWithClass(*child, css)) return found;
  }
  return nullptr;
}

// The button under `root` whose label says `title`.
Gtk::Button* buttonTitled(Gtk::Widget& root, const std::string& title) {
  // Compares the raw label text exactly, searching the root first and then each child's subtree in
  // order.
  if (auto* button = dynamic_cast<Gtk::Button*>(&root); button != nullptr && button->get_label().raw() == title) {
    return button;
  }
  for (Gtk::Widget* child = root.get_first_child(); child != nullptr; child = child->get_next_sibling()) {
    if (Gtk::Button* found = buttonTitled(*child, title)) return found;
  }
  return nullptr;
}

// Dereferences the find_if result without checking it; callers pass ids present in the state.
BaccaratRadarCardState& cardOf(BaccaratRadarPageState& state, std::int64_t tableID) {
  return *std::find_if(state.cards.begin(), state.cards.end(),
                       [&](const auto& card) { return card.tableID == tableID; });
}

void click(Gtk::Widget* button) {
  ASSERT_NE(button, nullptr);
  // Emitting clicked directly runs the button's handler with no pointer event and no input focus
  // needed.
  g_signal_emit_by_name(button->gobj(), "clicked");
}

// All eight tables of the panel fixture, with the proposed table 11 first.
class BaccaratRadarPageViewTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fixture_.eightTables());
    // Showing all tables gives every one of the eight a card before the base state is taken and
    // rendered.
    model_.toggleShowAllTables();
    base_ = model_.radarPage();
    ASSERT_EQ(base_.cards.size(), 8u);
    ASSERT_TRUE(base_.priority);
    ASSERT_EQ(base_.priority->tableID, 11);
    page_.render(base_);
  }

  // Searches only under page_, by widget name.
  Gtk::Widget* find(const std::string& name) { return test::findWidget(page_, name); }

  test::BaccaratPanelFixture fixture_;
  BaccaratDockContentModel model_{fixture_.store(), fixture_.defaults(), fixture_.clock(), {}};
  BaccaratRadarPageState base_;
  // Each action appends a line here in call order, so a test can check which action a button
  // reached and with which argument.
  std::vector<std::string> calls_;
  // Declared last, so page_ is destroyed first, before calls_ and model_ that its callbacks reach.
  BaccaratRadarPage page_{BaccaratRadarPage::Actions{
      .selectFilter = [this](BaccaratRoadFilter filter) { calls_.push_back("filter " + std::string(title(filter))); },
      .setOnlyOpen = [this](bool on) { calls_.push_back(on ? "only open" : "all stages"); },
      .setOnlyCompleteModels = [this](bool on) { calls_.push_back(on ? "only complete" : "every model"); },
      .toggleShowAllTables = [this] { calls_.emplace_back("show all"); },
      .advancePriority = [this] { calls_.emplace_back("advance"); },
      .preview = [this](std::int64_t id) { calls_.push_back("preview " + std::to_string(id)); },
      .pick = [this](std::int64_t id) { calls_.push_back("pick " + std::to_string(id)); },
      .acknowledge = [this] { calls_.emplace_back("acknowledge"); },
      .clearCandidate = [this] { calls_.emplace_back("clear"); },
  }};
};

TEST_F(BaccaratRadarPageViewTest, ATableThatChangedIsBoundInItsOwnCardAndTheOthersAreLeftAlone) {
  std::map<std::string, std::vector<Gtk::Widget*>> before;
  // Records every card's widget tree; its first entry is the card widget itself.
  for (const std::string& name : cardNames(base_)) before[name] = test::widgetsUnder(*find(name));
  // Written behind the page's back: only binding that card again would replace it.
  Gtk::Label* untouchedTitle = labelWithClass(*find("baccarat-card-14"), "jix-baccarat-card-title");
  ASSERT_NE(untouchedTitle, nullptr);
  // Text written straight into card 14's title: only binding that card again would overwrite it.
  untouchedTitle->set_text("未重畫");

  BaccaratRadarPageState next = base_;
  // Only card 13 changes: stage, age, one more road cell, a broken pattern and a forecast note.
  BaccaratRadarCardState& changed = cardOf(next, 13);
  const std::string formerPattern = changed.pattern.title;
  ASSERT_FALSE(formerPattern.empty());
  changed.stageText = "停止投注";
  changed.ageText = "5 秒前";
  changed.road.cells.push_back({.text = "閒", .colour = JixColourKey::blue});
  changed.pattern = {};
  changed.pattern.emptyReason = "牌型已中斷";
  changed.modelNote = {.text = "牌靴參考 莊 · 45.86% · EV -1.06%", .forecast = true};
  page_.render(next);

  for (const std::string& name : cardNames(base_)) {
    Gtk::Widget* card = find(name);
    ASSERT_NE(card, nullptr) << name;
    EXPECT_EQ(card, before[name].front()) << name << " is the card shown before";
    // Card 13 may rebuild its inside; every other card must keep the same widgets in the same
    // order.
    if (name != "baccarat-card-13") {
      EXPECT_EQ(test::widgetsUnder(*card), before[name]) << name;
    }
  }
  EXPECT_EQ(test::labelText(untouchedTitle), "未重畫") << "an unchanged card is not bound again";
  Gtk::Widget& card = *find("baccarat-card-13");
  for (const std::string text : {"停止投注", "5 秒前", "牌型已中斷", "牌靴參考 莊 · 45.86% · EV -1.06%"}) {
    EXPECT_TRUE(test::showsText(card, text)) << text;
  }
  EXPECT_FALSE(test::showsText(card, formerPattern));
  // After binding, the first label with the mono class carries the accent tint class.
  EXPECT_TRUE(labelWithClass(card, "mono")->has_css_class(JixTheme::tintClass(JixColourKey::accent)));
  // The first road-cell label's parent holds all the cells, so its shown texts must number one per
  // cell in the state.
  const auto roadCells = test::shownTexts(*labelWithClass(card, "jix-baccarat-road-cell")->get_parent());
  EXPECT_EQ(roadCells.size(), changed.road.cells.size());
}

// Every change leaves the page showing what a page made for the new state shows, with the cards
// in the state's order; the base state drawn again shows exactly what it showed first.
TEST_F(BaccaratRadarPageViewTest, AKeptPageShowsWhatANewPageShowsForEveryState) {
  // Copies the last card and renames it, so the new table brings widget names no card has yet.
  const auto anotherTable = [](BaccaratRadarPageState& state, std::int64_t id) {
    BaccaratRadarCardState card = state.cards.back();
    card.tableID = id;
    card.title = std::to_string(id);
    card.previewId = "baccarat-preview-" + std::to_string(id);
    card.candidate.id = "baccarat-candidate-" + std::to_string(id);
    return card;
  };
  struct Case {
    const char* name;
    std::function<void(BaccaratRadarPageState&)> change;
    const char* shownWidget;
    const char* goneWidget;
    // false expects every surviving card to be a new widget after the render; true expects the
    // same widget.
    bool keepsCards;  // every table listed before and after keeps its card
  };
  const std::vector<Case> cases{
      {"a table added first", [&](auto& state) { state.cards.insert(state.cards.begin(), anotherTable(state, 99)); },
       "baccarat-card-99", nullptr, true},
      {"a table gone", [](auto& state) { std::erase_if(state.cards, [](auto& card) { return card.tableID == 14; }); },
       nullptr, "baccarat-card-14", true},
      {"the order reversed", [](auto& state) { std::reverse(state.cards.begin(), state.cards.end()); }, nullptr,
       nullptr, true},
      {"one table left and a new one",
       [&](auto& state) {
         // Both elements are copied before the assignment, so the vector ends with 15 and 98, and
         // 11 is gone.
         state.cards = {cardOf(state, 15), anotherTable(state, 98)};
       },
       "baccarat-card-98", "baccarat-card-11", true},
      {"compact cards in a narrow dock",
       [](auto& state) {
         state.layout = {.showsRadarHeading = true, .compactTables = true, .narrowDock = true};
         state.filterColumns = 3;
         state.cardMinimumWidth = 260;
         state.cardMaximumWidth = 500;
         // Compact cards are rebuilt, which is why this case expects new card widgets.
         for (auto& card : state.cards) card.compact = true;
         state.priority->stageLine.reset();
       },
       nullptr, nullptr, false},
      {"no priority table", [](auto& state) { state.priority.reset(); }, nullptr, BaccaratPriorityPanelState::kId,
       true},
      {"a broken pattern",
       [](auto& state) {
         BaccaratPriorityPanelState broken;
         broken.kind = BaccaratPriorityPanelState::Kind::unavailable;
         broken.tableID = 11;
         broken.showsNext = true;
         broken.nextTitle = "重新找桌";
         broken.nextEnabled = false;
         broken.unavailableTitle = "11 桌的牌型已更新";
         broken.unavailableNote = "請重新找桌。";
         // An unavailable priority shows its own panel and removes the table panel.
         state.priority = broken;
       },
       BaccaratPriorityPanelState::kUnavailableId, BaccaratPriorityPanelState::kId, true},
      {"a priority table without its stage line or next button",
       [](auto& state) {
         state.priority->stageLine.reset();
         state.priority->showsNext = false;
         // Without showsNext the next button is removed, not just hidden.
         state.priority->roundCards.presentable = false;
       },
       nullptr, BaccaratPriorityPanelState::kNextId, true},
      {"no tables",
       [](auto& state) {
         state.cards.clear();
         state.emptyText = "目前沒有符合條件的桌台";
         // With no cards the empty text appears and the show-all button goes.
         state.showAllTitle.reset();
       },
       BaccaratRadarPageState::kEmptyId, BaccaratRadarPageState::kShowAllId, true},
      {"another filter and the model row",
       [](auto& state) {
         for (auto& filter : state.filters) {
           filter.selected = filter.filter == BaccaratRoadFilter::dragon;
           // Moves the selection to dragon, keeping each filter's accessibility value in step with
           // it.
           filter.accessibilityValue = filter.selected ? "已選擇" : "";
         }
         state.showsHeading = false;
         state.showsModelRow = !state.showsModelRow;
         state.onlyCompleteModels = true;
       },
       nullptr, nullptr, true},
      {"a candidate's feedback",
       [](auto& state) {
         state.candidateStatus.feedback = "候選 11 桌已儲存";
         state.candidateStatus.showsConfirmed = true;
         // The confirmed line appears once showsConfirmed is set.
         state.candidateStatus.confirmedTitle = "候選 11 桌";
       },
       BaccaratCandidateStatusState::kConfirmedId, nullptr, true},
  };
  // Taken once before every case; each case ends by rendering base_ again and must match it, so no
  // case depends on another.
  const std::vector<std::string> first = test::describeShown(page_);
  for (const Case& row : cases) {
    BaccaratRadarPageState next = base_;
    row.change(next);
    std::map<std::string, Gtk::Widget*> cards;
    // Card widgets are recorded before the render so their identity can be compared after it.
    for (const std::string& name : cardNames(base_)) cards[name] = find(name);
    page_.render(next);

    // A new page with empty actions; only what it shows is compared.
    BaccaratRadarPage fresh{BaccaratRadarPage::Actions{}};
    fresh.render(next);
    EXPECT_EQ(test::describeShown(page_), test::describeShown(fresh)) << row.name;
    EXPECT_EQ(cardNames(page_), cardNames(next)) << row.name;
    if (row.shownWidget) {
      EXPECT_NE(find(row.shownWidget), nullptr) << row.name;
    }
    if (row.goneWidget) {
      EXPECT_EQ(find(row.goneWidget), nullptr) << row.name;
    }
    for (const auto& [name, card] : cards) {
      // Cards whose table was removed are skipped; only surviving names are checked for identity.
      if (Gtk::Widget* now = find(name)) {
        EXPECT_EQ(now == card, row.keepsCards) << row.name << ": " << name;
      }
    }

    page_.render(base_);
    EXPECT_EQ(test::describeShown(page_), first) << "back from " << row.name;
  }
}

TEST_F(BaccaratRadarPageViewTest, ButtonsActOnWhatThePageShowsAfterItWasBoundAgain) {
  BaccaratRadarPageState next = base_;
  std::reverse(next.cards.begin(), next.cards.end());
  cardOf(next, 13).stageText = "停止投注";
  // The priority moves to 14, so the priority candidate button must act on 14, not the base 11.
  next.priority->tableID = 14;
  next.priority->tableNumber = "14 桌";
  for (auto& filter : next.filters) filter.selected = filter.filter == BaccaratRoadFilter::dragon;
  next.showsModelRow = true;
  // The model toggle is flipped from the base value so rendering sets it to a new state.
  next.onlyCompleteModels = !base_.onlyCompleteModels;
  page_.render(next);
  // Rendering sets the toggle without calling setOnlyCompleteModels; only the user's change below
  // may call it.
  ASSERT_TRUE(calls_.empty()) << "binding the model toggle is not the user's toggle";

  click(find("baccarat-preview-13"));
  click(find("baccarat-candidate-13"));
  click(find(BaccaratCandidateButtonState::kPriorityId));
  click(find(BaccaratPriorityPanelState::kNextId));
  // The all filter button still reports all although the shown selection is dragon.
  click(find("baccarat-filter-all"));
  // The stage menu's items are found by their titles under the menu widget.
  click(buttonTitled(*find(BaccaratRadarPageState::kStageMenuId), BaccaratRadarPageState::kOnlyOpenItem));
  click(buttonTitled(*find(BaccaratRadarPageState::kStageMenuId), BaccaratRadarPageState::kAllStages));
  click(find(BaccaratRadarPageState::kShowAllId));
  // The model row's last child is its check button.
  auto* toggle = dynamic_cast<Gtk::CheckButton*>(find(BaccaratRadarPageState::kModelRowId)->get_last_child());
  ASSERT_NE(toggle, nullptr);
  // Flipping the shown value sends its opposite: when next enables only complete models, this
  // records every model.
  toggle->set_active(!toggle->get_active());

  const std::string filterAll = "filter " + std::string(title(BaccaratRoadFilter::all));
  // The calls must follow the click order, each carrying the table shown after rebinding.
  EXPECT_EQ(calls_, (std::vector<std::string>{"preview 13", "pick 13", "pick 14", "advance", filterAll, "only open",
                                              "all stages", "show all",
                                              next.onlyCompleteModels ? "every model" : "only complete"}));
}

}  // namespace
}  // namespace jix::baccarat
