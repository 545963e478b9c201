/*
 * Turns the profile session's keeping state, pending save and held credential into the texts and
 * flags of the credential section, and carries out its save and forget commands. state() reads the
 * profile afresh on each call and keeps no copy of what it returns. storage() and feedback() each
 * pick one sentence, the second also from the last command that save() or forget() recorded.
 * Callers re-read state() after each command or profile change.
 */
#include "radar/pages/radar_credential_settings_model.hpp"

namespace jix::radar {

using Keeping = JixProfileSession::Keeping;

RadarCredentialSettingsState RadarCredentialSettingsModel::state(std::string_view typed) const {
  RadarCredentialSettingsState state;
  // Without a profile only the status is set and every other field keeps its default, so nothing
  // can be saved or forgotten, and storage() and feedback(), which read the profile, are never
  // reached.
  if (!profile_) {
    state.status = kNoProfile;
    return state;
  }
  const Keeping keeping = profile_->keeping();
  if (keeping == Keeping::loading) {
    state.status = kLoading;
  } else {
    state.status = profile_->radarCredential() ? kHeld : kMissing;
  }
  state.storage = storage();
  state.format = kFormat;
  state.feedback = feedback();
  // Busy while the keyring is read or a save is pending; the field itself is not disabled here.
  state.pending = keeping == Keeping::loading || profile_->savePending();
  state.saveTitle = profile_->savePending() ? kSavingTitle : kSaveTitle;
  // Saving needs typed text and no save in flight, the same guard save() applies.
  state.canSave = !typed.empty() && !profile_->savePending();
  state.canForget = profile_->radarCredential().has_value();
  return state;
}

// One sentence for where the credential is, so that it can never contradict the answer below it.
std::string_view RadarCredentialSettingsModel::storage() const {
  switch (profile_->keeping()) {
    case Keeping::loading:
    case Keeping::saving: return kAsking;
    case Keeping::keyring: return kKeyring;
    // Held for this run only: when a keyring exists it declined, otherwise there is none.
    case Keeping::thisRun: return profile_->keyringAvailable() ? kKeyringDeclined : kNoKeyring;
    case Keeping::none: break;
  }
  // Nothing kept yet: says where a saved credential would go.
  return profile_->keyringAvailable() ? kKeyringReady : kNoKeyring;
}

std::string_view RadarCredentialSettingsModel::feedback() const {
  switch (last_) {
    case Command::none: return {};
    // A refusal or a forget is answered at once, whatever the keyring is doing.
    case Command::refused: return kRefused;
    case Command::forgot: return kForgotten;
    case Command::saved: break;
  }
  // After a save, the answer waits on where the credential ended up.
  switch (profile_->keeping()) {
    case Keeping::keyring: return kSaved;
    case Keeping::thisRun: return kHeldForThisRun;
    // Still asking: the storage line says so.
    case Keeping::saving:
    case Keeping::loading:
    case Keeping::none: break;
  }
  return {};
}

bool RadarCredentialSettingsModel::save(std::string_view typed) {
  if (!profile_ || typed.empty() || profile_->savePending()) return false;
  // Only an accepted change counts as saved; any other result is recorded as refused and shown as
  // a format error.
  const bool accepted = profile_->setRadarCredential(typed) == JixProfileSession::CredentialChange::accepted;
  last_ = accepted ? Command::saved : Command::refused;
  return accepted;
}

void RadarCredentialSettingsModel::forget() {
  // With nothing held this does nothing and leaves last_ alone, so the earlier answer stays.
  if (!profile_ || !profile_->radarCredential()) return;
  profile_->forgetRadarCredential();
  last_ = Command::forgot;
}

}  // namespace jix::radar
