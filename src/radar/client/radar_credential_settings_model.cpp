/*
 * Builds what the settings page shows from the profile and the answer to the last command, and
 * passes the page's save and forget commands on to the profile.
 */
#include "radar/client/radar_credential_settings_model.hpp"

namespace jix::radar {

RadarCredentialSettingsState RadarCredentialSettingsModel::state(std::string_view typed) const {
  RadarCredentialSettingsState state;
  // The last feedback is shown even when no profile is set.
  state.feedback = feedback_;
  if (!profile_) {
    state.status = kNoProfile;
    return state;
  }
  state.status = profile_->radarCredential() ? kHeld : kMissing;
  state.storage = profile_->keyringAvailable() ? kKeyring : kNoKeyring;
  // Save is offered for any non-empty text; the format is checked only when the profile is asked
  // to hold it.
  state.canSave = !typed.empty();
  state.canForget = profile_->radarCredential().has_value();
  return state;
}

void RadarCredentialSettingsModel::save(std::string_view typed) {
  if (!profile_ || typed.empty()) return;
  switch (profile_->setRadarCredential(typed)) {
    case JixProfileSession::CredentialChange::saved: feedback_ = kSaved; break;
    case JixProfileSession::CredentialChange::heldForThisRun: feedback_ = kHeldForThisRun; break;
    case JixProfileSession::CredentialChange::refused: feedback_ = kRefused; break;
  }
}

void RadarCredentialSettingsModel::forget() {
  // With nothing held, forget changes nothing, not even the feedback.
  if (!profile_ || !profile_->radarCredential()) return;
  profile_->forgetRadarCredential();
  feedback_ = kForgotten;
}

}  // namespace jix::radar
