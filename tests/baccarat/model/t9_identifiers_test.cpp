/*
 * Checks three T9Identifiers helpers: one validates round ids as decimal digit strings, one
 * validates shoe generation names, and cardRank reads a card code into its rank.
 */
#include "baccarat/model/t9_identifiers.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace jix::baccarat {
namespace {

TEST(T9Identifiers, RoundIdentifiersAreOneToEighteenDigitsWithoutLeadingZero) {
  for (const std::string good : {"1", "1001", "123456789012345678"}) {
    EXPECT_TRUE(T9Identifiers::isRoundID(good)) << good;
  }
  // The last bad id uses full-width digits, so only ASCII 0 to 9 count. At 19 digits,
  // 1234567890123456789 is one digit too many.
  for (const std::string bad : {"", "0", "0123", "1234567890123456789", "12a", " 12", "-1", "１２"}) {
    EXPECT_FALSE(T9Identifiers::isRoundID(bad)) << bad;
  }
}

TEST(T9Identifiers, GenerationsAreFiveToFortyEightLowercaseCharacters) {
  for (const std::string& good :
       std::vector<std::string>{"gen-1", "pool-123e4567-e89b-42d3-a456-426614174000", std::string(48, 'a')}) {
    EXPECT_TRUE(T9Identifiers::isGeneration(good)) << good;
  }
  // gen1 is one character short of five. The other refusals fail on an upper-case letter, an
  // underscore, a space, or 49 characters, one more than the limit.
  for (const std::string& bad : std::vector<std::string>{"gen1", "Gen-01", "gen_01", std::string(49, 'a'), "gen 01"}) {
    EXPECT_FALSE(T9Identifiers::isGeneration(bad)) << bad;
  }
}

TEST(T9Identifiers, CardRankReadsOnlyWellFormedCodes) {
  EXPECT_EQ(T9Identifiers::cardRank("S1"), 1);
  EXPECT_EQ(T9Identifiers::cardRank("D9"), 9);
  EXPECT_EQ(T9Identifiers::cardRank("S10"), 10);
  EXPECT_EQ(T9Identifiers::cardRank("H13"), 13);
  // cardRank returns an empty optional for every malformed code. S100 shows that the rank is not
  // read from its leading digits alone.
  for (const std::string bad : {"S0", "S14", "s5", "C05", "X5", " S5", "S5 ", "", "S", "S1O", "S100"}) {
    EXPECT_FALSE(T9Identifiers::cardRank(bad)) << "'" << bad << "'";
  }
}

}  // namespace
}  // namespace jix::baccarat
