/*
 * Tests how strategy-use history is kept in a Defaults store under a per-owner current (v2) key
 * and an older (v1) key. The tests cover validity of a single use, reading and saving with bounds
 * that must never be overwritten, merging of the older list, ordering, suggestions and reconcile.
 * Records are written through encode and stored as data, and each check reads them back through
 * read, load or the store itself.
 */
#include "strategy/store/jix_strategy_history.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "platform/json.hpp"
#include "platform/text.hpp"
#include "support/temp_dir.hpp"

namespace jix::strategy {
namespace {

// A 24-digit lowercase hex owner, the only form that gets a key; both keys end in this owner.
const std::string kOwner = "0123456789abcdef01234567";
const std::string kV2 = "jix.strategy-history.v2." + kOwner;
const std::string kV1 = "jix.strategy-history.v1." + kOwner;

// Builds a UUID-shaped id with n zero-padded to 12 digits, so uuid(3) ends in "000000000003".
std::string uuid(int n) {
  std::string tail = platform::text::formatInt(n);
  return "00000000-0000-4000-8000-" + std::string(12 - tail.size(), '0') + tail;
}

// A valid golden-seth ladder use with 10 rounds and a net of -500 cents; the validity rows change
// one field at a time.
JixStrategyUse use(int n, std::int64_t endedAt = 1'000) {
  return {uuid(n), "golden-seth", "ladder", std::nullopt, 10, -500, endedAt, false, std::nullopt, std::nullopt};
}

// Writes the encoded list as raw data under key and fails the test if either the encoding or the
// write fails.
void store(platform::Defaults& defaults, const std::string& key, const std::vector<JixStrategyUse>& uses) {
  const auto text = JixStrategyHistory::encode(uses);
  ASSERT_TRUE(text);
  ASSERT_TRUE(defaults.setData(key, platform::DefaultsData(text->begin(), text->end())));
}

TEST(JixStrategyUse, ValidityTable) {
  struct Row {
    const char* name;
    std::function<void(JixStrategyUse&)> change;
    bool valid;
  };
  // Rounds must lie from 1 to 500, net must stay strictly inside ±500,000,000,000,000 cents, a use
  // cannot be both completed and interrupted, and a baccarat use must have no net.
  const Row rows[] = {
      {"plain", [](auto&) {}, true},
      {"lowercase id", [](auto& u) { u.id = "abcdef00-0000-4000-8000-000000000001"; }, true},
      {"bad id", [](auto& u) { u.id = "not-a-uuid"; }, false},
      {"rounds 0", [](auto& u) { u.rounds = 0; }, false},
      {"rounds 501", [](auto& u) { u.rounds = 501; }, false},
      {"endedAt 0", [](auto& u) { u.endedAt = 0; }, false},
      {"completed and interrupted", [](auto& u) { u.completed = true, u.interrupted = true; }, false},
      {"kind on the wrong game", [](auto& u) { u.kind = "banker"; }, false},
      {"mode on an ATG game", [](auto& u) { u.mode = "thor"; }, false},
      {"Gods of War without mode", [](auto& u) { u.game = "GodsofWarThorVSSeth"; }, false},
      {"Gods of War with mode", [](auto& u) { u.game = "GodsofWarThorVSSeth", u.mode = "seth"; }, true},
      {"net one cent below the bound", [](auto& u) { u.netCents = 499'999'999'999'999; }, true},
      {"net negative below the bound", [](auto& u) { u.netCents = -499'999'999'999'999; }, true},
      {"net at the bound", [](auto& u) { u.netCents = 500'000'000'000'000; }, false},
      {"net on baccarat", [](auto& u) { u.game = "T9-Baccarat", u.kind = "banker"; }, false},
      {"baccarat without net", [](auto& u) { u.game = "T9-Baccarat", u.kind = "banker", u.netCents.reset(); }, true},
  };
  for (const auto& row : rows) {
    auto record = use(1);
    row.change(record);
    EXPECT_EQ(record.valid(), row.valid) << row.name;
  }
}

TEST(JixStrategyHistory, ReadsAndSavesAnEmptyHistory) {
  platform::MemoryDefaults defaults;
  const auto state = JixStrategyHistory::read(kOwner, defaults);
  ASSERT_TRUE(state);
  EXPECT_TRUE(state->entries.empty());
  EXPECT_FALSE(state->legacyUnavailable);
  EXPECT_TRUE(JixStrategyHistory::save({use(1)}, kOwner, defaults));
  // A save writes the current key as data and does not create the older key.
  EXPECT_EQ(defaults.typeOf(kV2), platform::DefaultsType::data);
  EXPECT_EQ(JixStrategyHistory::load(kOwner, defaults), std::vector<JixStrategyUse>{use(1)});
  EXPECT_FALSE(defaults.typeOf(kV1));
}

TEST(JixStrategyHistory, AListThatBreaksABoundIsUnreadableAndNeverOverwritten) {
  struct Row {
    const char* name;
    std::function<void(platform::Defaults&)> stored;
  };
  const Row rows[] = {
      {"101 records",
       [](auto& d) {
         std::vector<JixStrategyUse> many;
         for (int i = 1; i <= 101; ++i) many.push_back(use(i));
         store(d, kV2, many);
       }},
      {"one record with 501 rounds",
       [](auto& d) {
         auto bad = use(2);
         bad.rounds = 501;
         store(d, kV2, {use(1), bad});
       }},
      {"duplicate id",
       [](auto& d) {
         store(d, kV2, {use(1), use(1, 2'000)});
       }},
      {"a string instead of data", [](auto& d) { d.setString(kV2, "[]"); }},
      {"a missing key",
       [](auto& d) {
         d.setData(kV2, platform::DefaultsData{'[', '{', '}', ']'});
       }},
  };
  for (const auto& row : rows) {
    platform::MemoryDefaults defaults;
    row.stored(defaults);
    // Keeps the stored bytes only when they were stored as data, so the check after the failed
    // save can prove they are unchanged.
    const auto before = defaults.typeOf(kV2) == platform::DefaultsType::data ? defaults.getData(kV2) : std::nullopt;
    EXPECT_FALSE(JixStrategyHistory::read(kOwner, defaults)) << row.name;
    EXPECT_FALSE(JixStrategyHistory::save({use(9)}, kOwner, defaults)) << row.name;
    if (before) {
      EXPECT_EQ(defaults.getData(kV2), before) << row.name;
    }
  }
}

TEST(JixStrategyHistory, MergesTheOlderListAndMarksDisagreements) {
  platform::MemoryDefaults defaults;
  auto differing = use(1);
  differing.rounds = 11;
  store(defaults, kV2, {use(1, 5'000), use(2, 4'000)});
  auto sameAsV2 = use(2, 4'000);
  auto v1Only = use(3, 3'000);
  auto v1Differing = use(1, 5'000);
  v1Differing.rounds = 11;
  // The older list repeats id 1 with 11 rounds, repeats id 2 unchanged, and adds id 3.
  store(defaults, kV1, {v1Differing, sameAsV2, v1Only});
  const auto state = JixStrategyHistory::read(kOwner, defaults);
  ASSERT_TRUE(state);
  ASSERT_EQ(state->entries.size(), 3U);
  // On disagreement the current list's value (10 rounds) is kept and marked for review; the
  // identical entry appears once and the older-only entry is added. The order follows endedAt
  // 5,000, 4,000 and 3,000.
  EXPECT_EQ(state->entries[0].rounds, 10);
  EXPECT_EQ(state->entries[0].needsReview, true);
  EXPECT_EQ(state->entries[1], use(2, 4'000));
  EXPECT_EQ(state->entries[2], v1Only);
}

TEST(JixStrategyHistory, AnUnreadableOlderListNeverBlocksTheHistory) {
  // Beside a version-2 list.
  platform::MemoryDefaults withCurrent;
  store(withCurrent, kV2, {use(1)});
  withCurrent.setString(kV1, "[]");
  auto state = JixStrategyHistory::read(kOwner, withCurrent);
  ASSERT_TRUE(state);
  EXPECT_EQ(state->entries.size(), 1U);
  // An unreadable older list only sets legacyUnavailable, and the current entries still load.
  EXPECT_TRUE(state->legacyUnavailable);

  // On its own: an empty history, and saving still works, without touching the older list.
  platform::MemoryDefaults legacyOnly;
  legacyOnly.setString(kV1, "broken");
  state = JixStrategyHistory::read(kOwner, legacyOnly);
  ASSERT_TRUE(state);
  EXPECT_TRUE(state->entries.empty());
  EXPECT_TRUE(state->legacyUnavailable);
  EXPECT_TRUE(JixStrategyHistory::save({use(1)}, kOwner, legacyOnly));
  // Saving beside a broken older list leaves that older value as it was.
  EXPECT_EQ(legacyOnly.getString(kV1), "broken");
}

TEST(JixStrategyHistory, OnlyAProfileKeyOfTwentyFourLowercaseHexDigitsHasAKey) {
  platform::MemoryDefaults defaults;
  // No owner, an uppercase owner and a 23-digit owner each get no key, so both read and save fail
  // and nothing is written.
  for (const std::optional<std::string>& owner :
       {std::optional<std::string>(), std::optional<std::string>("0123456789ABCDEF01234567"),
        std::optional<std::string>("0123456789abcdef0123456")}) {
    EXPECT_FALSE(JixStrategyHistory::read(owner, defaults));
    EXPECT_FALSE(JixStrategyHistory::save({use(1)}, owner, defaults));
  }
  EXPECT_TRUE(defaults.keys().empty());
}

TEST(JixStrategyHistory, AHistoryWrittenToTheSettingsFileReadsBackAsDataAfterARestart) {
  jix::test::TempDir dir;
  {
    platform::FileDefaults defaults(dir.path());
    ASSERT_TRUE(JixStrategyHistory::save({use(1), use(2, 900)}, kOwner, defaults));
  }
  // A fresh FileDefaults on the same directory stands for a restart; the history must come back
  // typed as data with both uses.
  platform::FileDefaults reopened(dir.path());
  EXPECT_EQ(reopened.typeOf(kV2), platform::DefaultsType::data);
  EXPECT_EQ(JixStrategyHistory::load(kOwner, reopened), (std::vector<JixStrategyUse>{use(1), use(2, 900)}));
}

TEST(JixStrategyHistory, FailsASaveThatDoesNotReadBack) {
  platform::MemoryDefaults defaults;
  // A store whose writes fail must make save report failure.
  defaults.setFailsWrites(true);
  EXPECT_FALSE(JixStrategyHistory::save({use(1)}, kOwner, defaults));
}

TEST(JixStrategyHistory, OrdersByEndTimeThenIdDescending) {
  // Order is endedAt descending, then id descending: uuid(3) at 2,000 comes first, then uuid(2)
  // ahead of uuid(1) at 1,000.
  std::vector<JixStrategyUse> entries{use(1, 1'000), use(2, 1'000), use(3, 2'000)};
  JixStrategyHistory::sortAndCap(entries);
  EXPECT_EQ(entries[0].id, uuid(3));
  EXPECT_EQ(entries[1].id, uuid(2));
}

TEST(JixStrategyHistory, SuggestionsCountUsesThenRecencyThenKindName) {
  std::vector<JixStrategyUse> uses;
  // Ladder and flatTail each get three uses with the same end times (4,999, 4,998 and 4,997), so
  // use counts and recency tie and the kind name decides.
  for (int i = 1; i <= 3; ++i) uses.push_back(use(i, 5'000 - i));
  for (int i = 4; i <= 6; ++i) {
    auto tail = use(i, 5'000 - (i - 3));
    tail.kind = "flatTail";
    uses.push_back(tail);
  }
  // The interrupted observe30 use is the most recent, yet it does not appear among the
  // suggestions.
  auto interrupted = use(7, 9'000);
  interrupted.kind = "observe30";
  interrupted.interrupted = true;
  uses.push_back(interrupted);
  const auto list = JixStrategyHistory::suggestions(uses, JixStrategyGame::seth2, std::nullopt);
  ASSERT_EQ(list.size(), 2U);
  EXPECT_EQ(list[0].kind, JixStrategyKind::flatTail);
  EXPECT_EQ(list[0].uses, 3);
  // last is the kind's most recent use, uuid(4) at 4,999.
  EXPECT_EQ(list[0].last.id, uuid(4));
  EXPECT_EQ(list[1].kind, JixStrategyKind::ladder);
  // godsWar has no uses in the list, so it gets no suggestions.
  EXPECT_TRUE(JixStrategyHistory::suggestions(uses, JixStrategyGame::godsWar, std::nullopt).empty());
}

TEST(JixStrategyHistory, ReconcileMarksButNeverOverwrites) {
  auto other = use(1);
  other.netCents = -400;
  // The first use's values are kept, here a net of -500 rather than -400, and any difference marks
  // the merged use for review.
  const auto merged = JixStrategyHistory::reconcile(use(1), other);
  EXPECT_EQ(merged.netCents, -500);
  EXPECT_EQ(merged.needsReview, true);
  EXPECT_EQ(JixStrategyHistory::reconcile(use(1), use(1)), use(1));
  auto interrupted = use(1);
  interrupted.interrupted = true;
  // A difference in the interrupted flag alone also marks the use for review.
  EXPECT_EQ(JixStrategyHistory::reconcile(use(1), interrupted).needsReview, true);
}

}  // namespace
}  // namespace jix::strategy
