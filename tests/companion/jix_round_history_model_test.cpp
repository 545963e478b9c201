/*
 * Tests the round history page. JixRoundHistoryRow::from turns a companion or RSG record into a
 * row, or nothing when its amounts disagree. JixRoundHistoryRows::shown merges both ledgers within
 * thirty days of now and keeps the newest hundred. JixRoundHistoryModel::state builds the caption,
 * totals, cards, content choice and layout, and toggled keeps at most one row open.
 * JixRoundHistorySource does the same over ledgers loaded from files, caching the RSG order and
 * reporting unreadable files and unresolved counts.
 */
#include "companion/jix_round_history_model.hpp"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "companion/jix_round_history_source.hpp"
#include "companion/round_history_fixture.hpp"

namespace jix::slots {
namespace {

using strategy::JixStrategyGame;
using test::companionRecord;
using test::kHistoryNow;
using test::rsgRecord;

JixRoundHistoryRow companionRow(const std::string& spin, std::int64_t settledAt, std::int64_t net = -100,
                                bool review = false) {
  // The result is dereferenced unchecked, so callers pass only valid records.
  return *JixRoundHistoryRow::from(companionRecord(spin, settledAt, net), review);
}

JixRoundHistoryRow rsgRow(const std::string& serial, std::int64_t settledAt, std::int64_t net = -100,
                          std::optional<std::string> lastSerial = std::nullopt, bool review = false) {
  return *JixRoundHistoryRow::from(rsgRecord(serial, settledAt, net, std::move(lastSerial)), review);
}

std::vector<std::string> ids(const std::vector<JixRoundHistoryRow>& rows) {
  std::vector<std::string> result;
  for (const auto& row : rows) result.push_back(row.id);
  return result;
}

// A height of 800 keeps the layout out of its compact form.
JixRoundHistoryState listed(std::vector<JixRoundHistoryRow> rows, std::optional<std::string> expanded = std::nullopt) {
  return JixRoundHistoryModel::state(
      {.rows = std::move(rows), .expandedID = std::move(expanded), .availableHeight = 800});
}

TEST(JixRoundHistoryRowsTest, TheWindowStartsExactlyThirtyDaysBeforeNow) {
  // 2'592'000'000 ms is 30 × 86'400 × 1'000, thirty days.
  const std::int64_t edge = kHistoryNow - 2'592'000'000;
  const auto rows = JixRoundHistoryRows::shown({companionRow("1", edge), companionRow("2", edge - 1)},
                                               {rsgRow("R1", edge), rsgRow("R2", edge - 1)}, kHistoryNow);
  // A row exactly at the edge stays and one a millisecond older goes, in both ledgers.
  EXPECT_EQ(ids(rows), (std::vector<std::string>{"sl2602:77:1", "PowerOfThor2:R1"}));
}

TEST(JixRoundHistoryRowsTest, EqualTimesListCompanionRowsFirstAndKeepEachLedgersOrder) {
  const std::int64_t at = kHistoryNow - 5'000;
  const auto rows = JixRoundHistoryRows::shown({companionRow("2", at), companionRow("1", at)},
                                               {rsgRow("R2", at), rsgRow("R1", at), rsgRow("R0", at + 1)}, kHistoryNow);
  // Newest first, so R0 at one millisecond later leads. At equal times companion rows come before
  // RSG rows, and each ledger keeps its input order (2 before 1, R2 before R1).
  EXPECT_EQ(ids(rows), (std::vector<std::string>{"PowerOfThor2:R0", "sl2602:77:2", "sl2602:77:1", "PowerOfThor2:R2",
                                                 "PowerOfThor2:R1"}));
}

TEST(JixRoundHistoryRowsTest, RowsCarryTheirLedgersFieldsAndInvalidRecordsBecomeNoRow) {
  auto companion = companionRecord("1234567890", kHistoryNow - 1'000, 250);
  companion.freeAwarded = 3;
  const auto row = JixRoundHistoryRow::from(companion, false);
  ASSERT_TRUE(row);
  EXPECT_EQ(row->title, "天堂．奢華");
  EXPECT_EQ(row->room, "77");
  // Three awarded free games mark the row as free.
  EXPECT_TRUE(row->free);
  EXPECT_FALSE(row->isRsg);

  auto godsWar = rsgRecord("S1", kHistoryNow - 1'000, -100, "S1F");
  godsWar.game = "GodsofWarThorVSSeth";
  godsWar.version = "4.1.4";
  godsWar.mode = "seth";
  const auto rsg = JixRoundHistoryRow::from(godsWar, true);
  ASSERT_TRUE(rsg);
  EXPECT_EQ(rsg->title, "諸神之戰：雷神VS戰神 · " + std::string(title(RsgPlayMode::seth)));
  // With a final serial given, the row shows that serial and flags it as the game's; the mode's
  // title is appended for this game.
  EXPECT_EQ(rsg->serial, "S1F");
  EXPECT_TRUE(rsg->isGameSerial);
  EXPECT_TRUE(rsg->needsReview);

  auto broken = companion;
  broken.net += 1;
  // A net off by one, or an RSG after balance off by one, yields no row.
  EXPECT_FALSE(JixRoundHistoryRow::from(broken, false));
  auto brokenRsg = rsgRecord("S2", kHistoryNow);
  brokenRsg.after += 1;
  EXPECT_FALSE(JixRoundHistoryRow::from(brokenRsg, false));
}

TEST(JixRoundHistoryModelTest, OfHundredThirtyRowsTheNewestHundredShowAndOnlyTheyAreSummed) {
  std::vector<JixRoundHistoryRow> companion;
  // Rows 1…30 lose 1.00 each and are the oldest; rows 31…130 win 0.50 each.
  for (int i = 1; i <= 130; ++i)
    companion.push_back(companionRow(std::to_string(i), kHistoryNow - 200'000 + i, i <= 30 ? -100 : 50));
  const auto rows = JixRoundHistoryRows::shown(std::move(companion), {}, kHistoryNow);
  // Only serials 131 down to 31… more exactly, the newest hundred are serials 130 down to 31, so
  // none of the thirty losing rows remain.
  ASSERT_EQ(rows.size(), 100U);
  EXPECT_EQ(rows.front().serial, "130");
  EXPECT_EQ(rows.back().serial, "31");
  const auto state = listed(rows);
  EXPECT_EQ(state.caption, "近 30 天 · 最近 100 局完整結算");
  EXPECT_FALSE(state.showsReviewNote);
  // Totals over the hundred shown: 3.00 in and 3.50 out per row, giving 300.00, 350.00 and +50.00.
  EXPECT_EQ(state.tiles[0].value, "300.00");
  EXPECT_EQ(state.tiles[1].value, "350.00");
  EXPECT_EQ(state.tiles[2].value, "+50.00");
  EXPECT_EQ(state.tiles[2].tint, JixColourKey::accent);
}

TEST(JixRoundHistoryModelTest, RowsInReviewAreMarkedAndLeftOutOfTheTotals) {
  auto state = listed({companionRow("1", kHistoryNow - 10, -250), companionRow("2", kHistoryNow - 20, 400, true)});
  EXPECT_EQ(state.caption, "近 30 天 · 含待核對的遊戲紀錄");
  EXPECT_TRUE(state.showsReviewNote);
  // Only the first row is summed: 3.00 in, 0.50 out, -2.50 net in pink; the review row gets gold
  // review text, icon, label and date suffix.
  EXPECT_EQ(state.tiles[0].value, "3.00");
  EXPECT_EQ(state.tiles[1].value, "0.50");
  EXPECT_EQ(state.tiles[2].value, "-2.50");
  EXPECT_EQ(state.tiles[2].tint, JixColourKey::pink);
  EXPECT_EQ(state.cards[1].result, "待核對");
  EXPECT_EQ(state.cards[1].resultTint, JixColourKey::gold);
  EXPECT_EQ(state.cards[1].icon, "exclamationmark.circle.fill");
  EXPECT_EQ(state.cards[1].accessibilityLabel, "天堂．奢華，紀錄待核對");
  EXPECT_EQ(state.cards[1].dateLine.substr(state.cards[1].dateLine.size() - std::string(" · 待核對").size()),
            " · 待核對");

  state = listed({companionRow("1", kHistoryNow - 10, 0, true), rsgRow("R", kHistoryNow - 20, 5, std::nullopt, true)});
  // When every row is in review the tiles show a dash, not zero.
  for (const auto& tile : state.tiles) EXPECT_EQ(tile.value, "—") << tile.title;
}

TEST(JixRoundHistoryModelTest, ARowsResultIsItsSignedNetInItsColour) {
  struct Case {
    std::int64_t net;
    const char* text;
    JixColourKey tint;
  };
  // Zero and positive nets use the accent colour, negatives pink; only positives carry "+".
  for (const Case& c : {Case{0, "0.00", JixColourKey::accent}, Case{1, "+0.01", JixColourKey::accent},
                        Case{-250, "-2.50", JixColourKey::pink}, Case{1234, "+12.34", JixColourKey::accent},
                        Case{-150, "-1.50", JixColourKey::pink}}) {
    const auto state = listed({companionRow("1", kHistoryNow - 10, c.net)});
    ASSERT_EQ(state.cards.size(), 1U);
    EXPECT_EQ(state.cards[0].result, c.text) << c.net;
    EXPECT_EQ(state.cards[0].resultTint, c.tint) << c.net;
    EXPECT_EQ(state.cards[0].accessibilityLabel, std::string("天堂．奢華，已結算，淨結果 ") + c.text);
  }
}

TEST(JixRoundHistoryModelTest, AnOpenRowShowsItsRoundNumberRoomAndNote) {
  struct Case {
    const char* name;
    JixRoundHistoryRow row;
    const char* roundNumber;
    std::optional<std::string> room;
    bool note;
  };
  // The round number shows the last eight characters of the final serial, or of the record serial
  // with a different prefix and a serial note when there is none. For example, B123456789 gives
  // 23456789; a five-character serial is shown whole. Only companion rows name a room.
  const Case cases[] = {
      {"RSG with its final serial", rsgRow("A000000001", kHistoryNow - 1, 10, "B123456789"), "局號 #23456789",
       std::nullopt, false},
      {"RSG without", rsgRow("A000000001", kHistoryNow - 1), "紀錄 #00000001", std::nullopt, true},
      {"companion", companionRow("998877665544", kHistoryNow - 1), "局號 #77665544", "機台 #77", false},
      {"a short serial", companionRow("12345", kHistoryNow - 1), "局號 #12345", "機台 #77", false},
  };
  for (const auto& c : cases) {
    const auto state = listed({c.row}, c.row.id);
    const auto& card = state.cards.at(0);
    EXPECT_TRUE(card.open) << c.name;
    EXPECT_EQ(card.chevron, "chevron.up") << c.name;
    EXPECT_EQ(card.roundNumber, c.roundNumber) << c.name;
    EXPECT_EQ(card.room, c.room) << c.name;
    EXPECT_EQ(card.serialNote.has_value(), c.note) << c.name;
    EXPECT_FALSE(card.reviewNotice) << c.name;
  }
  // An open review row shows its notice instead of the round number and cost.
  const auto review = listed({companionRow("1", kHistoryNow - 1, -100, true)}, "sl2602:77:1");
  EXPECT_TRUE(review.cards[0].reviewNotice);
  EXPECT_TRUE(review.cards[0].roundNumber.empty());
  EXPECT_TRUE(review.cards[0].cost.empty());
}

TEST(JixRoundHistoryModelTest, TheDateLineIsMonthDayHoursAndMinutes) {
  const auto state = listed({companionRow("1", kHistoryNow - 1), companionRow("2", kHistoryNow - 2, 5)});
  for (const auto& card : state.cards) {
    // Month/day hours:minutes, then the settled suffix.
    EXPECT_TRUE(std::regex_match(card.dateLine, std::regex(R"([01]\d/[0-3]\d [0-2]\d:[0-5]\d · 已結算)")))
        << card.dateLine;
  }
}

TEST(JixRoundHistoryModelTest, ATapOpensOneRowAtATime) {
  auto expanded = JixRoundHistoryModel::toggled(std::nullopt, "a");
  EXPECT_EQ(expanded, "a");
  // Opening another row replaces the open one; toggling the open row closes it.
  expanded = JixRoundHistoryModel::toggled(expanded, "b");
  EXPECT_EQ(expanded, "b");
  EXPECT_EQ(JixRoundHistoryModel::toggled(expanded, "b"), std::nullopt);
}

TEST(JixRoundHistoryModelTest, TheGameLineBaccaratContentAndEmptyStates) {
  // Baccarat in view and nothing requested: the baccarat history, no game line, no count.
  auto state = JixRoundHistoryModel::state(
      {.detected = "T9-Baccarat", .baccaratHasHistory = true, .unresolvedCount = 3, .ledgerUnreadable = true});
  EXPECT_EQ(state.content, JixRoundHistoryContent::baccarat);
  EXPECT_FALSE(state.filterGameTitle);
  EXPECT_FALSE(state.showsBaccaratEntry);
  EXPECT_FALSE(state.unresolved);
  EXPECT_FALSE(state.storageNotice);

  // A requested game wins over the baccarat in view.
  state = JixRoundHistoryModel::state({.rows = {rsgRow("R", kHistoryNow - 1)},
                                       .requested = JixStrategyGame::thor2,
                                       .detected = "T9-Baccarat",
                                       .unresolvedCount = 2});
  EXPECT_EQ(state.content, JixRoundHistoryContent::list);
  EXPECT_EQ(state.filterGameTitle, "雷神之錘 II");
  EXPECT_EQ(state.unresolved, "有 2 筆資料待核對。");

  // The baccarat entry needs history in the baccarat store.
  EXPECT_FALSE(JixRoundHistoryModel::state({}).showsBaccaratEntry);
  EXPECT_TRUE(JixRoundHistoryModel::state({.baccaratHasHistory = true}).showsBaccaratEntry);
  // A zero count gives no unresolved text.
  EXPECT_FALSE(JixRoundHistoryModel::state({.unresolvedCount = 0}).unresolved);

  // The empty title differs between no request and a requested game with no rounds.
  EXPECT_EQ(JixRoundHistoryModel::state({}).emptyTitle, "完成一輪，自動留下紀錄。");
  EXPECT_EQ(JixRoundHistoryModel::state({.requested = JixStrategyGame::seth2}).emptyTitle,
            "這款遊戲暫無已保存的逐局紀錄。");
}

TEST(JixRoundHistoryModelTest, UnreadableLedgerFilesAreSaidInsteadOfLookingLikeNoRounds) {
  // With no rows an unreadable ledger gives the storage notice and title; with rows the list stays
  // and the notice is added.
  auto state = JixRoundHistoryModel::state({.ledgerUnreadable = true});
  EXPECT_EQ(state.content, JixRoundHistoryContent::empty);
  EXPECT_EQ(state.storageNotice, JixRoundHistoryState::kStorageNotice);
  EXPECT_EQ(state.emptyTitle, JixRoundHistoryState::kStorageEmptyTitle);
  state = JixRoundHistoryModel::state({.rows = {companionRow("1", kHistoryNow - 1)}, .ledgerUnreadable = true});
  EXPECT_EQ(state.content, JixRoundHistoryContent::list);
  EXPECT_EQ(state.storageNotice, JixRoundHistoryState::kStorageNotice);
  EXPECT_FALSE(JixRoundHistoryModel::state({}).storageNotice);
}

TEST(JixRoundHistoryModelTest, TheLayoutIsCompactBelowFourHundredPoints) {
  struct Case {
    double height;
    bool compact;
    int spacing;
    int padding;
    double emblem;
  };
  // Compact holds below 400, so 399.5 is still compact; the header is never compact here.
  for (const Case& c : {Case{399, true, 8, 10, 48}, Case{399.5, true, 8, 10, 48}, Case{400, false, 18, 24, 88}}) {
    const auto state = JixRoundHistoryModel::state({.availableHeight = c.height});
    EXPECT_EQ(state.compact, c.compact) << c.height;
    EXPECT_EQ(state.spacing, c.spacing) << c.height;
    EXPECT_EQ(state.padding, c.padding) << c.height;
    EXPECT_EQ(state.emblemSize, c.emblem) << c.height;
    EXPECT_FALSE(state.header.compact) << c.height;
  }
}

// The page over the real ledgers, loaded from their files.
class JixRoundHistorySourceTest : public testing::Test {
 protected:
  test::HistoryLedgers ledgers_;
  // Declared after ledgers_, so it is constructed after the ledgers it refers to.
  JixRoundHistorySource source_{ledgers_.companion_, ledgers_.rsg_};
};

TEST_F(JixRoundHistorySourceTest, MergesBothLedgersLikeTheSortOfAllRowsWithTheirReviewMarks) {
  std::vector<ReaderRecord> companion;
  std::vector<RsgRecordedRound> rsg;
  // Equal times across the ledgers, rows on both sides of the window and more than a hundred.
  for (int i = 0; i < 90; ++i)
    companion.push_back(companionRecord("9" + std::to_string(i), kHistoryNow - 2'592'100'000 + i * 3'000'000));
  for (int i = 0; i < 120; ++i)
    rsg.push_back(rsgRecord("R" + std::to_string(i), kHistoryNow - 2'592'100'000 + i * 2'000'000));
  // companion[80] and rsg[110] are also passed for review, and both fall among the newest hundred,
  // hence the count of 2.
  ledgers_.load(companion, rsg, {companion[80]}, {rsg[110]});
  ASSERT_EQ(ledgers_.rsg_.records().size(), 120U);
  ASSERT_EQ(ledgers_.companion_.records().size(), 90U);

  std::vector<JixRoundHistoryRow> companionRows;
  const auto companionReview = ledgers_.companion_.reviewRecordIDs();
  for (const auto& record : ledgers_.companion_.records()) {
    companionRows.push_back(*JixRoundHistoryRow::from(record, companionReview.contains(record.id())));
  }
  std::vector<JixRoundHistoryRow> rsgRows;
  const auto rsgReview = ledgers_.rsg_.reviewRecordIDs();
  for (const auto& record : ledgers_.rsg_.records()) {
    rsgRows.push_back(*JixRoundHistoryRow::from(record, rsgReview.contains(record.id())));
  }
  // The expected rows convert every loaded record with its review mark and merge them with shown.
  const auto expected = JixRoundHistoryRows::shown(companionRows, rsgRows, kHistoryNow);
  const auto rows = source_.rows(std::nullopt, kHistoryNow);
  ASSERT_EQ(rows.size(), 100U);
  EXPECT_EQ(rows, expected);
  EXPECT_EQ(std::count_if(rows.begin(), rows.end(), [](const auto& row) { return row.needsReview; }), 2);

  // A requested game lists that game's ledger only.
  const auto thor2 = source_.rows(JixStrategyGame::thor2, kHistoryNow);
  // thor2 is held by the RSG ledger alone.
  EXPECT_TRUE(std::all_of(thor2.begin(), thor2.end(), [](const auto& row) { return row.isRsg; }));
}

TEST_F(JixRoundHistorySourceTest, TheRsgOrderIsRebuiltOnlyWhenItsRecordsOrTheRequestedGameChange) {
  ledgers_.load({companionRecord("1", kHistoryNow - 10)}, {rsgRecord("R1", kHistoryNow - 20)});
  (void)source_.rows(std::nullopt, kHistoryNow);
  (void)source_.rows(std::nullopt, kHistoryNow + 1'000);
  EXPECT_EQ(source_.rsgRebuilds(), 1U);
  (void)source_.rows(JixStrategyGame::thor2, kHistoryNow);
  EXPECT_EQ(source_.rsgRebuilds(), 2U);
  ledgers_.load({}, {rsgRecord("R1", kHistoryNow - 20), rsgRecord("R2", kHistoryNow - 5)});
  const auto rows = source_.rows(JixStrategyGame::thor2, kHistoryNow);
  EXPECT_EQ(source_.rsgRebuilds(), 3U);
  EXPECT_EQ(ids(rows), (std::vector<std::string>{"PowerOfThor2:R2", "PowerOfThor2:R1"}));
}

TEST_F(JixRoundHistorySourceTest, ALedgerWhoseFilesCannotBeReadIsReportedForTheGamesItHolds) {
  ledgers_.load({companionRecord("1", kHistoryNow - 10)}, {rsgRecord("R1", kHistoryNow - 20)});
  EXPECT_FALSE(source_.ledgerUnreadable(std::nullopt));
  // A corrupt RSG state file leaves no RSG records and marks unreadable everything that ledger
  // holds, including the unfiltered view and thor2, but not seth2.
  test::writeFile(ledgers_.folder() / RsgRoundStore::kStateFile, "{not json");
  ledgers_.open();
  EXPECT_TRUE(ledgers_.rsg_.records().empty());
  EXPECT_TRUE(source_.ledgerUnreadable(std::nullopt));
  EXPECT_TRUE(source_.ledgerUnreadable(JixStrategyGame::thor2));
  EXPECT_FALSE(source_.ledgerUnreadable(JixStrategyGame::seth2));
  const auto state =
      JixRoundHistoryModel::state({.rows = source_.rows(JixStrategyGame::thor2, kHistoryNow),
                                   .requested = JixStrategyGame::thor2,
                                   .ledgerUnreadable = source_.ledgerUnreadable(JixStrategyGame::thor2)});
  // With no rows and an unreadable ledger, the page shows the storage empty title.
  EXPECT_EQ(state.emptyTitle, JixRoundHistoryState::kStorageEmptyTitle);

  // Writing "[]" to slot-state-v1.json makes seth2 unreadable too, so that file backs seth2.
  test::writeFile(ledgers_.folder() / "slot-state-v1.json", "[]");
  ledgers_.open();
  EXPECT_TRUE(source_.ledgerUnreadable(JixStrategyGame::seth2));
}

TEST_F(JixRoundHistorySourceTest, TheUnresolvedCountAddsBothLedgersForTheRequestedGame) {
  const auto held = companionRecord("1", kHistoryNow - 10);
  const auto rsgHeld = rsgRecord("R1", kHistoryNow - 20);
  // Both records are also passed as held; the unfiltered count adds both ledgers, thor2 counts
  // only the RSG one and thor1 none.
  ledgers_.load({held}, {rsgHeld}, {held}, {rsgHeld});
  EXPECT_EQ(source_.unresolvedCount(std::nullopt), 2);
  EXPECT_EQ(source_.unresolvedCount(JixStrategyGame::thor2), 1);
  EXPECT_EQ(source_.unresolvedCount(JixStrategyGame::thor1), 0);
}

}  // namespace
}  // namespace jix::slots
