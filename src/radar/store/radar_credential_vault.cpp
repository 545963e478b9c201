/*
 * Keeps radar credentials in an ordered map keyed by profile key, for this process only. Load and
 * save call their callback before returning and always report thisRun. Find and put give direct
 * synchronous access to the same map.
 */
#include "radar/store/radar_credential_vault.hpp"

namespace jix::radar {

void MemoryRadarCredentialVault::load(std::string_view profileKey, Loaded answer) {
  answer(find(profileKey), RadarCredentialKeeping::thisRun);
}

void MemoryRadarCredentialVault::save(std::string_view profileKey, std::string_view credential, Saved answer) {
  put(profileKey, credential);
  answer(RadarCredentialKeeping::thisRun);
}

void MemoryRadarCredentialVault::erase(std::string_view profileKey) {
  // Erasing a key that is not present does nothing.
  if (const auto found = credentials_.find(profileKey); found != credentials_.end()) credentials_.erase(found);
}

std::optional<std::string> MemoryRadarCredentialVault::find(std::string_view profileKey) const {
  const auto found = credentials_.find(profileKey);
  if (found == credentials_.end()) return std::nullopt;
  return found->second;
}

void MemoryRadarCredentialVault::put(std::string_view profileKey, std::string_view credential) {
  credentials_.insert_or_assign(std::string(profileKey), std::string(credential));
}

}  // namespace jix::radar
