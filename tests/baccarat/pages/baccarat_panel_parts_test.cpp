/*
 * Checks the pure state builders behind the panel's small parts: card faces parsed from card
 * codes, the round-cards state that decides whether a table's result may be shown, the signal
 * board's two tiles, and the candidate button's title, enablement and hints. Each test walks a
 * table of cases through a make() function or the state's accessors and compares the derived
 * fields, so a new rule is added as another row.
 */
#include "baccarat/pages/baccarat_panel_parts.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace jix::baccarat {
namespace {

// A code is a suit letter then a rank number: 1, 11 and 13 become A, J and K, other numbers print
// as they are, a missing or non-numeric rank prints as 0, and an unknown suit gives a question
// mark. Hearts and diamonds are red, and the label is suit then rank.
TEST(BaccaratPanelPartsTest, ACardFaceShowsItsRankOverItsSuitInTheSuitsInk) {
  struct Case {
    const char* code;
    const char* rank;
    const char* suit;
    bool red;
  };
  const Case cases[] = {
      {"H1", "A", "♥", true},    {"D10", "10", "♦", true}, {"S11", "J", "♠", false},
      {"C13", "K", "♣", false},  {"C", "0", "♣", false},   {"Dx", "0", "♦", true},
      {"S14", "14", "♠", false}, {"X5", "5", "?", false},  {"", "0", "?", false},
  };
  for (const Case& c : cases) {
    const BaccaratCardFace face = BaccaratCardFace::make(c.code);
    EXPECT_EQ(face.rank, c.rank) << c.code;
    EXPECT_EQ(face.suit, c.suit) << c.code;
    EXPECT_EQ(face.red, c.red) << c.code;
    EXPECT_EQ(face.accessibilityLabel(), std::string(c.suit) + c.rank) << c.code;
  }
}

// A fresh table of round 88 whose player drew a third card: 9 against the banker's 7.
T9BaccaratTable publishedTable(std::int64_t status = 107) {
  // Player cards 2, 3 and 4 total 9; banker cards 7 and 10 total 17, and since baccarat counts
  // only the last digit that is 7, matching the stored points.
  T9BaccaratTable table;
  table.id = 12;
  table.roundID = "88";
  table.status = status;
  table.result = T9BaccaratResult{{"C2", "C3", "H4"}, {"S7", "D10"}, 9, 7, "player"};
  table.checkedAt = 1'000;
  return table;
}

// The cases show which reason wins: staleness before review, review before missing cards; status
// 101 means betting is still open, and 107 and 110 both count as published.
TEST(BaccaratPanelPartsTest, RoundCardsShowOnlyAValidPublishedResultOfAFreshUnreviewedTable) {
  T9BaccaratTable review = publishedTable();
  review.needsReview = true;
  // Status 110 with no result gives the missing-cards reason, not the waiting one.
  T9BaccaratTable missing = publishedTable(110);
  missing.result.reset();
  T9BaccaratTable wrongPoints = publishedTable();
  // Player points of 8 disagree with the cards' 9, which the builder treats like missing cards.
  wrongPoints.result->playerPoints = 8;
  struct Case {
    const char* name;
    T9BaccaratTable table;
    bool fresh;
    std::string reason;  // empty when the cards show
  };
  const Case cases[] = {
      {"published", publishedTable(), true, ""},
      {"second published code", publishedTable(110), true, ""},
      {"stale before anything else", review, false, "資料待更新"},
      {"stale with a valid result", publishedTable(), false, "資料待更新"},
      {"under review", review, true, "牌面待核對"},
      {"published without cards", missing, true, "此桌未提供完整牌面"},
      {"published with points that disagree", wrongPoints, true, "此桌未提供完整牌面"},
      {"betting open", publishedTable(101), true, "等待本局開牌"},
  };
  for (const Case& c : cases) {
    const BaccaratRoundCardsState state = BaccaratRoundCardsState::make(c.table, c.fresh);
    EXPECT_EQ(state.presentable, c.reason.empty()) << c.name;
    EXPECT_EQ(state.reason, c.reason) << c.name;
    // The round line is the prefix plus the round id whether or not the cards show.
    EXPECT_EQ(state.roundLine, "局號 " + c.table.roundID) << c.name;
  }
  const BaccaratRoundCardsState shown = BaccaratRoundCardsState::make(publishedTable(), true);
  ASSERT_EQ(shown.player.size(), 3u);
  EXPECT_EQ(shown.player[2].rank, "4");
  EXPECT_EQ(shown.playerPoints, 9);
  EXPECT_EQ(shown.bankerPoints, 7);

  // An empty round id still yields the prefix with nothing after it.
  T9BaccaratTable unnamed = publishedTable(101);
  unnamed.roundID.clear();
  EXPECT_EQ(BaccaratRoundCardsState::make(unnamed, true).roundLine, "局號 ");
}

// Only the exact lowercase side names mark a tile; tie, empty, capitalised and absent sides mark
// neither and switch the headline to its no-signal text.
TEST(BaccaratPanelPartsTest, TheSignalBoardMarksOnlyThePlayerOrTheBanker) {
  struct Case {
    std::optional<std::string> side;
    bool player;
    bool banker;
  };
  const Case cases[] = {
      {"banker", false, true}, {"player", true, false},  {"tie", false, false},
      {"", false, false},      {"Banker", false, false}, {std::nullopt, false, false},
  };
  for (const Case& c : cases) {
    const BaccaratSignalBoardState board{c.side};
    const auto player = board.player();
    const auto banker = board.banker();
    const std::string name = c.side.value_or("none");
    EXPECT_EQ(player.active, c.player) << name;
    EXPECT_EQ(banker.active, c.banker) << name;
    EXPECT_EQ(board.headline(), c.player || c.banker ? "依歷史牌型" : "暫無訊號") << name;
    EXPECT_EQ(player.caption, c.player ? "觀察方向" : "—") << name;
    EXPECT_EQ(banker.accessibilityLabel, c.banker ? "莊，牌路觀察方向" : "莊") << name;
  }
  EXPECT_EQ(BaccaratSignalBoardState{}.player().title, "閒") << "the player's tile comes first";
  EXPECT_EQ(BaccaratSignalBoardState{}.banker().colour, JixColourKey::pink);
}

// Switch mode on the current table gives the disabled current-table title; otherwise switch mode
// offers a switch, renamed in test mode and disabled when blocked. A non-ready availability
// replaces the title and disables the button, and outside switch mode its explanation also becomes
// the hint. Being confirmed in candidate mode changes only the title.
TEST(BaccaratPanelPartsTest, TheCandidateButtonsTitleAndStateFollowTheirRulesInOrder) {
  using Availability = BaccaratCandidateAvailability;
  using Inputs = BaccaratCandidateButtonState::Inputs;
  struct Case {
    const char* name;
    Inputs inputs;
    const char* title;
    bool enabled;
    const char* hint;
  };
  const Inputs ready{.tableID = 12, .availability = Availability::ready};
  // Copies the ready inputs and applies one change, so each case differs from ready only where it
  // says.
  const auto with = [&](auto change) {
    Inputs inputs = ready;
    change(inputs);
    return inputs;
  };
  const Case cases[] = {
      {"ready", ready, "設為候選", true, "確認後只會儲存候選桌台。"},
      {"confirmed", with([](auto& in) { in.confirmed = true; }), "已設候選", true, "確認後只會儲存候選桌台。"},
      {"switch to the current table", with([](auto& in) { in.switchMode = in.current = in.confirmed = true; }),
       "目前牌桌", false, "遊戲目前就在此桌。"},
      {"switch", with([](auto& in) { in.switchMode = true; }), "切換此桌", true, "確認後切換桌台。"},
      {"test switch while blocked", with([](auto& in) { in.switchMode = in.testMode = in.blocked = true; }), "測試切桌",
       false, "確認後切換桌台。"},
      {"review", with([](auto& in) { in.availability = Availability::review; }), "結果待核對", false,
       "結果核對完成後才能選擇。"},
      {"stale in switch mode", with([](auto& in) { in.availability = Availability::stale, in.switchMode = true; }),
       "等待更新", false, "確認後切換桌台。"},
  };
  for (const Case& c : cases) {
    const auto state = BaccaratCandidateButtonState::make(c.inputs);
    EXPECT_EQ(state.title, c.title) << c.name;
    EXPECT_EQ(state.enabled, c.enabled) << c.name;
    EXPECT_EQ(state.accessibilityHint, c.hint) << c.name;
    EXPECT_EQ(state.accessibilityLabel, std::string("12 桌，") + c.title) << c.name;
    // Only a non-ready availability carries an explanation.
    EXPECT_EQ(state.explanation.has_value(), c.inputs.availability != Availability::ready) << c.name;
    EXPECT_EQ(state.id, "baccarat-candidate-12") << c.name;
  }
  // A given identifier replaces the default id built from the table number.
  EXPECT_EQ(
      BaccaratCandidateButtonState::make(with([](auto& in) { in.identifier = "baccarat-priority-candidate"; })).id,
      "baccarat-priority-candidate");
  EXPECT_EQ(
      BaccaratCandidateButtonState::make(with([](auto& in) { in.availability = Availability::review; })).explanation,
      "結果核對完成後才能選擇。");
}

}  // namespace
}  // namespace jix::baccarat
