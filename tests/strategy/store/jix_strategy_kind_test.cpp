/*
 * Checks the pure lookups around strategy kinds with no shared state between tests. They cover
 * which games each kind supports and which kinds need rounds. They also cover how kind and pace
 * names parse, how many results each pace needs and how it is summarised, and which history view a
 * requested or detected game selects. The last test checks that the listed source references are
 * unique and cover every id a kind cites.
 */
#include "strategy/store/jix_strategy_kind.hpp"

#include <gtest/gtest.h>

#include <set>

#include "strategy/store/jix_strategy_source.hpp"

namespace jix::strategy {
namespace {

// The rows mix supported and unsupported pairs for several kinds, so a supports that answered the
// same for everything would fail; the streamed raw values name the failing pair.
TEST(JixStrategyKind, SupportsOnlyItsOwnGames) {
  struct Row {
    JixStrategyKind kind;
    JixStrategyGame game;
    bool expected;
  };
  const Row rows[] = {
      {JixStrategyKind::godsWarSignals, JixStrategyGame::thor1, false},
      {JixStrategyKind::godsWarSignals, JixStrategyGame::godsWar, true},
      {JixStrategyKind::ladder, JixStrategyGame::godsWar, true},
      {JixStrategyKind::fixedStake, JixStrategyGame::baccarat, false},
      {JixStrategyKind::banker, JixStrategyGame::baccarat, true},
      {JixStrategyKind::followTwo, JixStrategyGame::seth1, false},
      {JixStrategyKind::sessionGuard, JixStrategyGame::seth2, true},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(supports(row.kind, row.game), row.expected) << rawValue(row.kind) << " on " << rawValue(row.game);
  }
  // Runs over the whole kAllStrategyKinds list rather than a sample, so fixedStake must be the one
  // kind that needs no rounds.
  for (const auto kind : kAllStrategyKinds) EXPECT_EQ(requiresRounds(kind), kind != JixStrategyKind::fixedStake);
  EXPECT_EQ(strategyKind("flatTail"), JixStrategyKind::flatTail);
  // Kind names parse case-sensitively: the capitalised spelling yields an empty result rather than
  // the nearest kind.
  EXPECT_FALSE(strategyKind("FlatTail"));
}

TEST(JixStrategyKind, PacesNeedOneTwoOrThreeResults) {
  EXPECT_EQ(confirmationCount(JixBaccaratPace::fast), 1);
  EXPECT_EQ(confirmationCount(JixBaccaratPace::selective), 3);
  EXPECT_EQ(summary(JixBaccaratPace::fast), "1 局即觀察");
  EXPECT_EQ(summary(JixBaccaratPace::standard), "連續 2 局同向");
  EXPECT_EQ(summary(JixBaccaratPace::selective), "連續 3 局同向");
  EXPECT_EQ(baccaratPace("standard"), JixBaccaratPace::standard);
}

// The first argument is the requested game and the second the detected name: a requested
// non-baccarat game overrides a detected baccarat table, and with neither given the answer is
// false.
TEST(JixHistorySelection, ARequestedGameWinsOverTheDetectedOne) {
  EXPECT_FALSE(JixHistorySelection::showsBaccarat(JixStrategyGame::thor1, std::string("T9-Baccarat")));
  EXPECT_TRUE(JixHistorySelection::showsBaccarat(JixStrategyGame::baccarat, std::nullopt));
  EXPECT_TRUE(JixHistorySelection::showsBaccarat(std::nullopt, std::string("T9-Baccarat")));
  EXPECT_FALSE(JixHistorySelection::showsBaccarat(std::nullopt, std::nullopt));
  // With no game filter any name is included; with one, only that game's exact name matches, so a
  // name that merely starts with it is left out.
  EXPECT_TRUE(JixHistorySelection::includes("PowerOfThor", std::nullopt));
  EXPECT_TRUE(JixHistorySelection::includes("PowerOfThor", JixStrategyGame::thor1));
  EXPECT_FALSE(JixHistorySelection::includes("PowerOfThor2", JixStrategyGame::thor1));
}

TEST(JixStrategySource, ListsFifteenUniqueReferencesCoveringEveryPlan) {
  const auto sources = JixStrategySource::all(JixStrategySourceLinks::placeholders());
  ASSERT_EQ(sources.size(), 15U);
  std::set<std::string> ids;
  for (const auto& source : sources) ids.insert(source.id);
  EXPECT_EQ(ids.size(), 15U);
  // Each id a kind cites must be among the listed sources, so no kind can point at a reference the
  // list lacks.
  for (const auto kind : kAllStrategyKinds) {
    for (const auto id : sourceIDs(kind)) EXPECT_TRUE(ids.contains(std::string(id))) << id;
  }
}

}  // namespace
}  // namespace jix::strategy
