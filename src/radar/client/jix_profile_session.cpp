/*
 * Keeps radar credentials per profile key. The in-memory vault is a map, and the profile session
 * takes its credential from a vault at construction and writes changes back to it.
 * `isRadarCredential` is the one format check a credential passes before it is held.
 */
#include "radar/client/jix_profile_session.hpp"

#include "platform/text.hpp"

namespace jix::radar {

std::optional<std::string> MemoryRadarCredentialVault::load(std::string_view profileKey) {
  // The map's `std::less<>` comparator lets a `string_view` be looked up without building a
  // string.
  const auto found = credentials_.find(profileKey);
  if (found == credentials_.end()) return std::nullopt;
  return found->second;
}

bool MemoryRadarCredentialVault::save(std::string_view profileKey, std::string_view credential) {
  credentials_.insert_or_assign(std::string(profileKey), std::string(credential));
  // The memory vault never fails to store.
  return true;
}

void MemoryRadarCredentialVault::erase(std::string_view profileKey) {
  // Erasing a key that is not there does nothing.
  if (const auto found = credentials_.find(profileKey); found != credentials_.end()) credentials_.erase(found);
}

JixProfileSession::JixProfileSession(std::string profileKey, std::string gameAccount, RadarCredentialVault& vault)
    : profileKey_(std::move(profileKey)), gameAccount_(std::move(gameAccount)), vault_(vault) {
  auto stored = vault_.load(profileKey_);
  // Something that is not a credential (an old or damaged entry) is not offered to requests.
  if (stored && isRadarCredential(*stored)) radarCredential_ = std::move(stored);
}

JixProfileSession::CredentialChange JixProfileSession::setRadarCredential(std::string_view credential) {
  if (!isRadarCredential(credential)) return CredentialChange::refused;
  radarCredential_ = std::string(credential);
  // The credential is held for this run even when the vault is not persistent or refuses to save
  // it; only a persistent vault that stores it reports `saved`.
  if (vault_.persistent() && vault_.save(profileKey_, credential)) return CredentialChange::saved;
  return CredentialChange::heldForThisRun;
}

void JixProfileSession::forgetRadarCredential() {
  radarCredential_.reset();
  vault_.erase(profileKey_);
}

bool JixProfileSession::isRadarCredential(std::string_view text) {
  // The pattern is built once and then shared by every call.
  static const platform::text::Pattern pattern("[A-Za-z0-9_-]+\\.[A-Za-z0-9_-]+");
  // For example, "ab.c_d" passes, "abcd" fails for lack of a dot, and any text longer than 4,096
  // characters fails before the pattern is tried.
  return text.size() <= kMaxCredentialCharacters && pattern.matches(text);
}

}  // namespace jix::radar
