#include "radar/store/jix_profile_session.hpp"

#include "platform/text.hpp"

namespace jix::radar {

JixProfileSession::JixProfileSession(std::string profileKey, std::string gameAccount, RadarCredentialVault& vault)
    : profileKey_(std::move(profileKey)), gameAccount_(std::move(gameAccount)), vault_(vault) {
  vault_.load(profileKey_, [this, alive = std::weak_ptr<int>(alive_), generation = generation_](
                               std::optional<std::string> stored, RadarCredentialKeeping where) {
    // A credential the user entered or forgot while the keyring was asked is newer than its answer.
    if (alive.expired() || generation != generation_) return;
    loaded(std::move(stored), where);
  });
}

void JixProfileSession::loaded(std::optional<std::string> stored, RadarCredentialKeeping where) {
  // Something that is not a credential (an old or damaged entry) is not offered to requests.
  if (stored && isRadarCredential(*stored)) {
    radarCredential_ = std::move(stored);
    keeping_ = where == RadarCredentialKeeping::keyring ? Keeping::keyring : Keeping::thisRun;
  } else {
    keeping_ = Keeping::none;
  }
  changed.emit();
}

JixProfileSession::CredentialChange JixProfileSession::setRadarCredential(std::string_view credential) {
  if (!isRadarCredential(credential) || savePending()) return CredentialChange::refused;
  radarCredential_ = std::string(credential);
  keeping_ = Keeping::saving;
  const std::uint64_t generation = ++generation_;
  ++savesOut_;
  vault_.save(profileKey_, credential,
              [this, alive = std::weak_ptr<int>(alive_), generation](RadarCredentialKeeping where) {
                if (!alive.expired()) saved(generation, where);
              });
  changed.emit();
  return CredentialChange::accepted;
}

void JixProfileSession::saved(std::uint64_t generation, RadarCredentialKeeping where) {
  --savesOut_;
  if (generation == generation_) {
    keeping_ = where == RadarCredentialKeeping::keyring ? Keeping::keyring : Keeping::thisRun;
  } else if (!radarCredential_) {
    // The user forgot the credential while the vault was still keeping it, and the erase may have
    // come first: erase it again so that a forgotten credential stays gone.
    vault_.erase(profileKey_);
  }
  changed.emit();
}

void JixProfileSession::forgetRadarCredential() {
  radarCredential_.reset();
  keeping_ = Keeping::none;
  ++generation_;
  vault_.erase(profileKey_);
  changed.emit();
}

bool JixProfileSession::isRadarCredential(std::string_view text) {
  static const platform::text::Pattern pattern("[A-Za-z0-9_-]+\\.[A-Za-z0-9_-]+");
  return text.size() <= kMaxCredentialCharacters && pattern.matches(text);
}

}  // namespace jix::radar
