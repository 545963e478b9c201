/*
 * Tests T9ShoeLedger, the record of one table's shoe for one generation. It holds the public road,
 * the rows of checked hands at their road positions, the anchor round of position 0, locked
 * forecasts and a blocked reason. ingest takes a projection (a road plus an optional record) with
 * a round id, status and time, and either applies it or refuses it without change. A conflicting
 * record sets a blocked reason that stays. remaining counts the cards left per rank of an
 * eight-deck shoe, inputHash summarises the table, anchor and cards for lock, and auditValid
 * checks a stored ledger as a whole.
 */
#include "baccarat/model/t9_shoe_ledger.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "baccarat/model/baccarat_math.hpp"
#include "baccarat/model/json_round_trip.hpp"
#include "baccarat/model/shoe_fixtures.hpp"

namespace jix::baccarat {
namespace {

using fixtures::row;

// Banker and player are equal, so banker returns 0.95 × 0.45 − 0.45 = −0.0225 and player returns
// 0. Player is therefore advised.
const BaccaratOdds kFairOdds{.banker = 0.45, .player = 0.45, .tie = 0.1, .small = 0.4, .big = 0.6};

// A projection of the ledger's own generation in state reading, with the given road and optional
// record, no anchor, and the remaining fields empty or false.
T9ShoeProjection projectionOf(const T9ShoeLedger& ledger, std::vector<std::string> road,
                              std::optional<T9ShoeRow> record = std::nullopt) {
  return {ledger.generation, std::nullopt,      "reading",   std::nullopt, false,
          std::move(road),   std::move(record), std::nullopt};
}

// A fresh ledger has an empty road, so nothing is missing, yet it is not complete. Every rank has
// 32 cards left, eight decks of four suits.
TEST(T9ShoeLedger, ANewLedgerWaitsForItsFirstRound) {
  const auto ledger = T9ShoeLedger::started(7, "gen-00001");
  EXPECT_TRUE(ledger.missing().empty());
  EXPECT_FALSE(ledger.complete());
  const auto remaining = ledger.remaining();
  ASSERT_TRUE(remaining);
  for (const int count : *remaining) {
    EXPECT_EQ(count, 32);
  }
  EXPECT_EQ(ledger.knownCards(), 0);
  EXPECT_EQ(ledger.coverageText(), "等待本靴第一局資料");
  EXPECT_EQ(ledger.inputHash(), "62e5877caf89500783e4280f3755b69d442da293c00a07fd593a909389c48223");

  // Road entries without rows are all missing: three entries give positions 0 to 2, and coverage
  // counts 0 of 3.
  auto reading = ledger;
  reading.road = {"banker", "player", "tie"};
  EXPECT_EQ(reading.missing(), (std::vector<std::int64_t>{0, 1, 2}));
  EXPECT_EQ(reading.coverageText(), "正在補齊本靴 0 / 3 局");
  EXPECT_FALSE(reading.complete());
}

TEST(T9ShoeLedger, InputHashCoversTableAnchorAndEveryCardButNotTheGeneration) {
  auto ledger = T9ShoeLedger::started(7, "gen-00001");
  ledger.anchor = "1001";
  // Stored out of order on purpose: the hash sorts the rows by position.
  ledger.rows = {row(1, "1002", fixtures::playerSeven()), row(0, "1001", fixtures::playerNine())};
  // The hashed text names the shoe model, table 7 and anchor 1001, then lists each row as
  // position:round:player cards:banker cards, with rows joined by a vertical bar.
  EXPECT_EQ(ledger.inputHashText(),
            "T9/eight-deck/unknown-burn-marginal/v1/7/1001/0:1001:H9,S10:D7,C13|1:1002:C5,H2:D3,S3");
  const std::string hash = ledger.inputHash();
  EXPECT_EQ(hash, "f6a4c4744a8760aeb1c39db19d038491ee560a67ae5d405f643a7b5180d2f58c");

  // The generation is not hashed, so a new generation over the same cards keeps the hash. Changing
  // the table, the anchor, one round id or a single card each changes it.
  auto other = ledger;
  other.generation = "gen-00002";
  EXPECT_EQ(other.inputHash(), hash);
  const std::vector<std::function<void(T9ShoeLedger&)>> changes{
      [](auto& l) { l.tableID = 8; },
      [](auto& l) { l.anchor = "1000"; },
      [](auto& l) { l.rows[0].roundId = "1003"; },
      [](auto& l) { l.rows[0].result.bankerCards[0] = "H3"; },
  };
  for (std::size_t i = 0; i < changes.size(); ++i) {
    auto changed = ledger;
    changes[i](changed);
    EXPECT_NE(changed.inputHash(), hash) << i;
  }
}

// Eight decks hold eight copies of each card code, so eight rows of the same hand pass, and the
// ninth row makes remaining fail.
TEST(T9ShoeLedger, RemainingFailsOnOverusedCardsAndOnFewerThanSixLeft) {
  auto ledger = T9ShoeLedger::started(7, "gen-00001");
  for (int i = 0; i < 8; ++i) {
    ledger.rows.push_back(row(i, std::to_string(1001 + i), fixtures::playerNine()));
  }
  EXPECT_TRUE(ledger.remaining());
  ledger.rows.push_back(row(8, "1009", fixtures::playerNine()));
  EXPECT_FALSE(ledger.remaining()) << "H9 a ninth time";

  // Deal shoes until some prefix holds exactly 411 cards; 410 still leaves a hand's worth.
  for (unsigned seed = 1;; ++seed) {
    auto shoe = fixtures::shuffledShoe(seed);
    std::vector<T9ShoeRow> rows;
    int cards = 0;
    while (cards < 411) {
      const auto result = fixtures::deal(shoe);
      cards += static_cast<int>(result.playerCards.size() + result.bankerCards.size());
      rows.push_back(row(static_cast<std::int64_t>(rows.size()), std::to_string(5000 + rows.size()), result));
    }
    if (cards != 411 || rows.size() > 128) {
      continue;
    }
    ledger.rows = rows;
    EXPECT_EQ(ledger.knownCards(), 411);
    EXPECT_FALSE(ledger.remaining());
    ledger.rows.pop_back();
    EXPECT_TRUE(ledger.remaining());
    break;
  }
}

// After one accepted ingest, each refusal carries one fault: a shorter road, a changed earlier
// entry, an earlier time, a round id with a leading zero, another generation, or a projection in
// state blocked. The ledger must compare equal after every one. An ingest at the same time as the
// last is accepted and takes the new status.
TEST(T9ShoeLedger, IngestTakesAGrowingRoadAndRefusesEverythingElseUnchanged) {
  auto ledger = T9ShoeLedger::started(7, "gen-00001");
  ASSERT_TRUE(ledger.ingest(projectionOf(ledger, {"player", "tie"}), "1002", 101, 1'000));
  const auto before = ledger;

  struct Case {
    std::string name;
    T9ShoeProjection projection;
    std::string round;
    std::int64_t at;
  };
  auto otherGeneration = projectionOf(ledger, {"player", "tie"});
  otherGeneration.generation = "gen-00002";
  auto invalid = projectionOf(ledger, {"player", "tie"});
  invalid.state = "blocked";
  const std::vector<Case> refused{
      {"shorter road", projectionOf(ledger, {"player"}), "1002", 1'000},
      {"changed entry", projectionOf(ledger, {"banker", "tie"}), "1002", 1'000},
      {"earlier time", projectionOf(ledger, {"player", "tie"}), "1002", 999},
      {"bad round", projectionOf(ledger, {"player", "tie"}), "01002", 1'000},
      {"other generation", otherGeneration, "1002", 1'000},
      {"invalid projection", invalid, "1002", 1'000},
  };
  for (const auto& c : refused) {
    EXPECT_FALSE(ledger.ingest(c.projection, c.round, 101, c.at)) << c.name;
    EXPECT_EQ(ledger, before) << c.name;
  }
  EXPECT_TRUE(ledger.ingest(projectionOf(ledger, {"player", "tie"}), "1002", 103, 1'000)) << "same time";
  EXPECT_EQ(ledger.status, 103);
}

// A record at position 0 needs the projection's anchor. Without one it is refused with
// anchor-conflict, though the road and round id of that message are still taken.
TEST(T9ShoeLedger, RecordAtPositionZeroNeedsTheAnchor) {
  auto ledger = T9ShoeLedger::started(7, "gen-00001");
  const auto first = row(0, "1001", fixtures::playerNine());
  auto withoutAnchor = ledger;
  EXPECT_FALSE(withoutAnchor.ingest(projectionOf(ledger, {"player"}, first), "1002", 100, 10));
  EXPECT_EQ(withoutAnchor.blocked, "anchor-conflict");
  EXPECT_EQ(withoutAnchor.road, (std::vector<std::string>{"player"}));
  EXPECT_EQ(withoutAnchor.roundID, "1002");

  // With anchor 1001 the row is stored and the one-entry road is fully covered, so the ledger is
  // complete.
  auto anchored = projectionOf(ledger, {"player"}, first);
  anchored.anchor = "1001";
  ASSERT_TRUE(ledger.ingest(anchored, "1002", 100, 10));
  EXPECT_EQ(ledger.rows, std::vector<T9ShoeRow>{first});
  EXPECT_EQ(ledger.coverageText(), "本靴公開牌面已核對 1 / 1 局");
  EXPECT_TRUE(ledger.complete());

  // Replaying the identical projection is accepted and changes nothing.
  const auto again = ledger;
  EXPECT_TRUE(ledger.ingest(anchored, "1002", 100, 10)) << "the same record again";
  EXPECT_EQ(ledger, again);

  // A different anchor later blocks with anchor-conflict. The ledger is then no longer complete,
  // and coverage shows the text for a blocked ledger.
  auto moved = anchored;
  moved.anchor = "1000";
  EXPECT_FALSE(ledger.ingest(moved, "1002", 100, 10));
  EXPECT_EQ(ledger.blocked, "anchor-conflict");
  EXPECT_FALSE(ledger.complete());
  EXPECT_EQ(ledger.coverageText(), "牌面或局序待核對，暫停推薦");
}

// Each case builds a complete two-row ledger, adds a third road entry, and offers a clashing
// record: row 1's round id at position 2, or row 1 again with one card's suit changed. Either
// blocks with record-conflict. Later projections are still accepted, but the block stays.
TEST(T9ShoeLedger, ConflictingRecordsBlockTheLedgerForGood) {
  const auto rows = fixtures::dealtRows(3);
  struct Case {
    std::string name;
    T9ShoeRow record;
    std::string conflict;
  };
  // The same hand with one card of another suit: still valid, same winner, another record.
  auto otherSuit = rows[1];
  // Changes the first player card's suit to C if it was S and to S otherwise, keeping the rank so
  // the points and winner are unchanged.
  auto& card = otherSuit.result.playerCards[0];
  card = (card[0] == 'S' ? "C" : "S") + card.substr(1);
  const std::vector<Case> cases{
      {"same round at another position", row(2, rows[1].roundId, rows[2].result), "record-conflict"},
      {"another record at a stored position", otherSuit, "record-conflict"},
  };
  for (const auto& c : cases) {
    auto ledger = fixtures::completeLedger({rows[0], rows[1]});
    ledger.road.push_back(rows[2].result.winner);
    EXPECT_FALSE(ledger.ingest(projectionOf(ledger, ledger.road, c.record), "1004", 100, 2'000)) << c.name;
    EXPECT_EQ(ledger.blocked, c.conflict) << c.name;
    EXPECT_TRUE(ledger.ingest(projectionOf(ledger, ledger.road), "1004", 101, 2'000)) << "still takes projections";
    EXPECT_EQ(ledger.blocked, c.conflict) << "never cleared";
    EXPECT_FALSE(ledger.complete());
  }

  // Eight stored player-nine rows already use every copy of those codes, so a ninth such record
  // blocks with card-count-conflict rather than record-conflict.
  auto overused = T9ShoeLedger::started(7, "gen-00001");
  overused.anchor = "1001";
  for (int i = 0; i < 8; ++i) {
    overused.rows.push_back(row(i, std::to_string(1001 + i), fixtures::playerNine()));
    overused.road.push_back("player");
  }
  overused.road.push_back("player");
  EXPECT_FALSE(
      overused.ingest(projectionOf(overused, overused.road, row(8, "1009", fixtures::playerNine())), "1010", 100, 1));
  EXPECT_EQ(overused.blocked, "card-count-conflict");
}

// lock accepts a forecast from the time of the last projection (10,000) until just under 6,000 ms
// later. At 9,999 it is too early, and at 16,000 the window has closed.
TEST(T9ShoeLedger, LockRecordsOneForecastWithinSixSecondsOfTheLastProjection) {
  const auto rows = fixtures::dealtRows(4);
  const auto ledger = fixtures::completeLedger(rows, 10'000);
  ASSERT_TRUE(ledger.complete());
  const std::string hash = ledger.inputHash();
  struct Case {
    std::string name;
    std::int64_t at;
    bool locked;
  };
  for (const auto& c : std::vector<Case>{{"5,999 ms", 15'999, true},
                                         {"6,000 ms", 16'000, false},
                                         {"before the projection", 9'999, false},
                                         {"at once", 10'000, true}}) {
    auto copy = ledger;
    EXPECT_EQ(copy.lock(kFairOdds, hash, "1005", c.at), c.locked) << c.name;
  }

  // A locked forecast records how many rows and cards were known. Under fair odds it advises
  // player, names the fixed policy, and has no result until its round is dealt. A second lock for
  // the same round is refused.
  auto locked = ledger;
  ASSERT_TRUE(locked.lock(kFairOdds, hash, "1005", 12'000));
  ASSERT_EQ(locked.forecasts.size(), 1u);
  const auto& forecast = locked.forecasts[0];
  EXPECT_EQ(forecast.knownRounds, 4);
  EXPECT_EQ(forecast.knownCards, ledger.knownCards());
  EXPECT_EQ(forecast.adviceSide, "player");
  EXPECT_EQ(forecast.policy, "banker-player-commission5-v1");
  EXPECT_FALSE(forecast.result);
  EXPECT_FALSE(locked.lock(kFairOdds, hash, "1005", 12'000)) << "one forecast per round";

  // Each refusal runs on the same unlocked copy: a round other than 1005, a hash that no longer
  // matches the rows, odds whose sum exceeds 1 by 2e-7, a NaN, and status 103. None of them adds a
  // forecast.
  auto copy = ledger;
  EXPECT_FALSE(copy.lock(kFairOdds, hash, "1006", 12'000)) << "another round";
  EXPECT_FALSE(copy.lock(kFairOdds, std::string(64, '0'), "1005", 12'000)) << "rows moved on";
  auto sumsTooHigh = kFairOdds;
  sumsTooHigh.tie += 0.0000002;
  EXPECT_FALSE(copy.lock(sumsTooHigh, hash, "1005", 12'000));
  auto notANumber = kFairOdds;
  notANumber.banker = std::nan("");
  EXPECT_FALSE(copy.lock(notANumber, hash, "1005", 12'000));
  copy.status = 103;
  EXPECT_FALSE(copy.lock(kFairOdds, hash, "1005", 12'000)) << "betting closed";
  EXPECT_EQ(copy.forecasts.size(), 0u);
}

// Four rows plus a forecast locked for round 1005, which belongs at road position 4.
TEST(T9ShoeLedger, RecordsSettleLockedForecastsAtTheirPosition) {
  const auto rows = fixtures::dealtRows(5);
  auto ledger = fixtures::completeLedger({rows.begin(), rows.begin() + 4}, 10'000);
  ASSERT_TRUE(ledger.lock(kFairOdds, ledger.inputHash(), "1005", 10'000));
  auto road = ledger.road;
  road.push_back(rows[4].result.winner);

  // A tie record for round 1005 placed at position 5 contradicts the forecast's position, so it
  // blocks with forecast-conflict.
  auto elsewhere = ledger;
  road.push_back("tie");
  auto shifted = row(5, "1005", rows[4].result);
  shifted.result = {{"S10", "H13", "C3"}, {"D12", "C11", "D3"}, 3, 3, "tie"};
  EXPECT_FALSE(elsewhere.ingest(projectionOf(ledger, road, shifted), "1006", 100, 10'500));
  EXPECT_EQ(elsewhere.blocked, "forecast-conflict");
  road.pop_back();

  // The real row 4 settles the forecast with its result, and the ledger passes auditValid.
  ASSERT_TRUE(ledger.ingest(projectionOf(ledger, road, rows[4]), "1006", 100, 10'500));
  EXPECT_EQ(ledger.forecasts[0].result, rows[4].result);
  EXPECT_TRUE(ledger.auditValid());

  auto changed = rows[4];
  changed.result.playerCards[0] = changed.result.playerCards[0][0] == 'S'
                                      ? "C" + changed.result.playerCards[0].substr(1)
                                      : "S" + changed.result.playerCards[0].substr(1);
  // Position 4 again with one suit changed no longer equals the stored row, so it is refused with
  // record-conflict.
  EXPECT_FALSE(ledger.ingest(projectionOf(ledger, road, changed), "1006", 100, 10'600));
  EXPECT_EQ(ledger.blocked, "record-conflict");

  // A forecast settled from an audit file without its row yet.
  auto fromFile = fixtures::completeLedger({rows.begin(), rows.begin() + 4}, 10'000);
  ASSERT_TRUE(fromFile.lock(kFairOdds, fromFile.inputHash(), "1005", 10'000));
  // Gives the forecast a result whose winner differs from row 4's, so the incoming row contradicts
  // it and the ledger blocks with result-conflict.
  fromFile.forecasts[0].result =
      fixtures::playerNine().winner == rows[4].result.winner ? fixtures::bankerNine() : fixtures::playerNine();
  EXPECT_FALSE(fromFile.ingest(projectionOf(fromFile, road, rows[4]), "1006", 100, 10'500));
  EXPECT_EQ(fromFile.blocked, "result-conflict");
}

// Twelve reconciled rows give coverage of 12 out of 12. Each blocked reason then replaces that
// text, and reasons without a text of their own share a common one.
TEST(T9ShoeLedger, CoverageTextNamesTheBlockingReason) {
  auto ledger = fixtures::completeLedger(fixtures::dealtRows(12));
  EXPECT_EQ(ledger.coverageText(), "本靴公開牌面已核對 12 / 12 局");
  const std::vector<std::pair<std::string, std::string>> cases{
      {"replay-timeout", "補局回覆逾時，等待重新連接"},    {"external-replay", "已暫停補局，請關閉遊戲回放後重新連接"},
      {"storage", "核對紀錄儲存失敗，暫停推薦"},           {"duplicate-round", "牌面或局序待核對，暫停推薦"},
      {"forecast-conflict", "牌面或局序待核對，暫停推薦"},
  };
  for (const auto& [blocked, text] : cases) {
    ledger.blocked = blocked;
    EXPECT_EQ(ledger.coverageText(), text) << blocked;
  }
}

// A complete six-row ledger with a forecast locked for 1007 passes. Marked finished (status 110,
// the last round id, finishedAt), it fails until either lastRound or the fixed completion basis is
// set.
TEST(T9ShoeLedger, AuditValidChecksAStoredLedgerWhole) {
  const auto rows = fixtures::dealtRows(6);
  auto good = fixtures::completeLedger(rows, 10'000);
  ASSERT_TRUE(good.lock(kFairOdds, good.inputHash(), "1007", 10'000));
  ASSERT_TRUE(good.auditValid());

  auto finished = good;
  finished.status = 110;
  finished.roundID = rows.back().roundId;
  finished.finishedAt = 20'000;
  EXPECT_FALSE(finished.auditValid()) << "closed without a basis or last-round flag";
  finished.lastRound = true;
  EXPECT_TRUE(finished.auditValid());
  finished.lastRound.reset();
  finished.completionBasis = T9ShoeLedger::kCompletionBasis;
  EXPECT_TRUE(finished.auditValid());

  struct Case {
    std::string name;
    std::function<void(T9ShoeLedger&)> change;
  };
  // Each case breaks one rule on a copy of the good ledger: the table id range (0 and 1,000,000
  // are refused), no more rows than road entries, unique indexes, rows that agree with the road,
  // and an anchor equal to row 0's round with row 0 present. Forecasts must be one per round, with
  // the hash, card count, policy, side and return matching exactly (1e-9 is enough to fail). No
  // forecast may be settled without its row, and finishedAt must not come before updatedAt.
  const std::vector<Case> cases{
      {"table 0", [](auto& l) { l.tableID = 0; }},
      {"table 1,000,000", [](auto& l) { l.tableID = 1'000'000; }},
      {"more rows than road", [](auto& l) { l.road.pop_back(); }},
      {"duplicate index", [](auto& l) { l.rows[1].index = 0; }},
      {"row disagrees with road", [](auto& l) { l.road[2] = l.road[2] == "tie" ? "banker" : "tie"; }},
      {"anchor differs", [](auto& l) { l.anchor = "999"; }},
      {"anchor without first row", [](auto& l) { l.rows.erase(l.rows.begin()); }},
      {"two forecasts of a round", [](auto& l) { l.forecasts.push_back(l.forecasts[0]); }},
      {"forecast hash", [](auto& l) { l.forecasts[0].inputHash = std::string(64, 'f'); }},
      {"forecast cards", [](auto& l) { l.forecasts[0].knownCards += 1; }},
      {"forecast policy", [](auto& l) { l.forecasts[0].policy = "other"; }},
      {"forecast side", [](auto& l) { l.forecasts[0].adviceSide = "banker"; }},
      {"forecast value", [](auto& l) { *l.forecasts[0].adviceEV += 1e-9; }},
      {"settled without its row", [](auto& l) { l.forecasts[0].result = fixtures::playerNine(); }},
      {"finished before its last update", [](auto& l) { l.finishedAt = l.updatedAt - 1; }},
  };
  for (const auto& c : cases) {
    auto ledger = good;
    c.change(ledger);
    EXPECT_FALSE(ledger.auditValid()) << c.name;
  }
}

// Locking a forecast and setting lastRound makes optional keys present. The JSON must start with
// tableID, generation, anchor and road in that order, and an unset finishedAt is left out.
TEST(T9ShoeLedger, JsonRoundTripsWithFieldOrder) {
  auto ledger = fixtures::completeLedger(fixtures::dealtRows(3), 10'000);
  ASSERT_TRUE(ledger.lock(kFairOdds, ledger.inputHash(), "1004", 10'000));
  ledger.lastRound = false;
  EXPECT_EQ(fixtures::roundTrip(ledger), ledger);
  const std::string text = ledger.toJson().dump();
  EXPECT_EQ(text.rfind(R"({"tableID":7,"generation":"gen-00001","anchor":"1001","road":[)", 0), 0u);
  EXPECT_EQ(text.find("finishedAt"), std::string::npos);
}

}  // namespace
}  // namespace jix::baccarat
