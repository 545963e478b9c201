/*
 * Tests RawValueEnum, where an enum supplies a rawValueCases table of enumerator and string pairs,
 * and allCases, rawValue, fromRawValue, id, toJson and requireRawValue all work through that
 * table. The fixtures show which types qualify, and the tests check table order, exact matching
 * both ways and JSON decoding whose errors name the key but not the rejected value.
 */
#include "platform/raw_value_enum.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>

#include <gtest/gtest.h>

namespace jix::platform {
namespace {

// The enumerators' numbers differ from their positions in the table, and zero names no case, so a
// lookup by number or by position instead of through the table shows up here.
enum class RawValueFixtureLight : std::uint8_t { green = 7, amber = 3, red = 11 };

// The unnamed argument only selects this overload by type; constexpr lets the static_assert below
// use the table.
constexpr auto rawValueCases(RawValueFixtureLight) {
  using enum RawValueFixtureLight;
  return std::to_array<std::pair<RawValueFixtureLight, std::string_view>>({
      {green, "go"},
      {amber, "wait"},
      {red, "stop"},
  });
}

// Without a rawValueCases table the concept is not met.
enum class RawValueFixtureWithoutTable { only };

static_assert(RawValueEnum<RawValueFixtureLight>);
static_assert(!RawValueEnum<RawValueFixtureWithoutTable>);
static_assert(!RawValueEnum<int>);
static_assert(rawValue(RawValueFixtureLight::amber) == "wait", "the table is usable at compile time");

TEST(RawValueEnum, ListsCasesInTableOrderAndMapsRawValuesBothWaysExactly) {
  using enum RawValueFixtureLight;
  EXPECT_EQ(allCases<RawValueFixtureLight>(), (std::array{green, amber, red}));
  for (const RawValueFixtureLight light : allCases<RawValueFixtureLight>()) {
    EXPECT_EQ(fromRawValue<RawValueFixtureLight>(rawValue(light)), light);
    EXPECT_EQ(id(light), rawValue(light));
  }
  EXPECT_EQ(rawValue(red), "stop");
  // A number outside the table gives an empty raw value rather than failing.
  EXPECT_EQ(rawValue(static_cast<RawValueFixtureLight>(0)), "");
  // Matching is exact and case-sensitive; neither the enumerator's name nor its number is
  // accepted.
  for (const std::string_view raw : {"Go", "go ", " go", "", "green", "7"}) {
    EXPECT_EQ(fromRawValue<RawValueFixtureLight>(raw), std::nullopt) << raw;
  }
}

TEST(RawValueEnum, WritesTheRawValueToJsonAndReadsOnlyAKnownOneBack) {
  json::Value object = json::Value::object();
  object["light"] = toJson(RawValueFixtureLight::amber);
  EXPECT_EQ(object.dump(), R"({"light":"wait"})");
  EXPECT_EQ(requireRawValue<RawValueFixtureLight>(json::ObjectReader(object), "light"), RawValueFixtureLight::amber);

  object["light"] = "WAIT";
  try {
    (void)requireRawValue<RawValueFixtureLight>(json::ObjectReader(object), "light");
    ADD_FAILURE() << "an unknown raw value was accepted";
  } catch (const json::DecodeError& error) {
    EXPECT_NE(std::string(error.what()).find("light"), std::string::npos);
    EXPECT_EQ(std::string(error.what()).find("WAIT"), std::string::npos) << "errors never carry the value";
  }
  // A number where a string is expected, and a missing key, are both decode errors.
  object["light"] = 3;
  EXPECT_THROW((void)requireRawValue<RawValueFixtureLight>(json::ObjectReader(object), "light"), json::DecodeError);
  EXPECT_THROW((void)requireRawValue<RawValueFixtureLight>(json::ObjectReader(object), "colour"), json::DecodeError);
}

}  // namespace
}  // namespace jix::platform
