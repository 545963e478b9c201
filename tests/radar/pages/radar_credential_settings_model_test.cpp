/*
 * Drives RadarCredentialSettingsModel over a JixProfileSession, whose credential store is either a
 * plain in-memory vault (no keyring) or a held vault that answers loads and saves only when the
 * test releases them. Each check calls save() or forget() and then reads state(text), which takes
 * the field's current text and returns the status, storage and feedback sentences together with
 * the pending, canSave and canForget flags. The tests pin down how a refused save, a save with no
 * keyring, a missing profile and a keyring prompt still waiting each read, and that no sentence
 * ever repeats the credential's text.
 */
#include "radar/pages/radar_credential_settings_model.hpp"

#include <gtest/gtest.h>

#include "support/held_radar_credential_vault.hpp"

namespace jix::radar {
namespace {

using Model = RadarCredentialSettingsModel;
using jix::test::HeldRadarCredentialVault;

// The memory vault has no keyring, so an accepted credential can only be held for this run and
// storage stays kNoKeyring before and after saving.
TEST(RadarCredentialSettingsModel, SaysPlainlyWhenNoKeyringKeepsTheCredential) {
  MemoryRadarCredentialVault memory;
  auto profile = std::make_shared<JixProfileSession>("k", "", memory);
  Model model(profile);
  auto state = model.state("");
  EXPECT_EQ(state.status, Model::kMissing);
  EXPECT_EQ(state.storage, Model::kNoKeyring);
  EXPECT_FALSE(state.canSave);
  EXPECT_FALSE(state.canForget);

  // The text has a dot but also a line break, and the test expects it to be refused. The refusal
  // then shows on the next state whatever the field holds by then ("x").
  EXPECT_FALSE(model.save("abc\r\n.def"));
  EXPECT_EQ(model.state("x").feedback, Model::kRefused);
  EXPECT_FALSE(profile->radarCredential());

  EXPECT_TRUE(model.save("abc.def"));
  state = model.state("");
  EXPECT_EQ(state.feedback, Model::kHeldForThisRun);
  EXPECT_EQ(state.storage, Model::kNoKeyring);
  EXPECT_EQ(state.status, Model::kHeld);
  EXPECT_TRUE(state.canForget);
  // The status says a credential is held without echoing any part of it.
  EXPECT_EQ(state.status.find("abc"), std::string::npos);

  // Forgetting leaves kForgotten as feedback until the next action, and the status returns to
  // kMissing.
  model.forget();
  state = model.state("");
  EXPECT_EQ(state.feedback, Model::kForgotten);
  EXPECT_EQ(state.status, Model::kMissing);
}

TEST(RadarCredentialSettingsModel, WithoutAProfileNothingCanBeSaved) {
  // With no profile, save() fails yet feedback stays empty, unlike the kRefused a bad text gets
  // when a profile exists; the status alone explains it.
  Model model(nullptr);
  EXPECT_FALSE(model.save("abc.def"));
  const auto state = model.state("abc.def");
  EXPECT_EQ(state.status, Model::kNoProfile);
  EXPECT_FALSE(state.canSave);
  EXPECT_EQ(state.feedback, "");
}

// The form a credential must have stands beside the field in every state, without any part of what
// was typed or held.
TEST(RadarCredentialSettingsModel, SaysWhatFormACredentialHas) {
  MemoryRadarCredentialVault memory;
  auto profile = std::make_shared<JixProfileSession>("k", "", memory);
  Model model(profile);
  // The format sentence is present even before anything has been typed.
  EXPECT_EQ(model.state("").format, Model::kFormat);
  model.save("secret-without-dot");
  const auto state = model.state("secret-without-dot");
  EXPECT_EQ(state.feedback, Model::kRefused);
  EXPECT_EQ(state.format, Model::kFormat);
  // Checks all four sentences at once, so a leak into any of them fails the test.
  for (const std::string& text : {state.status, state.storage, state.format, state.feedback}) {
    EXPECT_EQ(text.find("secret"), std::string::npos) << text;
  }
}

// While the keyring waits on its prompt the page says it is asking, keeps the field usable and
// offers no second save; its answer decides one storage sentence, which never contradicts the
// answer to the save.
TEST(RadarCredentialSettingsModel, ShowsTheKeyringPendingAndThenOneStorySentence) {
  // Each row pairs one keyring answer with the storage and feedback sentences expected once it
  // arrives.
  struct Row {
    const char* name;
    RadarCredentialKeeping answer;
    std::string_view storage;
    std::string_view feedback;
  };
  for (const Row& row :
       {Row{"kept", RadarCredentialKeeping::keyring, Model::kKeyring, Model::kSaved},
        Row{"prompt dismissed", RadarCredentialKeeping::thisRun, Model::kKeyringDeclined, Model::kHeldForThisRun}}) {
    SCOPED_TRACE(row.name);
    HeldRadarCredentialVault keyring;
    auto profile = std::make_shared<JixProfileSession>("k", "", keyring);
    Model model(profile);
    // Until the keyring answers the first load, the status reads kLoading and pending is set.
    auto state = model.state("");
    EXPECT_EQ(state.status, Model::kLoading);
    EXPECT_TRUE(state.pending);
    keyring.releaseLoad();
    state = model.state("");
    EXPECT_EQ(state.status, Model::kMissing);
    EXPECT_EQ(state.storage, Model::kKeyringReady);
    EXPECT_FALSE(state.pending);

    // save() returns true before the keyring answers. The credential already counts as held
    // (kHeld), so forgetting is offered while saving is not.
    ASSERT_TRUE(model.save("abc.def"));
    state = model.state("typing.on");
    EXPECT_TRUE(state.pending);
    EXPECT_EQ(state.status, Model::kHeld);
    EXPECT_EQ(state.storage, Model::kAsking);
    // Feedback stays empty while pending, so no verdict is shown before the keyring's answer.
    EXPECT_EQ(state.feedback, "");
    EXPECT_EQ(state.saveTitle, Model::kSavingTitle);
    EXPECT_FALSE(state.canSave);
    EXPECT_TRUE(state.canForget);
    // A second save while the first is pending is refused, even with new text in the field.
    EXPECT_FALSE(model.save("typing.on"));

    // A thisRun answer yields kKeyringDeclined with kHeldForThisRun, and a keyring answer yields
    // kKeyring with kSaved; the two never mix.
    keyring.releaseSave(row.answer);
    state = model.state("typing.on");
    EXPECT_FALSE(state.pending);
    EXPECT_EQ(state.storage, row.storage);
    EXPECT_EQ(state.feedback, row.feedback);
    EXPECT_EQ(state.saveTitle, Model::kSaveTitle);
    EXPECT_TRUE(state.canSave);
  }
}

}  // namespace
}  // namespace jix::radar
