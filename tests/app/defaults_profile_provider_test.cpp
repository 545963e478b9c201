/*
 * Checks how DefaultsProfileProvider gets its profile key from a defaults store: it makes one when
 * none is there, saves it under kKey, and reads the same key back on later starts. It replaces a
 * stored value that fails isProfileKey, and when the write fails it keeps its key for the run
 * while stored() reports false.
 */
#include "app/defaults_profile_provider.hpp"
#include "platform/profile_key.hpp"

#include <gtest/gtest.h>

namespace jix {
namespace {

TEST(DefaultsProfileProvider, MakesAKeyOnceAndKeepsItAcrossStarts) {
  platform::MemoryDefaults defaults;
  const DefaultsProfileProvider first(defaults);
  ASSERT_TRUE(first.profileKey());
  EXPECT_TRUE(platform::isProfileKey(*first.profileKey()));
  EXPECT_TRUE(first.stored());
  EXPECT_EQ(defaults.getString(DefaultsProfileProvider::kKey), first.profileKey());

  const DefaultsProfileProvider second(defaults);
  EXPECT_EQ(second.profileKey(), first.profileKey());

  platform::MemoryDefaults other;
  // A separate empty store gets a different key, so each key is freshly made rather than fixed.
  EXPECT_NE(DefaultsProfileProvider(other).profileKey(), first.profileKey());
}

TEST(DefaultsProfileProvider, ReplacesAStoredValueThatIsNoKey) {
  // Each value misses in one way: it is empty, has uppercase digits, is one digit short, has one
  // digit too many, or has a non-hex letter.
  for (const char* stored : {"", "0123456789ABCDEF01234567", "0123456789abcdef0123456", "0123456789abcdef012345678",
                             "0123456789abcdef0123456g"}) {
    platform::MemoryDefaults defaults;
    ASSERT_TRUE(defaults.setString(DefaultsProfileProvider::kKey, stored));
    const DefaultsProfileProvider provider(defaults);
    EXPECT_NE(provider.profileKey(), stored) << stored;
    EXPECT_TRUE(platform::isProfileKey(*provider.profileKey())) << stored;
    EXPECT_EQ(defaults.getString(DefaultsProfileProvider::kKey), provider.profileKey()) << stored;
  }
}

TEST(DefaultsProfileProvider, KeepsAKeyThatCouldNotBeStoredForThisRunAndSaysSo) {
  platform::MemoryDefaults defaults;
  // Every write fails, so the key can only live in memory.
  defaults.setFailsWrites(true);
  const DefaultsProfileProvider provider(defaults);
  EXPECT_TRUE(provider.profileKey());
  EXPECT_FALSE(provider.stored());
}

}  // namespace
}  // namespace jix
