/*
 * Tests the validity of JixSymbolSettings and JixSymbolBoard against three fixture profiles: ATG,
 * RSG, and the two-mode Gods of War game. Tests JixSymbolRules::evaluate, which gives no result
 * for invalid input or for a mode or free-game mismatch. Otherwise, evaluate counts for each
 * condition the cells whose numbers the symbol owns, compares each count by amount, combines the
 * outcomes by match, and joins a readable detail line. Also checks that settings survive a JSON
 * round trip and that fromJson requires every key.
 */
#include "symbols/store/jix_symbol_rules.hpp"

#include <gtest/gtest.h>

#include "symbols/symbol_fixtures.hpp"

namespace jix::symbols {
namespace {

using test::atgProfile;
using test::board;
using test::godsOfWarProfile;
using test::rsgProfile;
using test::rule;

TEST(JixSymbolSettings, ValidityFollowsTheProfile) {
  const auto atg = atgProfile();
  const auto rsg = rsgProfile();
  const auto gods = godsOfWarProfile();
  // Both helpers start from the single valid condition eye 3 and change one field, so each row
  // isolates that field.
  const auto withMode = [](const char* mode) {
    auto r = rule({{"eye", 3}});
    r.mode = mode;
    return r;
  };
  const auto withoutFree = [] {
    auto r = rule({{"eye", 3}});
    r.includeFree = false;
    return r;
  };
  struct Row {
    const char* name;
    JixSymbolSettings settings;
    const JixSymbolProfile& profile;
    bool valid;
  };
  // From the rows, a count may be at most the profile's cell count of 15, and the ATG fixture
  // refuses five conditions. Only the two-mode game accepts a mode, and only the lower-case values
  // automatic, thor and seth. Leaving free games out is refused for the RSG fixture but allowed
  // for the ATG and two-mode fixtures.
  const Row rows[] = {
      {"one condition", rule({{"eye", 3}}), atg, true},
      {"no conditions", rule({}), atg, false},
      {"two conditions on one symbol", rule({{"eye", 1}, {"eye", 2}}), atg, false},
      {"a symbol the game lacks", rule({{"crown", 1}}), atg, false},
      {"count 0", rule({{"eye", 0}}), atg, false},
      {"count equal to the cells", rule({{"eye", 15}}), atg, true},
      {"count one above the cells", rule({{"eye", 16}}), atg, false},
      {"more conditions than symbols", rule({{"eye", 1}, {"coin", 1}, {"bell", 1}, {"lamp", 1}, {"eye", 2}}), atg,
       false},
      {"thor on another game", withMode("thor"), rsg, false},
      {"automatic on the two-mode game", withMode("automatic"), gods, true},
      {"thor on the two-mode game", withMode("thor"), gods, true},
      {"seth on the two-mode game", withMode("seth"), gods, true},
      {"Thor with a capital", withMode("Thor"), gods, false},
      {"free games left out on an RSG game", withoutFree(), rsg, false},
      {"free games left out on an ATG game", withoutFree(), atg, true},
      {"free games left out on the two-mode game", withoutFree(), gods, true},
  };
  for (const auto& row : rows) EXPECT_EQ(row.settings.valid(row.profile), row.valid) << row.name;
}

TEST(JixSymbolBoard, ValidityFollowsTheProfile) {
  const auto atg = atgProfile();
  const auto gods = godsOfWarProfile();
  // Copies the one-cell board({4}) and applies a single mutation to it.
  const auto changed = [](auto change) {
    auto b = board({4});
    change(b);
    return b;
  };
  struct Row {
    const char* name;
    JixSymbolBoard board;
    const JixSymbolProfile& profile;
    bool valid;
  };
  // A board id must be lower case without underscores and at most 100 characters. at must not be
  // 0. The cell count must equal the profile's exactly. Every number must be owned by a symbol. A
  // room must be digits only, at most six. A mode is required on the two-mode game and refused
  // elsewhere.
  const Row rows[] = {
      {"a plain board", board({4}), atg, true},
      {"an upper-case id", changed([](auto& b) { b.id = "Spin"; }), atg, false},
      {"an underscore in the id", changed([](auto& b) { b.id = "spin_1"; }), atg, false},
      {"an id of 100", changed([](auto& b) { b.id = std::string(100, 'a'); }), atg, true},
      {"an id of 101", changed([](auto& b) { b.id = std::string(101, 'a'); }), atg, false},
      {"at 0", changed([](auto& b) { b.at = 0; }), atg, false},
      {"a cell short", changed([](auto& b) { b.cells.pop_back(); }), atg, false},
      {"a number no symbol owns", changed([](auto& b) { b.cells[0] = 9; }), atg, false},
      {"a room of six digits", changed([](auto& b) { b.room = "123456"; }), atg, true},
      {"a room of seven digits", changed([](auto& b) { b.room = "1234567"; }), atg, false},
      {"a room with a letter", changed([](auto& b) { b.room = "12a"; }), atg, false},
      {"a mode on a one-mode game", changed([](auto& b) { b.mode = "thor"; }), atg, false},
      {"no mode on the two-mode game", board({4}), gods, false},
      {"seth on the two-mode game", changed([](auto& b) { b.mode = "seth"; }), gods, true},
  };
  for (const auto& row : rows) EXPECT_EQ(row.board.valid(row.profile), row.valid) << row.name;
}

TEST(JixSymbolRules, CountsEachCellOnceAndJoinsTheDetail) {
  const auto profile = atgProfile();
  // "eye" owns 4 and 5: cells 4, 5, 5 count three.
  const auto result = JixSymbolRules::evaluate(rule({{"eye", 3}, {"coin", 2}}), profile, board({4, 5, 5, 1}));
  ASSERT_TRUE(result);
  // coin needs 2 but counts 1, so the combination fails. The detail joins each symbol's title with
  // its count and requirement, separated by " · ".
  EXPECT_FALSE(result->matched);
  EXPECT_EQ(result->values, (std::map<std::string, std::int64_t>{{"eye", 3}, {"coin", 1}}));
  EXPECT_EQ(result->detail, "眼睛 3/3 · 金幣 1/2");
}

TEST(JixSymbolRules, ComparesCountsByAmountAndCombinesByMatch) {
  const auto profile = atgProfile();
  const auto fourEyes = board({4, 4, 4, 4});
  struct Row {
    const char* name;
    JixSymbolAmount amount;
    JixSymbolMatch match;
    std::vector<JixSymbolCondition> conditions;
    bool matched;
  };
  // With four eye cells, exact 3 fails because 4 ≠ 3, while at least 3 passes. Under any, eye
  // alone is enough. Under all, the unmet coin and bell fail the rule. values always holds one
  // entry for each condition, met or not.
  const Row rows[] = {
      {"exact 3 with four", JixSymbolAmount::exact, JixSymbolMatch::all, {{"eye", 3}}, false},
      {"at least 3 with four", JixSymbolAmount::atLeast, JixSymbolMatch::all, {{"eye", 3}}, true},
      {"any of three, one held",
       JixSymbolAmount::atLeast,
       JixSymbolMatch::any,
       {{"eye", 3}, {"coin", 1}, {"bell", 1}},
       true},
      {"all of three, one held",
       JixSymbolAmount::atLeast,
       JixSymbolMatch::all,
       {{"eye", 3}, {"coin", 1}, {"bell", 1}},
       false},
  };
  for (const auto& row : rows) {
    auto settings = rule(row.conditions);
    settings.amount = row.amount;
    settings.match = row.match;
    const auto result = JixSymbolRules::evaluate(settings, profile, fourEyes);
    ASSERT_TRUE(result) << row.name;
    EXPECT_EQ(result->matched, row.matched) << row.name;
    EXPECT_EQ(result->values.size(), row.conditions.size()) << row.name;
  }
}

TEST(JixSymbolRules, GivesNoResultForModeAndFreeGameMismatchesOrInvalidInput) {
  const auto gods = godsOfWarProfile();
  auto thorRule = rule({{"eye", 1}});
  thorRule.mode = "thor";
  auto sethBoard = board({4});
  sethBoard.mode = "seth";
  // A thor rule gives no result on a seth board and a result on a thor board.
  EXPECT_FALSE(JixSymbolRules::evaluate(thorRule, gods, sethBoard));
  sethBoard.mode = "thor";
  EXPECT_TRUE(JixSymbolRules::evaluate(thorRule, gods, sethBoard));

  const auto atg = atgProfile();
  auto baseOnly = rule({{"eye", 1}});
  baseOnly.includeFree = false;
  auto tagged = board({4});
  // A base-only rule on an ATG board needs the free-game flag set and false. A missing flag or
  // true gives no result.
  EXPECT_FALSE(JixSymbolRules::evaluate(baseOnly, atg, tagged));  // no flag
  tagged.freeGame = true;
  EXPECT_FALSE(JixSymbolRules::evaluate(baseOnly, atg, tagged));
  tagged.freeGame = false;
  EXPECT_TRUE(JixSymbolRules::evaluate(baseOnly, atg, tagged));

  // Settings without conditions, or a board holding a number no symbol owns, give no result.
  EXPECT_FALSE(JixSymbolRules::evaluate(rule({}), atg, board({4})));
  EXPECT_FALSE(JixSymbolRules::evaluate(rule({{"eye", 1}}), atg, board({9})));
  // A disabled rule is still evaluated: its callers decide.
  EXPECT_TRUE(JixSymbolRules::evaluate(rule({{"eye", 1}}, false), atg, board({4}))->matched);
}

TEST(JixSymbolSettings, ReadsBackWhatItWritesAndRefusesUnknownValues) {
  auto settings = rule({{"eye", 3}, {"coin", 1}});
  settings.match = JixSymbolMatch::any;
  settings.amount = JixSymbolAmount::exact;
  settings.includeFree = false;
  settings.haptics = false;
  // The round trip must reproduce every field. Removing any one key, or using an unknown match
  // value such as "most", makes fromJson throw DecodeError.
  EXPECT_EQ(JixSymbolSettings::fromJson(settings.toJson()), settings);
  for (const char* key : {"enabled", "conditions", "match", "amount", "mode", "includeFree", "haptics"}) {
    auto json = settings.toJson();
    json.erase(key);
    EXPECT_THROW((void)JixSymbolSettings::fromJson(json), platform::json::DecodeError) << key;
  }
  auto unknown = settings.toJson();
  unknown["match"] = "most";
  EXPECT_THROW((void)JixSymbolSettings::fromJson(unknown), platform::json::DecodeError);
}

}  // namespace
}  // namespace jix::symbols
