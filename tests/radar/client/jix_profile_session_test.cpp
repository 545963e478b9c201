/*
 * Tests how JixProfileSession checks, stores and forgets the radar credential through a
 * RadarCredentialVault. The test vault wraps MemoryRadarCredentialVault but reports itself as
 * persistent, so the same storage can stand for a keyring or for memory held only for this run. A
 * session built again on the same vault reads back what an earlier one saved. Values that fail the
 * credential check are refused when set and not returned when loaded.
 */
#include "radar/client/jix_profile_session.hpp"

#include <gtest/gtest.h>

namespace jix::radar {
namespace {

// A keyring that keeps what it is given, to tell a saved credential from one held for this run.
class KeyringVault final : public RadarCredentialVault {
 public:
  // This is the only difference from the wrapped memory vault, and it is what turns heldForThisRun
  // into saved below.
  [[nodiscard]] bool persistent() const override { return true; }
  [[nodiscard]] std::optional<std::string> load(std::string_view key) override { return memory.load(key); }
  bool save(std::string_view key, std::string_view value) override { return memory.save(key, value); }
  void erase(std::string_view key) override { memory.erase(key); }
  // Public so a test can put a value straight into storage, past the session's check.
  MemoryRadarCredentialVault memory;
};

// A credential is a non-empty first part and a second part joined by one dot, with no spaces or
// line breaks; 4,096 characters in all pass and 4,097 do not.
TEST(JixProfileSessionCredential, AcceptsOnlyTheTwoPartFormWithoutLineBreaks) {
  struct Row {
    std::string text;
    bool accepted;
  };
  for (const auto& row : {Row{"abc.def", true}, Row{"A-b_9.x", true}, Row{"abc", false}, Row{"a.b.c", false},
                          Row{"abc.def\r\nX-Injected: 1", false}, Row{"abc .def", false}, Row{".def", false},
                          Row{std::string(2'047, 'a') + "." + std::string(2'048, 'b'), true},
                          Row{std::string(2'048, 'a') + "." + std::string(2'048, 'b'), false}}) {
    // Only the first 40 characters are streamed, so the long rows do not flood the failure output.
    EXPECT_EQ(JixProfileSession::isRadarCredential(row.text), row.accepted) << row.text.substr(0, 40);
  }
}

TEST(JixProfileSessionCredential, SavedInAKeyringOrHeldForThisRunOnly) {
  KeyringVault keyring;
  JixProfileSession session("k1", "player", keyring);
  EXPECT_TRUE(session.keyringAvailable());
  // A refused value leaves nothing stored, as the next line checks.
  EXPECT_EQ(session.setRadarCredential("bad\nvalue"), JixProfileSession::CredentialChange::refused);
  EXPECT_FALSE(session.radarCredential());
  EXPECT_EQ(session.setRadarCredential("abc.def"), JixProfileSession::CredentialChange::saved);
  // A new session with the same key reads from the keyring, which shows the value was written
  // through and not only kept in the session.
  EXPECT_EQ(JixProfileSession("k1", "player", keyring).radarCredential(), "abc.def");
  session.forgetRadarCredential();
  EXPECT_FALSE(session.radarCredential());
  // Forgetting also erased the keyring entry, since a fresh session finds nothing.
  EXPECT_FALSE(JixProfileSession("k1", "player", keyring).radarCredential());

  MemoryRadarCredentialVault memory;
  JixProfileSession held("k1", "player", memory);
  EXPECT_FALSE(held.keyringAvailable());
  // The plain memory vault is not persistent, so the same valid value is only held for this run.
  EXPECT_EQ(held.setRadarCredential("abc.def"), JixProfileSession::CredentialChange::heldForThisRun);
  EXPECT_EQ(held.radarCredential(), "abc.def");
}

TEST(JixProfileSessionCredential, AStoredValueThatIsNoCredentialIsNotOffered) {
  KeyringVault keyring;
  keyring.memory.save("k1", "line\r\nbreak.x");
  // Loading applies the same check as saving, so a stored value with a line break is not offered.
  EXPECT_FALSE(JixProfileSession("k1", "", keyring).radarCredential());
}

}  // namespace
}  // namespace jix::radar
