/*
 * Tests for the plain value types behind room figures and their fixed rules. Room numbers are
 * checked as digit strings, and bet and win totals are checked against a range and turned into a
 * return percentage. Period labels decide whether a period counts as a provider's rolling thirty
 * days, and display readings have their own limits. The tests also cover strict JSON decoding,
 * encoding that leaves absent optionals out, and the ordered cases and titles of the two picker
 * enums.
 */
#include "slots/store/room_figures.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>

namespace jix::slots {
namespace {

namespace json = platform::json;

// Leading zeros count toward the six-digit limit, so 000001 passes and 0000001 fails. Spaces,
// signs, letters, a trailing newline and non-ASCII digits are all refused.
TEST(RoomFiguresTest, RoomNumbersAreOneToSixAsciiDigits) {
  const struct {
    const char* text;
    bool expected;
  } cases[] = {
      {"1", true},    {"000001", true}, {"999999", true}, {"0000001", false}, {"", false},
      {"12a", false}, {" 12", false},   {"-1", false},    {"١٢", false},      {"12\n", false},
  };
  for (const auto& row : cases) EXPECT_EQ(isRoomNumber(row.text), row.expected) << row.text;
}

// Both totals must be finite and lie between zero and 1e12 inclusive. The value just above 1e12
// from nextafter shows the upper bound is inclusive with no tolerance, and negative zero passes
// the lower bound.
TEST(RoomFiguresTest, TotalsAreValidWithinZeroAndOneTrillion) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    const char* name;
    RoomTotals totals;
    bool valid;
  } cases[] = {
      {"zeros", {0, 0}, true},
      {"bet at the cap", {1e12, 5}, true},
      {"bet one step past the cap", {std::nextafter(1e12, 2e12), 5}, false},
      {"win at the cap", {5, 1e12}, true},
      {"negative zero win", {5, -0.0}, true},
      {"negative bet", {-0.01, 5}, false},
      {"infinite win", {5, inf}, false},
      {"NaN bet", {nan, 5}, false},
  };
  for (const auto& row : cases) EXPECT_EQ(row.totals.valid(), row.valid) << row.name;
}

// The percent is win / bet * 100 with no rounding: 190 / 200 gives exactly 95, and 1 / 3 must
// equal the same double expression. It is nullopt whenever bet is not positive, and that includes
// NaN.
TEST(RoomFiguresTest, PercentIsTheUnroundedReturnRateOfAPositiveBet) {
  EXPECT_EQ(RoomTotals({200, 190}).percent(), 95.0);
  EXPECT_EQ(RoomTotals({3, 1}).percent(), 1.0 / 3.0 * 100);
  EXPECT_EQ(RoomTotals({0, 0}).percent(), std::nullopt);
  EXPECT_EQ(RoomTotals({-1, 5}).percent(), std::nullopt);
  EXPECT_EQ(RoomTotals({std::numeric_limits<double>::quiet_NaN(), 5}).percent(), std::nullopt);
}

// Builds a period that passes every check except the label by default: kind rolling-days, 30 days
// and a visible provider label as its source.
RoomPeriod rolling(std::string label, std::optional<std::int64_t> days = 30,
                   std::string source = "visible-provider-label", std::string kind = "rolling-days") {
  return {std::move(kind), days, std::move(label), std::move(source)};
}

// The rows show that a period is verified only when it is rolling-days with exactly 30 days from a
// visible provider label. The label must pair a recent or rolling prefix with the ASCII number 30
// and a days word. Its ASCII letters may be in any case, and spaces, tabs, line breaks,
// ideographic and no-break spaces are ignored. Full-width letters, Chinese numerals, a bare 30
// days and average alone all fail.
TEST(RoomFiguresTest, OnlyAProviderLabelledRollingThirtyDaysIsVerified) {
  const struct {
    const char* name;
    RoomPeriod period;
    bool verified;
  } cases[] = {
      {"English label in any case", rolling("Last 30 Days"), true},
      {"past", rolling("PAST 30 DAYS"), true},
      {"rolling", rolling("rolling30days"), true},
      {"Chinese with spaces and average", rolling("最近 30 日 平均"), true},
      {"Chinese with trailing space", rolling("近30天 "), true},
      {"ideographic and no-break spaces", rolling("近\u300030\u00A0天"), true},
      {"line breaks and tabs", rolling("last\t30\ndays"), true},
      {"full-width capitals are not ASCII", rolling("ＬＡＳＴ 30 days"), false},
      {"thirty days without a prefix", rolling("30天"), false},
      {"thirty in Chinese numerals", rolling("近三十天"), false},
      {"average alone", rolling("平均"), false},
      {"days absent", rolling("近30天", std::nullopt), false},
      {"twenty-nine days", rolling("近30天", 29), false},
      {"another source", rolling("近30天", 30, "reader-guess"), false},
      {"calendar month", rolling("近30天", 30, "visible-provider-label", "calendar-month"), false},
  };
  for (const auto& row : cases) EXPECT_EQ(row.period.verified30(), row.verified) << row.name;
}

