#include "baccarat/store/baccarat_round_records.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace jix::baccarat {
namespace {

constexpr std::int64_t kNow = 1'700'000'000'000;

T9BaccaratResult banker() { return {{"C2", "C3"}, {"C4", "C5"}, 5, 9, "banker"}; }
T9BaccaratResult player() { return {{"C4", "C5"}, {"C2", "C3"}, 9, 5, "player"}; }

// The lookup is kept between calls, so every change of the records must show in the next one,
// including changes made after a lookup has already been answered.
TEST(RoundRecordsLookup, FollowsEveryChangeAfterALookup) {
  BaccaratRoundRecords records;
  EXPECT_EQ(records.record("7:100"), nullptr);

  records.remember(banker(), 7, "100", kNow, kNow);
  const T9BaccaratRound* remembered = records.record("7:100");
  ASSERT_NE(remembered, nullptr);
  EXPECT_EQ(remembered->result.winner, "banker");

  // An earlier round inserted before it moves it within the records.
  records.remember(player(), 8, "200", kNow - 10, kNow);
  ASSERT_NE(records.record("7:100"), nullptr);
  EXPECT_EQ(records.record("7:100")->roundID, "100");
  ASSERT_NE(records.record("8:200"), nullptr);
  EXPECT_EQ(records.record("8:200")->result.winner, "player");

  records.withdraw(8, "200");
  EXPECT_EQ(records.record("8:200"), nullptr);
  ASSERT_NE(records.record("7:100"), nullptr);
  EXPECT_EQ(records.record("7:100")->tableID, 7);

  records.adopt({T9BaccaratRound{9, "300", player(), kNow}}, std::vector<std::string>{}, false, kNow);
  EXPECT_EQ(records.record("7:100"), nullptr);
  ASSERT_NE(records.record("9:300"), nullptr);
  EXPECT_EQ(records.record("9:300")->result.winner, "player");

  records.clear();
  EXPECT_EQ(records.record("9:300"), nullptr);
}

TEST(RoundRecordsLookup, DropsRecordsBeyondTheCap) {
  BaccaratRoundRecords records;
  for (std::size_t index = 0; index < BaccaratRoundRecords::kMaxRecords; ++index) {
    records.remember(banker(), 1, std::to_string(10'000 + index), kNow + static_cast<std::int64_t>(index), kNow);
  }
  ASSERT_NE(records.record("1:10000"), nullptr);
  records.remember(player(), 2, "1", kNow + 100'000, kNow);
  EXPECT_EQ(records.record("1:10000"), nullptr);
  ASSERT_NE(records.record("1:10001"), nullptr);
  ASSERT_NE(records.record("2:1"), nullptr);
  EXPECT_EQ(records.record("2:1")->result.winner, "player");
}

TEST(RoundRecordsLookup, AnswersForACopyFromItsOwnRecords) {
  BaccaratRoundRecords records;
  records.remember(banker(), 7, "100", kNow, kNow);
  ASSERT_NE(records.record("7:100"), nullptr);
  const BaccaratRoundRecords copy = records;
  records.clear();
  const T9BaccaratRound* copied = copy.record("7:100");
  ASSERT_NE(copied, nullptr);
  EXPECT_EQ(copied, &copy.records().front());
}

TEST(RoundRecordsLookup, AnswersTheEarliestOfTwoRecordsOfOneRound) {
  BaccaratRoundRecords records;
  records.adopt({T9BaccaratRound{7, "100", banker(), kNow}, T9BaccaratRound{7, "100", player(), kNow + 1}},
                std::vector<std::string>{}, false, kNow);
  ASSERT_NE(records.record("7:100"), nullptr);
  EXPECT_EQ(records.record("7:100")->result.winner, "banker");
}

}  // namespace
}  // namespace jix::baccarat
