/*
 * Exercises JixSymbolCatalog::decode on catalogues built as JSON values and passed through
 * canonical serialisation. Also covers exact symbol lookup and the free-tag rule on
 * JixSymbolProfile, and the order of games in the catalogue shipped in the source resources. The
 * helpers build a valid profile whose symbols s0, s1, and so on each own the single number equal
 * to their index. Most tests mutate one field of such a profile and expect the whole catalogue,
 * good profiles included, to decode as empty.
 */
#include "symbols/store/jix_symbol_catalog.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/build_config.hpp"
#include "platform/json.hpp"

namespace jix::symbols {
namespace {

using platform::json::Value;

// Appends the number to the prefix, giving names such as "s0" or "g7".
std::string numbered(std::string prefix, int number) {
  prefix += std::to_string(number);
  return prefix;
}

// The title repeats the id, and the frame is a fixed "f" so that every generated symbol carries
// the required frame member.
Value symbol(const std::string& id, std::vector<int> ids) {
  return {{"id", id}, {"title", id}, {"ids", ids}, {"frame", "f"}};
}

// A valid profile of `columns` × `rows` with `count` symbols numbered 0, 1, 2, …
Value profile(const std::string& game, int columns = 5, int rows = 3, int count = 3,
              const std::string& provider = "ATG") {
  Value symbols = Value::array();
  for (int i = 0; i < count; ++i) symbols.push_back(symbol(numbered("s", i), {i}));
  return {{"game", game}, {"title", "T"},         {"version", "v1"},   {"columns", columns},
          {"rows", rows}, {"provider", provider}, {"symbols", symbols}};
}

// Serialises through canonical first, so the decoder receives text as it would from a file rather
// than a prebuilt value.
std::vector<JixSymbolProfile> decode(const Value& catalogue) {
  return JixSymbolCatalog::decode(platform::json::canonical(catalogue));
}

// Produces count default profiles with distinct games g0 to g(count − 1), so only the number of
// profiles can cause a refusal.
Value eight(int count) {
  Value list = Value::array();
  for (int i = 0; i < count; ++i) list.push_back(profile(numbered("g", i)));
  return list;
}

TEST(JixSymbolCatalog, AcceptsEightProfilesInFileOrderAndRefusesNine) {
  const auto accepted = decode(eight(8));
  ASSERT_EQ(accepted.size(), 8U);
  EXPECT_EQ(accepted.front().game, "g0");
  EXPECT_EQ(accepted.back().game, "g7");
  // Nine profiles give an empty list rather than the first eight, so the limit refuses the whole
  // file. An empty array also gives no profiles.
  EXPECT_TRUE(decode(eight(9)).empty());
  EXPECT_TRUE(decode(Value::array()).empty());
}

TEST(JixSymbolCatalog, OneBadProfileEmptiesTheWholeCatalogue) {
  const auto withProfile = [](Value bad) { return Value::array({profile("good"), std::move(bad)}); };
  // Symbol 1 is given number 0, which s0 already owns.
  auto duplicateRaw = profile("x");
  duplicateRaw["symbols"][1]["ids"] = {0};
  // One symbol lists number 4 twice.
  auto twiceInOne = profile("x");
  twiceInOne["symbols"][0]["ids"] = {4, 4};
  // Symbol 1 takes s0's id.
  auto sameId = profile("x");
  sameId["symbols"][1]["id"] = "s0";
  auto noFrame = profile("x");
  noFrame["symbols"][0].erase("frame");
  // The right value in the wrong JSON type must still refuse the catalogue.
  auto stringColumns = profile("x");
  stringColumns["columns"] = "5";
  auto fraction = profile("x");
  fraction["rows"] = 2.5;
  auto pathLikeId = profile("x");
  pathLikeId["symbols"][0]["id"] = "../icons";
  struct Row {
    const char* name;
    Value catalogue;
  };
  // Together with the next test, these rows bracket the limits: 63 cells are refused while 6 × 10
  // = 60 are accepted, and 25 symbols are refused while 24 are accepted. Zero or 11 columns are
  // refused, as are numbers outside the board's cells, such as 100 and −1.
  const Row rows[] = {
      {"7 x 9 cells", withProfile(profile("x", 7, 9))},
      {"0 columns", withProfile(profile("x", 0, 3))},
      {"11 columns", withProfile(profile("x", 11, 1))},
      {"25 symbols", withProfile(profile("x", 5, 3, 25))},
      {"no symbols", withProfile(profile("x", 5, 3, 0))},
      {"ids []", withProfile([] {
         auto p = profile("x");
         p["symbols"][0]["ids"] = Value::array();
         return p;
       }())},
      {"ids [100]", withProfile([] {
         auto p = profile("x");
         p["symbols"][0]["ids"] = {100};
         return p;
       }())},
      {"ids [-1]", withProfile([] {
         auto p = profile("x");
         p["symbols"][0]["ids"] = {-1};
         return p;
       }())},
      {"a number shared by two symbols", withProfile(duplicateRaw)},
      {"a number twice in one symbol", withProfile(twiceInOne)},
      {"two symbols with one id", withProfile(sameId)},
      {"a symbol without frame", withProfile(noFrame)},
      {"columns as a string", withProfile(stringColumns)},
      {"a fractional row count", withProfile(fraction)},
      {"a symbol id that could name another folder", withProfile(pathLikeId)},
      {"two profiles of one game", Value::array({profile("good"), profile("good")})},
      {"not an array", profile("good")},
  };
  // Each bad row sits after a good profile, so an empty result shows that one failure discards the
  // good profile as well.
  for (const auto& row : rows) EXPECT_TRUE(decode(row.catalogue).empty()) << row.name;
}

TEST(JixSymbolCatalog, AcceptsTheLimitsThemselvesAndIgnoresExtraMembers) {
  // Sits exactly at 60 cells and 24 symbols. Unknown members are added at both the profile and the
  // symbol level to show that they are skipped.
  auto extra = profile("x", 6, 10, 24);
  extra["note"] = "ignored";
  extra["symbols"][0]["note"] = 1;
  const auto decoded = decode(Value::array({extra}));
  ASSERT_EQ(decoded.size(), 1U);
  EXPECT_EQ(decoded[0].cellCount(), 60);
  EXPECT_EQ(decoded[0].symbols.size(), 24U);
}

TEST(JixSymbolProfile, LooksSymbolsUpExactlyAndKnowsWhichGamesTagFreeGames) {
  // With provider "atg" in lower case, supportsFreeTag is false, so the provider is compared
  // case-sensitively. Symbol ids are also looked up exactly, so "S1" finds nothing.
  auto lower = decode(Value::array({profile("x", 5, 3, 3, "atg")}));
  ASSERT_EQ(lower.size(), 1U);
  EXPECT_FALSE(lower[0].supportsFreeTag());
  EXPECT_NE(lower[0].symbol("s1"), nullptr);
  EXPECT_EQ(lower[0].symbol("S1"), nullptr);
  // The game "GodsofWarThorVSSeth" turns the tag on even with the lower-case provider. Provider
  // "ATG" turns it on for any game.
  lower[0].game = "GodsofWarThorVSSeth";
  EXPECT_TRUE(lower[0].supportsFreeTag());
  lower[0].game = "x";
  lower[0].provider = "ATG";
  EXPECT_TRUE(lower[0].supportsFreeTag());
}

TEST(JixSymbolCatalog, TheShippedCatalogueNamesTheConfiguredSlotGames) {
  // Loads from the source tree's resources directory, so this pins the file that ships and the
  // order of its games.
  const auto shipped = JixSymbolCatalog::load(platform::Resources(build::kSourceResourcesDirectory));
  std::vector<std::string> games;
  for (const auto& entry : shipped) games.push_back(entry.game);
  EXPECT_EQ(games, (std::vector<std::string>{"egyptian-mythology", "golden-seth", "PowerOfThor", "PowerOfThor2",
                                             "GodsofWarThorVSSeth"}));
}

}  // namespace
}  // namespace jix::symbols
