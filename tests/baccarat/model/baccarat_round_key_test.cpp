/*
 * Checks how round keys are built and which round identifiers count as platform rounds.
 */
#include "baccarat/model/baccarat_round_key.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace jix::baccarat {
namespace {

TEST(BaccaratRoundKey, JoinsTheDecimalTableAndTheRound) {
  // A key is the decimal table id, a colon, and the round exactly as given.
  EXPECT_EQ(BaccaratRoundKey::make(7, "1234"), "7:1234");
  EXPECT_EQ(BaccaratRoundKey::make(999'999, "123456789012R1"), "999999:123456789012R1");
}

// Digit strings of up to 18 characters are accepted and 19 ones are refused. Uppercase
// letter-and-digit forms are accepted, but strings of only zeros are refused at every length
// tried. Lowercase letters, spaces and colons are refused.
TEST(BaccaratRoundKey, AcceptsTheRoundFormsOfEveryManualPlatformButNotZerosOnly) {
  const std::vector<std::string> accepted = {
      "1", "0001", std::string(18, '9'), "123456789012R12345678", "ABCDEFGHIJ0123456789", "0000000000000000000A"};
  for (const std::string& round : accepted) {
    EXPECT_TRUE(BaccaratRoundKey::isPlatformRoundID(round)) << round;
  }
  const std::vector<std::string> refused = {"",
                                            "0",
                                            std::string(18, '0'),
                                            std::string(20, '0'),
                                            std::string(19, '1'),
                                            "123456789012r1",
                                            "abcdefghij0123456789",
                                            "1 ",
                                            "7:1"};
  for (const std::string& round : refused) {
    EXPECT_FALSE(BaccaratRoundKey::isPlatformRoundID(round)) << round;
  }
}

}  // namespace
}  // namespace jix::baccarat
