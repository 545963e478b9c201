/*
 * Tests RadarCredentialSettingsModel, which turns a shared JixProfileSession into what the
 * settings page shows: status, storage kind, feedback on the last action and whether save and
 * forget are possible. Changes go through save and forget, and state takes the text currently
 * typed.
 */
#include "radar/client/radar_credential_settings_model.hpp"

#include <gtest/gtest.h>

namespace jix::radar {
namespace {

using Model = RadarCredentialSettingsModel;

TEST(RadarCredentialSettingsModel, SaysPlainlyWhenNoKeyringKeepsTheCredential) {
  MemoryRadarCredentialVault memory;
  auto profile = std::make_shared<JixProfileSession>("k", "", memory);
  Model model(profile);
  auto state = model.state("");
  EXPECT_EQ(state.status, Model::kMissing);
  EXPECT_EQ(state.storage, Model::kNoKeyring);
  // With no credential and nothing typed, neither save nor forget is possible.
  EXPECT_FALSE(state.canSave);
  EXPECT_FALSE(state.canForget);

  model.save("abc\r\n.def");
  EXPECT_EQ(model.state("x").feedback, Model::kRefused);
  EXPECT_FALSE(profile->radarCredential());

  model.save("abc.def");
  state = model.state("");
  EXPECT_EQ(state.feedback, Model::kHeldForThisRun);
  EXPECT_EQ(state.status, Model::kHeld);
  EXPECT_TRUE(state.canForget);
  // The status must not echo the credential itself.
  EXPECT_EQ(state.status.find("abc"), std::string::npos);

  model.forget();
  state = model.state("");
  EXPECT_EQ(state.feedback, Model::kForgotten);
  EXPECT_EQ(state.status, Model::kMissing);
}

TEST(RadarCredentialSettingsModel, WithoutAProfileNothingCanBeSaved) {
  // A null profile is allowed: save does nothing, and even a valid typed value cannot be saved.
  Model model(nullptr);
  model.save("abc.def");
  const auto state = model.state("abc.def");
  EXPECT_EQ(state.status, Model::kNoProfile);
  EXPECT_FALSE(state.canSave);
  EXPECT_EQ(state.feedback, "");
}

}  // namespace
}  // namespace jix::radar
