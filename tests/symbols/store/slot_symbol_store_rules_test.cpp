/*
 * Tests the per-profile rules file the store keeps in the symbols folder. It covers private file
 * modes, reloading, refusing oversized or invalid files (and leaving them untouched), and allowing
 * only one store at a time to hold a profile. It also covers the profile-key format, saves or
 * pauses that fail and then block other changes until retried, and what signing out clears.
 * CountingCalls wraps SystemCalls so one test can measure how much of a file the store reads.
 * SlotSymbolRulesTest adds helpers that write the raw rules text straight to disk.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "symbols/slot_symbol_store_fixture.hpp"

namespace jix::symbols::test {
namespace {

using platform::json::Value;
using Fault = jix::test::FaultyCalls::Fault;

// Counts the bytes the store reads, so a test can tell a bounded read from a whole one.
class CountingCalls : public platform::SystemCalls {
 public:
  // Only positive read results are added, so errors and end of file count nothing.
  std::size_t bytesRead = 0;
  ssize_t read(int fd, void* buffer, std::size_t size) override {
    const auto result = SystemCalls::read(fd, buffer, size);
    if (result > 0) bytesRead += static_cast<std::size_t>(result);
    return result;
  }
};

class SlotSymbolRulesTest : public SlotSymbolStoreTest {
 protected:
  // The rules file is named after the profile key with ".json", inside the symbols folder.
  std::filesystem::path rulesFile() const { return symbolsFolder() / (kKey + ".json"); }
  void writeRules(const std::string& text) {
    std::filesystem::create_directories(symbolsFolder());
    // Binary mode with truncation writes the text byte for byte, so size limits can be tested
    // exactly.
    std::ofstream(rulesFile(), std::ios::binary | std::ios::trunc) << text;
  }
  // The canonical encoding is used so that sizes measured here match what the store counts.
  static std::string rulesText(const Value& rules) { return platform::json::canonical(rules); }
  static Value eyeRule() { return rule({{"eye", 3}}).toJson(); }
};

// watchEyes(4) saves an eye rule with a count of 4. A new store reading the same folder loads that
// rule.
TEST_F(SlotSymbolRulesTest, SavesTheRuleFilePrivatelyAndLoadsItAgain) {
  watchEyes(4);
  struct stat file {};
  ASSERT_EQ(::stat(rulesFile().c_str(), &file), 0);
  EXPECT_EQ(file.st_mode & 0777, 0600U);
  struct stat folder {};
  ASSERT_EQ(::stat(symbolsFolder().c_str(), &folder), 0);
  EXPECT_EQ(folder.st_mode & 0777, 0700U);

  makeStore();
  store().switchMember(kKey, now());
  EXPECT_FALSE(store().settingsIssue());
  EXPECT_EQ(store().configuration("seth"), rule({{"eye", 4}}));
  EXPECT_EQ(store().enabledGames(), 1);
}

TEST_F(SlotSymbolRulesTest, ARulesFileThatCannotBeTrustedLoadsNothingAndIsLeftAlone) {
  std::string atLimit = rulesText({{"seth", eyeRule()}});
  // Spaces go in before the closing brace, which keeps the JSON valid while bringing it to exactly
  // 32,000 bytes.
  atLimit.insert(atLimit.size() - 1, std::string(32'000 - atLimit.size(), ' '));
  ASSERT_EQ(atLimit.size(), 32'000U);
  auto invalid = eyeRule();
  invalid["conditions"][0]["count"] = 0;
  struct Row {
    const char* name;
    std::string text;
    bool loads;
  };
  const Row rows[] = {
      {"32,000 bytes", atLimit, true},
      {"32,001 bytes", atLimit + " ", false},
      {"not JSON", "{", false},
      {"a game not in the catalogue", rulesText({{"seth", eyeRule()}, {"odin", eyeRule()}}), false},
      {"one invalid rule", rulesText({{"seth", eyeRule()}, {"thor", invalid}}), false},
      {"a rule without haptics",
       rulesText({{"seth",
                   [] {
                     auto r = eyeRule();
                     r.erase("haptics");
                     return r;
                   }()}}),
       false},
      {"more rules than games",
       rulesText({{"seth", eyeRule()}, {"thor", eyeRule()}, {"GodsofWarThorVSSeth", eyeRule()}, {"x", eyeRule()}}),
       false},
  };
  // For each file that is refused: settingsIssue is read, nothing loads, "seth" is off, set is
  // refused, and the file on disk keeps its exact bytes.
  for (const auto& row : rows) {
    writeRules(row.text);
    makeStore();
    store().switchMember(kKey, now());
    EXPECT_EQ(store().settingsIssue() == SettingsIssue::read, !row.loads) << row.name;
    EXPECT_EQ(store().settings().size(), row.loads ? 1U : 0U) << row.name;
    EXPECT_FALSE(store().configuration("seth").enabled && !row.loads) << row.name;
    EXPECT_FALSE(store().set(rule({{"eye", 1}}), "seth", now()) && !row.loads) << row.name;
    if (!row.loads) {
      std::ifstream in(rulesFile(), std::ios::binary);
      EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), row.text) << row.name;
    }
  }
}

TEST_F(SlotSymbolRulesTest, AnOversizedRulesFileIsRefusedWithoutBeingRead) {
  // The file is 1,000,000 bytes. The store below uses CountingCalls, so bytesRead shows how much
  // of the file it actually read.
  writeRules(std::string(1'000'000, ' '));
  CountingCalls counting;
  SlotSymbolStore bounded(clock_, {atgProfile("seth")}, {kAtgOrigin, platform::text::Pattern("x")},
                          {symbolsFolder().string(), std::nullopt, std::nullopt}, counting);
  bounded.switchMember(kKey, now());
  EXPECT_EQ(bounded.settingsIssue(), SettingsIssue::read);
  // At most 32,000 bytes are read, which shows the size check stops the read before the whole file
  // is loaded.
  EXPECT_LE(counting.bytesRead, 32'000U);
}

// A second store on the same folder gets a read issue and cannot save while the first holds the
// profile. Once both sign out, it loads the rules.
TEST_F(SlotSymbolRulesTest, OnlyOneStoreAtATimeHoldsAProfilesRules) {
  watchEyes();
  SlotSymbolStore second(clock_, {atgProfile("seth")}, {kAtgOrigin, platform::text::Pattern("x")},
                         {symbolsFolder().string(), std::nullopt, std::nullopt});
  second.switchMember(kKey, now());
  EXPECT_EQ(second.settingsIssue(), SettingsIssue::read);
  EXPECT_FALSE(second.set(rule({{"eye", 1}}), "seth", now()));
  store().signOut();
  second.signOut();
  second.switchMember(kKey, now());
  EXPECT_FALSE(second.settingsIssue());
  EXPECT_TRUE(second.configuration("seth").enabled);
}

TEST_F(SlotSymbolRulesTest, AProfileKeyMustBeTwentyFourLowerCaseHexDigits) {
  // An upper-case key, a 23-digit key and a path-like key are each refused as not signed in, and
  // no folder is created.
  for (const std::string key : {"0123456789ABCDEF01234567", "0123456789abcdef0123456", "../../../../etc/passwd00"}) {
    makeStore();
    store().switchMember(key, now());
    EXPECT_EQ(store().settingsIssue(), SettingsIssue::notSignedIn) << key;
    EXPECT_FALSE(store().activeProfileKey()) << key;
    EXPECT_FALSE(store().set(rule({{"eye", 1}}), "seth", now())) << key;
  }
  EXPECT_FALSE(std::filesystem::exists(symbolsFolder()));
}

// A failed rename while saving "thor"'s rule opens a write issue with "thor" pending. It also
// clears "seth"'s alerts and reports "seth" off until the retry succeeds.
TEST_F(SlotSymbolRulesTest, AFailedSaveHoldsEveryOtherChangeUntilItIsRetried) {
  watchEyes();
  ASSERT_TRUE(receive(ready(eyes(3))));
  ASSERT_EQ(store().alerts("seth").size(), 1U);

  calls_.fault = Fault::rename;
  EXPECT_FALSE(store().set(rule({{"eye", 4}}), "thor", now()));
  EXPECT_EQ(store().settingsIssue(), SettingsIssue::write);
  EXPECT_EQ(store().pendingChangeGame(), "thor");
  EXPECT_TRUE(store().alerts("seth").empty());
  EXPECT_FALSE(store().configuration("seth").enabled);  // reported off while the issue is open
  EXPECT_EQ(store().settingsNotice(), "賽特的設定未儲存，提醒已暫停；重新開啟後可能恢復舊設定，請回原遊戲重試。");
  EXPECT_EQ(store().stateText("seth"), "圖案提醒暫停 · 設定需處理");
  EXPECT_FALSE(store().compactStatus("seth"));
  EXPECT_EQ(store().dockWarning(true), "本輪待核對 · 圖案提醒暫停");
  EXPECT_EQ(store().enabledGames(), 0);

  calls_.fault = Fault::none;
  // While "thor" is pending, changes to any other game, and pausing, are refused.
  EXPECT_FALSE(store().set(rule({{"eye", 4}}), "seth", now()));  // only the unsaved game
  EXPECT_FALSE(store().pause("seth"));
  EXPECT_TRUE(store().set(rule({{"eye", 4}}), "thor", now()));
  EXPECT_FALSE(store().settingsIssue());
  EXPECT_TRUE(store().configuration("seth").enabled);
}

// A failed fsync while pausing leaves "seth" as the pending pause. Other changes are refused until
// the pause is saved, and the saved rule keeps its conditions with enabled turned off.
TEST_F(SlotSymbolRulesTest, AFailedPauseBlocksChangesUntilThePauseIsSaved) {
  watchEyes();
  EXPECT_FALSE(store().pause("thor"));  // no stored rule: nothing to pause, no issue
  EXPECT_FALSE(store().settingsIssue());
  calls_.fault = Fault::fileFsync;
  EXPECT_FALSE(store().pause("seth"));
  EXPECT_EQ(store().pendingPauseGame(), "seth");
  EXPECT_EQ(store().settingsNotice(), "提醒已暫停，但設定未儲存；重新開啟後可能恢復，請重試。");
  calls_.fault = Fault::none;
  EXPECT_FALSE(store().set(rule({{"eye", 1}}), "thor", now()));
  EXPECT_TRUE(store().pause("seth"));
  EXPECT_FALSE(store().settingsIssue());
  EXPECT_FALSE(store().configuration("seth").enabled);
  EXPECT_EQ(store().settings().at("seth").conditions, rule({{"eye", 3}}).conditions);
}

// Saving a rule while a matching board is shown raises no alert. After another save 1 ms later,
// the board is older than the rule and reads as already matching.
TEST_F(SlotSymbolRulesTest, SavingARuleNeverAlertsOnTheBoardAlreadyShown) {
  store().switchMember(kKey, now());
  const auto shown = eyes(3);
  ASSERT_TRUE(receive(ready(shown)));
  ASSERT_TRUE(store().set(rule({{"eye", 3}}), "seth", now()));
  ASSERT_TRUE(receive(ready(shown)));
  EXPECT_TRUE(store().alerts("seth").empty());
  EXPECT_EQ(store().stateText("seth"), "圖案自動偵測中");
  EXPECT_EQ(store().compactStatus("seth"), "眼睛 3/3");
  // Once the board is older than the rule it reads as matching, not as new.
  clock_.advanceMs(1);
  ASSERT_TRUE(store().set(rule({{"eye", 3}}), "seth", now()));
  EXPECT_EQ(store().stateText("seth"), "目前盤面已達標 · 等待新盤面");
  EXPECT_EQ(store().compactStatus("seth"), "目前盤面達標 · 眼睛 3/3");
}

// Switching to the same key keeps alerts and the rule revision. Signing out clears issues,
// settings, alerts and current state, and changes the revision.
TEST_F(SlotSymbolRulesTest, SwitchingAndSigningOutForgetTheProfilesState) {
  watchEyes();
  ASSERT_TRUE(receive(ready(eyes(3))));
  const auto revision = store().ruleRevision();
  store().switchMember(kKey, now());  // the same key: nothing changes
  EXPECT_EQ(store().alerts("seth").size(), 1U);
  EXPECT_EQ(store().ruleRevision(), revision);
  const auto context = store().featureRuleContext("seth");
  ASSERT_TRUE(context);
  EXPECT_EQ(context->revision, revision);

  store().signOut();
  EXPECT_FALSE(store().settingsIssue());
  EXPECT_FALSE(store().settingsNotice());
  EXPECT_EQ(store().configuration("seth"), JixSymbolSettings{});
  EXPECT_TRUE(store().alerts("seth").empty());
  EXPECT_FALSE(store().current("seth"));
  EXPECT_NE(store().ruleRevision(), revision);
  EXPECT_FALSE(store().featureRuleContext("seth"));
}

}  // namespace
}  // namespace jix::symbols::test
