/*
 * Tests how slot stake drafts encode to JSON, which field text counts as safe, and how drafts are
 * stored and loaded per owner and game. Every draft is written as data under one key made from a
 * fixed prefix, the owner and the game. A save with a refused owner, game or field text writes
 * nothing. A load of a stored entry that is incomplete, unsafe, of the wrong JSON type or larger
 * than 4,096 bytes gives no draft.
 */
#include "strategy/store/slot_plan_drafts.hpp"

#include <gtest/gtest.h>

namespace jix::strategy {
namespace {

const std::string kOwner = "0123456789abcdef01234567";

TEST(SlotStakeDraft, EncodesTheDefaultDraftExactly) {
  // The whole string is compared, so the key order, the default values and the two empty fields
  // are all fixed here.
  EXPECT_EQ(SlotStakeDraft().json(),
            R"({"base":"5","probe1":"10","probe2":"20","attack":"40","flat":"10","loss":"","winMultiple":""})");
}

// Only `loss` varies. "1.2.3" passes, so the check looks at each character and does not parse a
// number.
TEST(SlotStakeDraft, OnlyDigitsAndFullStopsUpToTwentyFourBytesAreSafe) {
  struct Row {
    const char* name;
    std::string loss;
    bool safe;
  };
  // The 24-and-25-digit pair marks the length limit. The full-width digit is a non-ASCII
  // character, so it fails even though it is a digit.
  const Row rows[] = {{"empty", "", true},
                      {"several full stops", "1.2.3", true},
                      {"24 digits", std::string(24, '9'), true},
                      {"25 digits", std::string(25, '9'), false},
                      {"comma", "1,5", false},
                      {"minus", "-5", false},
                      {"blank", "5 ", false},
                      {"full-width digit", "５", false}};
  for (const auto& row : rows) {
    SlotStakeDraft draft;
    draft.loss = row.loss;
    EXPECT_EQ(draft.safeToStore(), row.safe) << row.name;
  }
}

TEST(SlotPlanDrafts, KeepsOneEntryPerProfileAndGame) {
  platform::MemoryDefaults defaults;
  const std::string other = "fedcba9876543210fedcba98";
  // An all-empty draft is still storable. Because it differs from the default, loading it back
  // proves the stored value is returned and not a fallback.
  SlotStakeDraft empty{"", "", "", "", "", "", ""};
  ASSERT_TRUE(SlotPlanDrafts::save(empty, kOwner, "golden-seth", defaults));
  ASSERT_TRUE(SlotPlanDrafts::save(SlotStakeDraft(), other, "golden-seth", defaults));
  EXPECT_EQ(SlotPlanDrafts::load(kOwner, "golden-seth", defaults), empty);
  EXPECT_EQ(SlotPlanDrafts::load(other, "golden-seth", defaults), SlotStakeDraft());
  // A game that was never saved for this owner loads as nothing, even though the owner has another
  // entry.
  EXPECT_FALSE(SlotPlanDrafts::load(kOwner, "PowerOfThor", defaults));
  // The stored key is the prefix, then the owner, then "." and the game, and the value is kept as
  // data rather than as a string.
  EXPECT_EQ(defaults.typeOf("jix.slot-draft.v1." + kOwner + ".golden-seth"), platform::DefaultsType::data);
}

TEST(SlotPlanDrafts, RefusesUnknownProfilesAndGames) {
  platform::MemoryDefaults defaults;
  // The refused owners are: none at all, the same owner in upper case, one character short and one
  // character long.
  for (const std::optional<std::string>& owner :
       {std::optional<std::string>(), std::optional<std::string>("0123456789ABCDEF01234567"),
        std::optional<std::string>("0123456789abcdef0123456"), std::optional<std::string>(kOwner + "8")}) {
    EXPECT_FALSE(SlotPlanDrafts::save(SlotStakeDraft(), owner, "golden-seth", defaults));
    EXPECT_FALSE(SlotPlanDrafts::load(owner, "golden-seth", defaults));
  }
  // This game name is refused by save even with a valid owner and draft.
  EXPECT_FALSE(SlotPlanDrafts::save(SlotStakeDraft(), kOwner, "T9-Baccarat", defaults));
  SlotStakeDraft unsafe;
  // Full-width digits make the draft unsafe, so save refuses it.
  unsafe.flat = "１０";
  EXPECT_FALSE(SlotPlanDrafts::save(unsafe, kOwner, "golden-seth", defaults));
  // No refused save may leave a key behind.
  EXPECT_TRUE(defaults.keys().empty());
}

TEST(SlotPlanDrafts, IgnoresStoredEntriesThatAreIncompleteUnsafeOrTooLarge) {
  const std::string key = "jix.slot-draft.v1." + kOwner + ".egyptian-mythology";
  // Writes raw bytes straight under the draft key, bypassing save and its checks.
  const auto store = [&](platform::Defaults& defaults, const std::string& text) {
    defaults.setData(key, platform::DefaultsData(text.begin(), text.end()));
  };
  struct Row {
    const char* name;
    std::string stored;
  };
  std::string padded = SlotStakeDraft().json();
  // Spaces go in after the opening brace, so the text stays valid JSON with all fields correct.
  // Only its size, exactly 4,097 bytes, is wrong.
  padded.insert(1, std::string(4'097 - padded.size(), ' '));
  const Row rows[] = {
      {"missing winMultiple", R"({"base":"5","probe1":"10","probe2":"20","attack":"40","flat":"10","loss":""})"},
      {"comma in loss",
       R"({"base":"5","probe1":"10","probe2":"20","attack":"40","flat":"10","loss":"1,5","winMultiple":""})"},
      {"number instead of text",
       R"({"base":5,"probe1":"10","probe2":"20","attack":"40","flat":"10","loss":"","winMultiple":""})"},
      {"4,097 bytes", padded},
  };
  for (const auto& row : rows) {
    // A fresh store for each row, so no row can see another row's entry.
    platform::MemoryDefaults defaults;
    store(defaults, row.stored);
    EXPECT_FALSE(SlotPlanDrafts::load(kOwner, "egyptian-mythology", defaults)) << row.name;
  }
}

}  // namespace
}  // namespace jix::strategy