// Balance and win must be finite, non-negative and strictly below 1e10, and the stake must be
// above zero. The mode is optional, but when present it must be exactly thor or seth in lower
// case.
TEST(RoomFiguresTest, ThorDisplayIsValidBelowTenBillionWithAStake) {
  const struct {
    const char* name;
    ThorVisibleHUD hud;
    bool valid;
  } cases[] = {
      {"plain", {100, 1, 0, std::nullopt}, true},
      {"balance just below the limit", {9'999'999'999.99, 1, 0, std::nullopt}, true},
      {"balance at the limit", {1e10, 1, 0, std::nullopt}, false},
      {"win at the limit", {1, 1, 1e10, std::nullopt}, false},
      {"stake zero", {100, 0, 0, std::nullopt}, false},
      {"negative win", {100, 1, -1, std::nullopt}, false},
      {"infinite balance", {std::numeric_limits<double>::infinity(), 1, 0, std::nullopt}, false},
      {"mode thor", {100, 1, 0, "thor"}, true},
      {"mode seth", {100, 1, 0, "seth"}, true},
      {"mode with a capital", {100, 1, 0, "Thor"}, false},
      {"unknown mode", {100, 1, 0, "odin"}, false},
  };
  for (const auto& row : cases) EXPECT_EQ(row.hud.valid(), row.valid) << row.name;
}

TEST(RoomFiguresTest, DecodingNeedsEveryRequiredKeyWithItsType) {
  // Unknown keys such as x are ignored, while a missing win, a bet given as a string or a null bet
  // each throw DecodeError.
  EXPECT_EQ(RoomTotals::fromJson(json::Value::parse(R"({"bet":200,"win":190.5,"x":1})")), RoomTotals({200, 190.5}));
  EXPECT_THROW((void)RoomTotals::fromJson(json::Value::parse(R"({"bet":200})")), json::DecodeError);
  EXPECT_THROW((void)RoomTotals::fromJson(json::Value::parse(R"({"bet":"200","win":1})")), json::DecodeError);
  EXPECT_THROW((void)RoomTotals::fromJson(json::Value::parse(R"({"bet":null,"win":1})")), json::DecodeError);

  // A null days decodes to nullopt rather than failing, but a fractional days of 2.5 throws
  // because days must be a whole number.
  const auto period = RoomPeriod::fromJson(json::Value::parse(R"({"kind":"rolling-days","days":null,"label":"x",
                                                                   "source":"s"})"));
  EXPECT_EQ(period.days, std::nullopt);
  EXPECT_THROW((void)RoomPeriod::fromJson(json::Value::parse(R"({"kind":"k","days":2.5,"label":"x","source":"s"})")),
               json::DecodeError);
  EXPECT_THROW((void)RoomPeriod::fromJson(json::Value::parse(R"({"kind":"k","label":"x"})")), json::DecodeError);

  // The display win is required even though mode is optional, and a mode given as a number is a
  // type error rather than an absent value.
  EXPECT_THROW((void)ThorVisibleHUD::fromJson(json::Value::parse(R"({"balance":1,"stake":1})")), json::DecodeError);
  EXPECT_THROW((void)ThorVisibleHUD::fromJson(json::Value::parse(R"({"balance":1,"stake":1,"displayWin":0,"mode":1})")),
               json::DecodeError);
}

// Optional members that are nullopt are left out of the encoding, and decoding that output must
// reproduce an equal value.
TEST(RoomFiguresTest, EncodingLeavesAbsentOptionalsOutAndRoundTrips) {
  const RoomPeriod period{"calendar-month", std::nullopt, "本月", "visible-provider-label"};
  EXPECT_FALSE(period.toJson().contains("days"));
  EXPECT_EQ(RoomPeriod::fromJson(period.toJson()), period);
  const ThorVisibleHUD hud{12.5, 1, 0, std::nullopt};
  EXPECT_FALSE(hud.toJson().contains("mode"));
  EXPECT_EQ(ThorVisibleHUD::fromJson(hud.toJson()), hud);
  const RoomTotals totals{200, 190};
  EXPECT_EQ(RoomTotals::fromJson(totals.toJson()), totals);
}

TEST(RoomFiguresTest, PickersListTheirCasesInOrderWithTitles) {
  using platform::allCases;
  using platform::fromRawValue;
  using platform::rawValue;
  // allCases returns the enum cases in declaration order; here the period picker has exactly
  // three, with rolling30 first.
  const auto periods = allCases<ScoutPeriod>();
  ASSERT_EQ(periods.size(), 3u);
  EXPECT_EQ(rawValue(periods[0]), "rolling30");
  EXPECT_EQ(title(periods[0]), "近30天");
  EXPECT_EQ(title(periods[1]), "今日");
  EXPECT_EQ(title(periods[2]), "來源統計");
  EXPECT_EQ(fromRawValue<ScoutPeriod>("provider"), ScoutPeriod::provider);
  // Raw value lookup is case-sensitive, so Provider does not match the provider case.
  EXPECT_EQ(fromRawValue<ScoutPeriod>("Provider"), std::nullopt);
  const auto sorts = allCases<ScoutSort>();
  EXPECT_EQ(rawValue(sorts[2]), "volume");
  EXPECT_EQ(title(ScoutSort::low), "返還率低到高");
  EXPECT_EQ(title(ScoutSort::high), "返還率高到低");
  EXPECT_EQ(title(ScoutSort::volume), "投注量高到低");
  EXPECT_EQ(fromRawValue<ScoutSort>("high"), ScoutSort::high);
}

}  // namespace
}  // namespace jix::slots
