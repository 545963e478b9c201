/*
 * Tests the platform enum: its six cases in declaration order, plus the raw value, id, provider
 * code and detected-game name that each case reports. It also checks which cases take a manual
 * plan and which round-number form acceptsRound allows for each provider. fromRawValue matches
 * only the exact display title. The round forms run as a value-parameterised table named per row.
 */
#include "baccarat/store/jix_baccarat_platform.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace jix::baccarat {
namespace {

TEST(JixBaccaratPlatform, ListsCasesInDeclarationOrderWithTheirCodes) {
  const auto cases = platform::allCases<JixBaccaratPlatform>();
  ASSERT_EQ(cases.size(), 6U);
  EXPECT_EQ(cases.front(), JixBaccaratPlatform::t9);
  EXPECT_EQ(cases.back(), JixBaccaratPlatform::allbet);
  for (const JixBaccaratPlatform platform : cases) {
    EXPECT_EQ(platform::fromRawValue<JixBaccaratPlatform>(platform::rawValue(platform)), platform);
    // For every platform the id equals the raw value, and the detected game is the provider code
    // followed by -Baccarat.
    EXPECT_EQ(platform::id(platform), platform::rawValue(platform));
    EXPECT_EQ(std::string(detectedGame(platform)), std::string(code(platform)) + "-Baccarat");
  }
}

TEST(JixBaccaratPlatform, BrandsOnTheT9ProviderShareItsCodeButNoManualPlan) {
  // These three brands run on the T9 provider, so they report its code and detected game. Yet they
  // take no manual plan and refuse even a round number that t9 itself accepts.
  for (const auto platform : {JixBaccaratPlatform::rc, JixBaccaratPlatform::seven, JixBaccaratPlatform::allbet}) {
    EXPECT_EQ(code(platform), "T9");
    EXPECT_EQ(detectedGame(platform), "T9-Baccarat");
    EXPECT_FALSE(supportsManualPlan(platform));
    EXPECT_FALSE(acceptsRound(platform, "123"));
  }
  EXPECT_EQ(code(JixBaccaratPlatform::dg), "DG");
  EXPECT_EQ(code(JixBaccaratPlatform::mt), "MT");
  EXPECT_TRUE(supportsManualPlan(JixBaccaratPlatform::t9));
  EXPECT_TRUE(supportsManualPlan(JixBaccaratPlatform::dg));
  EXPECT_TRUE(supportsManualPlan(JixBaccaratPlatform::mt));
}

TEST(JixBaccaratPlatform, ConstructsOnlyFromTheExactTitle) {
  EXPECT_EQ(platform::fromRawValue<JixBaccaratPlatform>("T9 真人"), JixBaccaratPlatform::t9);
  EXPECT_EQ(platform::fromRawValue<JixBaccaratPlatform>("歐博真人"), JixBaccaratPlatform::allbet);
  // Matching is exact, so a missing space, the enumerator name or an empty string gives no value.
  EXPECT_FALSE(platform::fromRawValue<JixBaccaratPlatform>("T9真人"));
  EXPECT_FALSE(platform::fromRawValue<JixBaccaratPlatform>("t9"));
  EXPECT_FALSE(platform::fromRawValue<JixBaccaratPlatform>(""));
}

struct RoundCase {
  const char* name;
  JixBaccaratPlatform platform;
  std::string round;
  // Whether acceptsRound must take this round for the row's platform.
  bool accepted;

  friend void PrintTo(const RoundCase& row, std::ostream* out) { *out << row.name; }
};

class AcceptsRound : public testing::TestWithParam<RoundCase> {};

TEST_P(AcceptsRound, MatchesThePlatformForm) {
  EXPECT_EQ(acceptsRound(GetParam().platform, GetParam().round), GetParam().accepted);
}

// t9 takes 1 to 18 ASCII digits that are not all zeros, with leading zeros allowed and no sign,
// letter or trailing newline. dg takes twelve digits, an upper-case R, then one to eight digits,
// e.g. 123456789012R12345678. mt takes exactly twenty characters of upper-case letters and digits,
// and lower case is refused.
INSTANTIATE_TEST_SUITE_P(
    Rounds, AcceptsRound,
    testing::Values(RoundCase{"t9SingleDigit", JixBaccaratPlatform::t9, "1", true},
                    RoundCase{"t9SeventeenZerosThenOne", JixBaccaratPlatform::t9, std::string(17, '0') + "1", true},
                    RoundCase{"t9LeadingZero", JixBaccaratPlatform::t9, "0123", true},
                    RoundCase{"t9Zero", JixBaccaratPlatform::t9, "0", false},
                    RoundCase{"t9ZerosOnly", JixBaccaratPlatform::t9, std::string(18, '0'), false},
                    RoundCase{"t9NineteenDigits", JixBaccaratPlatform::t9, std::string(19, '1'), false},
                    RoundCase{"t9PlusSign", JixBaccaratPlatform::t9, "+12", false},
                    RoundCase{"t9Letter", JixBaccaratPlatform::t9, "12a", false},
                    RoundCase{"t9Empty", JixBaccaratPlatform::t9, "", false},
                    RoundCase{"t9TrailingNewline", JixBaccaratPlatform::t9, "12\n", false},
                    RoundCase{"dgOneDigitAfterR", JixBaccaratPlatform::dg, "123456789012R1", true},
                    RoundCase{"dgEightDigitsAfterR", JixBaccaratPlatform::dg, "123456789012R12345678", true},
                    RoundCase{"dgLowerCaseR", JixBaccaratPlatform::dg, "123456789012r1", false},
                    RoundCase{"dgElevenLeadingDigits", JixBaccaratPlatform::dg, "12345678901R1", false},
                    RoundCase{"dgNineDigitsAfterR", JixBaccaratPlatform::dg, "123456789012R123456789", false},
                    RoundCase{"dgT9Form", JixBaccaratPlatform::dg, "123", false},
                    RoundCase{"mtTwentyCharacters", JixBaccaratPlatform::mt, "ABCDEFGHIJ0123456789", true},
                    RoundCase{"mtLowerCase", JixBaccaratPlatform::mt, "abcdefghij0123456789", false},
                    RoundCase{"mtNineteen", JixBaccaratPlatform::mt, "ABCDEFGHIJ012345678", false},
                    RoundCase{"mtTwentyOne", JixBaccaratPlatform::mt, "ABCDEFGHIJ0123456789A", false}),
    [](const testing::TestParamInfo<RoundCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace jix::baccarat
