/*
 * Checks one manual bet: which field values valid() accepts, its id form, its status text and
 * pending flag, and its JSON form. openBet is a confirmed, unsettled bet on table 7 round 1234 at
 * level 2 with a 1'000 stake; each table row changes a copy and states the expected result. The
 * states covered are open, settled with a winner and time, settled in conflict, and closed
 * unverified, and a conflict stays pending until unverifiedAt is set.
 */
#include "baccarat/store/jix_baccarat_manual_bet.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

namespace jix::baccarat {
namespace {

namespace json = platform::json;

JixBaccaratManualBet openBet() {
  // Fields in order: table, round, side, stake, confirmedAt, level, winner, settledAt, conflict,
  // unverifiedAt.
  return JixBaccaratManualBet{7, "1234", "banker", 1'000, 5'000, 2, std::nullopt, std::nullopt, false, std::nullopt};
}

struct ValidityCase {
  const char* name;
  std::function<void(JixBaccaratManualBet&)> change;
  bool valid;

  friend void PrintTo(const ValidityCase& row, std::ostream* out) { *out << row.name; }
};

class ManualBetValidity : public testing::TestWithParam<ValidityCase> {};

TEST_P(ManualBetValidity, ChecksEveryField) {
  JixBaccaratManualBet bet = openBet();
  GetParam().change(bet);
  EXPECT_EQ(bet.valid(), GetParam().valid);
}

// Rules traced by the rows: the round must be nonempty and not all zeros, the side cannot be tie,
// table, stake and confirmation must be nonzero, a 1'000'000'000'000 stake is too large, the level
// may reach 11 but not 12, winner and settledAt must be set together with settledAt no earlier
// than confirmedAt, and the winner must be a known result.
INSTANTIATE_TEST_SUITE_P(
    Fields, ManualBetValidity,
    testing::Values(ValidityCase{"open", [](auto&) {}, true},
                    ValidityCase{"inConflictStillValid", [](auto& b) { b.conflict = true; }, true},
                    ValidityCase{"dgRound", [](auto& b) { b.roundID = "123456789012R5"; }, true},
                    ValidityCase{"mtRound", [](auto& b) { b.roundID = "ABCDEFGHIJ0123456789"; }, true},
                    ValidityCase{"zerosOnlyRound", [](auto& b) { b.roundID = "0000"; }, false},
                    ValidityCase{"twentyZerosRound", [](auto& b) { b.roundID = std::string(20, '0'); }, false},
                    ValidityCase{"emptyRound", [](auto& b) { b.roundID.clear(); }, false},
                    ValidityCase{"tieSide", [](auto& b) { b.side = "tie"; }, false},
                    ValidityCase{"tableZero", [](auto& b) { b.tableID = 0; }, false},
                    ValidityCase{"zeroStake", [](auto& b) { b.stakeCents = 0; }, false},
                    ValidityCase{"stakeAboveLargest", [](auto& b) { b.stakeCents = 1'000'000'000'000; }, false},
                    ValidityCase{"zeroConfirmation", [](auto& b) { b.confirmedAt = 0; }, false},
                    ValidityCase{"levelEleven", [](auto& b) { b.level = 11; }, true},
                    ValidityCase{"levelTwelve", [](auto& b) { b.level = 12; }, false},
                    ValidityCase{"settledCancelled",
                                 [](auto& b) {
                                   // A cancelled round is a valid settled result.
                                   b.winner = "cancelled";
                                   b.settledAt = 5'000;
                                 },
                                 true},
                    ValidityCase{"winnerWithoutTime", [](auto& b) { b.winner = "player"; }, false},
                    ValidityCase{"timeWithoutWinner", [](auto& b) { b.settledAt = 6'000; }, false},
                    ValidityCase{"settledBeforeConfirmation",
                                 [](auto& b) {
                                   b.winner = "player";
                                   b.settledAt = 4'999;
                                 },
                                 false},
                    ValidityCase{"unknownWinner",
                                 [](auto& b) {
                                   b.winner = "draw";
                                   b.settledAt = 6'000;
                                 },
                                 false},
                    ValidityCase{"unverified", [](auto& b) { b.unverifiedAt = 5'000; }, true},
                    ValidityCase{"unverifiedBeforeConfirmation", [](auto& b) { b.unverifiedAt = 4'999; }, false},
                    ValidityCase{"unverifiedConflict",
                                 [](auto& b) {
                                   // unverifiedAt may follow a settlement only when that
                                   // settlement is in conflict; after a clean one it is invalid,
                                   // as the next row shows.
                                   b.winner = "banker";
                                   b.settledAt = 6'000;
                                   b.conflict = true;
                                   b.unverifiedAt = 7'000;
                                 },
                                 true},
                    ValidityCase{"unverifiedAfterACleanSettlement",
                                 [](auto& b) {
                                   b.winner = "banker";
                                   b.settledAt = 6'000;
                                   b.unverifiedAt = 7'000;
                                 },
                                 false}),
    [](const testing::TestParamInfo<ValidityCase>& info) { return std::string(info.param.name); });

// The id joins table and round with a colon.
TEST(ManualBet, IsNamedByTableAndRound) { EXPECT_EQ(openBet().id(), "7:1234"); }

// Each row gives the expected status text and whether the bet still holds the ladder.
struct StatusCase {
  const char* name;
  std::function<void(JixBaccaratManualBet&)> change;
  std::string_view status;
  bool pending;

  friend void PrintTo(const StatusCase& row, std::ostream* out) { *out << row.name; }
};

class ManualBetStatus : public testing::TestWithParam<StatusCase> {};

TEST_P(ManualBetStatus, ShowsTheSettlementAndWhetherTheLadderWaits) {
  JixBaccaratManualBet bet = openBet();
  GetParam().change(bet);
  EXPECT_EQ(bet.statusText(), GetParam().status);
  EXPECT_EQ(bet.pending(), GetParam().pending);
}

// Settles at 6'000, after openBet's confirmation at 5'000, so the settled bet stays valid.
void settle(JixBaccaratManualBet& bet, const char* winner) {
  bet.winner = winner;
  bet.settledAt = 6'000;
}

// Status strings are checked exactly. A settled conflict keeps the bet pending, and once
// unverifiedAt is set, with or without a conflict, the status is the unverified text and nothing
// is pending.
INSTANTIATE_TEST_SUITE_P(
    States, ManualBetStatus,
    testing::Values(StatusCase{"open", [](auto&) {}, "等待結果", true},
                    StatusCase{"won", [](auto& b) { settle(b, "banker"); }, "方向符合", false},
                    StatusCase{"lost", [](auto& b) { settle(b, "player"); }, "方向未符", false},
                    StatusCase{"tie", [](auto& b) { settle(b, "tie"); }, "和局・階數保持", false},
                    StatusCase{"cancelled", [](auto& b) { settle(b, "cancelled"); }, "本局取消・階數保持", false},
                    StatusCase{"conflict",
                               [](auto& b) {
                                 settle(b, "banker");
                                 b.conflict = true;
                               },
                               "資料衝突・待核對", true},
                    StatusCase{"unverified", [](auto& b) { b.unverifiedAt = 7'000; }, "未能核對・不計輸贏", false},
                    StatusCase{"conflictClosedUnverified",
                               [](auto& b) {
                                 settle(b, "banker");
                                 b.conflict = true;
                                 b.unverifiedAt = 7'000;
                               },
                               "未能核對・不計輸贏", false}),
    [](const testing::TestParamInfo<StatusCase>& info) { return std::string(info.param.name); });

// Absent optional fields are left out of the JSON, while the conflict key must be present for
// decoding.
TEST(ManualBetJson, OmitsAnAbsentSettlementAndRequiresTheConflictFlag) {
  JixBaccaratManualBet bet = openBet();
  json::Value encoded = bet.toJson();
  EXPECT_FALSE(encoded.contains("winner"));
  EXPECT_FALSE(encoded.contains("settledAt"));
  EXPECT_FALSE(encoded.contains("unverifiedAt")) << "a journal without closed bets keeps its earlier form";
  EXPECT_EQ(JixBaccaratManualBet::fromJson(encoded), bet);

  bet.winner = "tie";
  bet.settledAt = 9'000;
  bet.conflict = true;
  bet.unverifiedAt = 9'500;
  // With every optional field set, the round trip still gives an equal bet.
  EXPECT_EQ(JixBaccaratManualBet::fromJson(bet.toJson()), bet);

  // Removing conflict from the open bet's JSON makes fromJson throw DecodeError.
  encoded.erase("conflict");
  EXPECT_THROW((void)JixBaccaratManualBet::fromJson(encoded), json::DecodeError);
}

}  // namespace
}  // namespace jix::baccarat
