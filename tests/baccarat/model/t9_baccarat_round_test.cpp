/*
 * Checks that a T9BaccaratRound builds its identity as table id and round text joined by a colon,
 * serializes with a fixed key order and decodes back equal, and that a T9BaccaratHistory of rounds
 * decodes only when every key is present.
 */
#include "baccarat/model/t9_baccarat_round.hpp"

#include <gtest/gtest.h>

#include "baccarat/model/json_round_trip.hpp"
#include "baccarat/model/t9_baccarat_history.hpp"

namespace jix::baccarat {
namespace {

TEST(T9BaccaratRound, IdentityKeepsTheRoundTextAsGiven) {
  // The leading zeros in 0042 survive, so the round text is never parsed as a number.
  const T9BaccaratRound round{12, "0042", {}, 0};
  EXPECT_EQ(round.id(), "12:0042");
}

TEST(T9BaccaratRound, JsonRoundTripsAndRequiresEveryKey) {
  const T9BaccaratRound round{7, "1234", {{"S9", "H10"}, {"D5", "C2"}, 9, 7, "player"}, 1'700'000'000'000};
  EXPECT_EQ(round.toJson().dump(),
            R"({"tableID":7,"roundID":"1234","result":{"playerCards":["S9","H10"],"bankerCards":["D5","C2"],)"
            R"("playerPoints":9,"bankerPoints":7,"winner":"player"},"observedAt":1700000000000})");
  EXPECT_EQ(fixtures::roundTrip(round), round);
  EXPECT_EQ(round.id(), "7:1234");

  T9BaccaratHistory history{1, "https://t9.example", {round, round}, {"7:1234"}, true};
  EXPECT_EQ(fixtures::roundTrip(history), history);
  // Dropping one required key from otherwise valid JSON must make fromJson throw DecodeError
  // instead of filling in a default.
  auto missing = platform::json::parse(history.toJson().dump(), 100'000);
  missing->erase("needsReview");
  EXPECT_THROW((void)T9BaccaratHistory::fromJson(*missing), platform::json::DecodeError);
}

}  // namespace
}  // namespace jix::baccarat
