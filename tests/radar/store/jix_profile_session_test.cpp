/*
 * Tests how JixProfileSession checks the radar credential and keeps it through a vault.
 * HeldRadarCredentialVault holds each load and save until the test releases it, so the cases can
 * watch the session pass through loading, saving and the final keeping. They check what the
 * session offers in between. MemoryRadarCredentialVault is the case with no keyring, where an
 * accepted credential is kept for this run only.
 */
#include "radar/store/jix_profile_session.hpp"

#include <gtest/gtest.h>

#include "support/held_radar_credential_vault.hpp"

namespace jix::radar {
namespace {

using Keeping = JixProfileSession::Keeping;
using jix::test::HeldRadarCredentialVault;

TEST(JixProfileSessionCredential, AcceptsOnlyTheTwoPartFormWithoutLineBreaks) {
  struct Row {
    std::string text;
    bool accepted;
  };
  // The rows show the format rule: exactly one dot with a non-empty part on each side, letters,
  // digits, '-' and '_' allowed, and no spaces or line breaks. The total length may be at most
  // 4,096: 2,047 + 1 + 2,048 passes and 2,048 + 1 + 2,048 fails.
  for (const auto& row : {Row{"abc.def", true}, Row{"A-b_9.x", true}, Row{"abc", false}, Row{"a.b.c", false},
                          Row{"abc.def\r\nX-Injected: 1", false}, Row{"abc .def", false}, Row{".def", false},
                          Row{std::string(2'047, 'a') + "." + std::string(2'048, 'b'), true},
                          Row{std::string(2'048, 'a') + "." + std::string(2'048, 'b'), false}}) {
    EXPECT_EQ(JixProfileSession::isRadarCredential(row.text), row.accepted) << row.text.substr(0, 40);
  }
}

TEST(JixProfileSessionCredential, SavedInAKeyringOrHeldForThisRunOnly) {
  HeldRadarCredentialVault keyring;
  JixProfileSession session("k1", "player", keyring);
  // Releasing the load with nothing stored leaves the keeping at none.
  keyring.releaseLoad();
  EXPECT_TRUE(session.keyringAvailable());
  EXPECT_EQ(session.keeping(), Keeping::none);
  EXPECT_EQ(session.setRadarCredential("bad\nvalue"), JixProfileSession::CredentialChange::refused);
  EXPECT_FALSE(session.radarCredential());
  EXPECT_TRUE(keyring.saves.empty()) << "a refused text never reaches the keyring";
  EXPECT_EQ(session.setRadarCredential("abc.def"), JixProfileSession::CredentialChange::accepted);
  // Once the keyring answers the save, the keeping becomes keyring. A new session under the same
  // key "k1" then loads the saved value back.
  keyring.releaseSave(RadarCredentialKeeping::keyring);
  EXPECT_EQ(session.keeping(), Keeping::keyring);
  JixProfileSession again("k1", "player", keyring);
  keyring.releaseLoad();
  EXPECT_EQ(again.radarCredential(), "abc.def");
  EXPECT_EQ(again.keeping(), Keeping::keyring);
  // Forgetting clears the value in memory and in the keyring, so a later session under "k1" loads
  // nothing.
  session.forgetRadarCredential();
  EXPECT_FALSE(session.radarCredential());
  EXPECT_EQ(session.keeping(), Keeping::none);
  JixProfileSession forgotten("k1", "player", keyring);
  keyring.releaseLoad();
  EXPECT_FALSE(forgotten.radarCredential());

  MemoryRadarCredentialVault memory;
  JixProfileSession held("k1", "player", memory);
  EXPECT_FALSE(held.keyringAvailable());
  EXPECT_EQ(held.setRadarCredential("abc.def"), JixProfileSession::CredentialChange::accepted);
  EXPECT_EQ(held.radarCredential(), "abc.def");
  EXPECT_EQ(held.keeping(), Keeping::thisRun);
}

TEST(JixProfileSessionCredential, AStoredValueThatIsNoCredentialIsNotOffered) {
  HeldRadarCredentialVault keyring;
  keyring.kept.put("k1", "line\r\nbreak.x");
  // A stored value that fails the format check is neither offered nor counted as kept.
  JixProfileSession session("k1", "", keyring);
  keyring.releaseLoad();
  EXPECT_FALSE(session.radarCredential());
  EXPECT_EQ(session.keeping(), Keeping::none);
}

// A keyring that must first be unlocked answers only when its prompt is: until then the session
// uses the credential, says that the keyring is being asked, and tells its observers of the answer.
TEST(JixProfileSessionCredential, UsesTheCredentialAtOnceAndLearnsLaterWhereItIsKept) {
  HeldRadarCredentialVault keyring;
  JixProfileSession session("k1", "player", keyring);
  // The session reports loading until its first load is released.
  EXPECT_EQ(session.keeping(), Keeping::loading);
  keyring.releaseLoad();
  int changes = 0;
  const auto connection = session.changed.connect([&] { ++changes; });

  ASSERT_EQ(session.setRadarCredential("abc.def"), JixProfileSession::CredentialChange::accepted);
  EXPECT_EQ(session.radarCredential(), "abc.def");
  EXPECT_EQ(session.keeping(), Keeping::saving);
  EXPECT_TRUE(session.savePending());
  EXPECT_EQ(changes, 1);
  // While a save is pending, a second credential is refused and the first one stays in use.
  EXPECT_EQ(session.setRadarCredential("ghi.jkl"), JixProfileSession::CredentialChange::refused)
      << "a second save waits for the first answer";
  EXPECT_EQ(session.radarCredential(), "abc.def");

  keyring.releaseSave(RadarCredentialKeeping::thisRun);  // the prompt was dismissed
  EXPECT_EQ(changes, 2);
  EXPECT_FALSE(session.savePending());
  EXPECT_EQ(session.keeping(), Keeping::thisRun);
  EXPECT_EQ(session.radarCredential(), "abc.def");
}

TEST(JixProfileSessionCredential, ACredentialEnteredWhileTheKeyringIsReadIsNotReplacedByItsAnswer) {
  HeldRadarCredentialVault keyring;
  keyring.kept.put("k1", "old.value");
  JixProfileSession session("k1", "player", keyring);
  // The load has not been released yet, so no credential is offered. The one entered meanwhile
  // wins over the stored "old.value" when the load arrives.
  EXPECT_FALSE(session.radarCredential());
  ASSERT_EQ(session.setRadarCredential("new.value"), JixProfileSession::CredentialChange::accepted);
  keyring.releaseLoad();
  EXPECT_EQ(session.radarCredential(), "new.value");
  EXPECT_EQ(session.keeping(), Keeping::saving);
}

TEST(JixProfileSessionCredential, ACredentialForgottenWhileTheKeyringStoresItIsErasedAgain) {
  HeldRadarCredentialVault keyring;
  JixProfileSession session("k1", "player", keyring);
  keyring.releaseLoad();
  ASSERT_EQ(session.setRadarCredential("abc.def"), JixProfileSession::CredentialChange::accepted);
  // Forgetting during a pending save erases at once. When the save lands afterwards, the session
  // erases again, so the keyring ends up without "k1".
  session.forgetRadarCredential();
  EXPECT_EQ(keyring.erases, 1);
  // The store lands after the erase.
  keyring.releaseSave(RadarCredentialKeeping::keyring);
  EXPECT_EQ(keyring.erases, 2);
  EXPECT_FALSE(keyring.kept.find("k1"));
  EXPECT_FALSE(session.radarCredential());
  EXPECT_EQ(session.keeping(), Keeping::none);
}

TEST(JixProfileSessionCredential, AnAnswerAfterTheSessionIsGoneIsDropped) {
  HeldRadarCredentialVault keyring;
  {
    JixProfileSession session("k1", "player", keyring);
    keyring.releaseLoad();
    ASSERT_EQ(session.setRadarCredential("abc.def"), JixProfileSession::CredentialChange::accepted);
  }
  // The save is answered after the session is destroyed. The vault still holds the value, and the
  // answer must not reach the destroyed session.
  keyring.releaseSave(RadarCredentialKeeping::keyring);
  EXPECT_EQ(keyring.kept.find("k1"), "abc.def");
}

}  // namespace
}  // namespace jix::radar
