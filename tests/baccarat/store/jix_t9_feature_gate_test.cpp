/*
 * Tests the T9 feature gate: releaseEnabled accepts exactly two application ids, compared exactly
 * and with case. The live, video and legacy switches each equal releaseEnabled applied to the id
 * this build was made with.
 */
#include "baccarat/store/jix_t9_feature_gate.hpp"

#include <gtest/gtest.h>

#include "platform/build_config.hpp"

namespace jix::baccarat {
namespace {

TEST(JixT9FeatureGate, IsOnOnlyForTheTwoProductIdsExactly) {
  struct Row {
    const char* name;
    std::optional<std::string_view> id;
    bool expected;
  };
  // Near misses by letter case, suffix, prefix, trailing space, empty text or a missing id must
  // all be off.
  const Row rows[] = {
      {"beta", "com.qorvat.jix.browserbeta", true},
      {"mac flavour", "com.qorvat.jix.browserbeta.mac", true},
      {"letter case differs", "com.qorvat.jix.BrowserBeta", false},
      {"absent", std::nullopt, false},
      {"empty", "", false},
      {"development id", "com.qorvat.jix.browserbeta.dev", false},
      {"prefix only", "com.qorvat.jix", false},
      {"trailing space", "com.qorvat.jix.browserbeta ", false},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(JixT9FeatureGate::releaseEnabled(row.id), row.expected) << row.name;
  }
}

TEST(JixT9FeatureGate, AllThreeSwitchesFollowTheBuildsApplicationId) {
  // Derived from the build's own id, so this test holds in a build where the gate is on and in one
  // where it is off.
  bool expected = JixT9FeatureGate::releaseEnabled(std::string_view(build::kAppId));
  EXPECT_EQ(JixT9FeatureGate::live(), expected);
  EXPECT_EQ(JixT9FeatureGate::video(), expected);
  EXPECT_EQ(JixT9FeatureGate::legacy(), expected);
}

}  // namespace
}  // namespace jix::baccarat
