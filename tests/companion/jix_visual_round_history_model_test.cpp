/*
 * Checks how the round history model builds its cards from a snapshot: their order, titles,
 * amounts, colours and which card is open. It also checks the notice for records awaiting review
 * and where the trace stands.
 */
#include "companion/jix_visual_round_history_model.hpp"

#include <gtest/gtest.h>

namespace jix::slots {
namespace {

// Builds a round that starts from 10,000. A loss costs its own size and pays nothing; any other
// net costs 100 and pays 100 plus the net, so net 1 pays 101.
JixVisualRound round(std::string game, std::string serial, std::int64_t net, std::int64_t settledAt) {
  JixVisualRound r;
  r.game = std::move(game);
  r.serial = std::move(serial);
  r.id = r.game + ":" + r.serial;
  r.before = 10'000;
  r.cost = net < 0 ? -net : 100;
  r.payout = r.cost + net;
  r.after = r.before + net;
  r.net = net;
  r.settledAt = settledAt;
  return r;
}

TEST(JixVisualRoundHistoryModelTest, CardsRunNewestFirstWithTheirTitlesAndAmounts) {
  JixGameVisualSnapshot snapshot;
  auto companion = round("golden-seth", "123456789012", 1, 1'000);
  companion.room = "1024";
  auto rsg = round("PowerOfThor", "12345", 0, 2'000);
  rsg.isGameSerial = true;
  snapshot.rounds = {companion, rsg};
  // The third argument is the id of the open card and the fourth is the count of records awaiting
  // review. The later-settled game-serial round comes first.
  const auto state = JixVisualRoundHistoryModel::state(snapshot, false, "golden-seth:123456789012", 0);
  ASSERT_EQ(state.cards.size(), 2U);
  EXPECT_EQ(state.cards[0].title, "局號 #12345");
  EXPECT_EQ(state.cards[0].titleWord, "局號");
  EXPECT_EQ(state.cards[0].titleSerial, "#12345");
  EXPECT_EQ(state.cards[0].net, "0.00");
  EXPECT_EQ(state.cards[0].netColour, JixColourKey::accent);
  EXPECT_TRUE(state.cards[0].serialNote);
  EXPECT_FALSE(state.cards[0].open);
  // A long serial without the game-serial flag shows only its last eight digits, as a one-line
  // title with no separate word.
  EXPECT_EQ(state.cards[1].title, "#56789012");
  EXPECT_FALSE(state.cards[1].titleWord);
  EXPECT_EQ(state.cards[1].net, "+0.01");
  EXPECT_EQ(state.cards[1].room, "機台 #1024");
  EXPECT_FALSE(state.cards[1].serialNote);
  EXPECT_TRUE(state.cards[1].open);
  EXPECT_EQ(state.cards[1].id, "game-round-golden-seth:123456789012");
  EXPECT_FALSE(state.incomplete);
}

TEST(JixVisualRoundHistoryModelTest, TracePlaceAndIncompleteNotice) {
  JixGameVisualSnapshot snapshot;
  // The second argument sets whether the trace goes below the cards. With it set, one round shows
  // no trace and two rounds put it below.
  auto state = JixVisualRoundHistoryModel::state(snapshot, false, std::nullopt, 2);
  EXPECT_EQ(state.incomplete, "本遊戲有 2 筆紀錄待核對，暫不計入統計。");
  EXPECT_FALSE(state.traceAbove);  // an empty list shows no trace
  snapshot.rounds = {round("golden-seth", "1", -100, 1)};
  EXPECT_TRUE(JixVisualRoundHistoryModel::state(snapshot, false, std::nullopt, 0).traceAbove);
  state = JixVisualRoundHistoryModel::state(snapshot, true, std::nullopt, 0);
  EXPECT_FALSE(state.traceAbove || state.traceBelow);
  snapshot.rounds.push_back(round("golden-seth", "2", 100, 2));
  EXPECT_TRUE(JixVisualRoundHistoryModel::state(snapshot, true, std::nullopt, 0).traceBelow);
}

}  // namespace
}  // namespace jix::slots
