#include "app/defaults_profile_provider.hpp"

#include "platform/random.hpp"

namespace jix {

DefaultsProfileProvider::DefaultsProfileProvider(platform::Defaults& defaults) {
  if (auto stored = defaults.getString(kKey); stored && isProfileKey(*stored)) {
    key_ = std::move(*stored);
    stored_ = true;
    return;
  }
  // A damaged value names no directory that could hold anything, so replacing it loses nothing.
  key_ = platform::randomHexOrAbort(12);
  stored_ = defaults.setString(kKey, key_);
}

bool DefaultsProfileProvider::isProfileKey(std::string_view text) {
  if (text.size() != 24) return false;
  for (const char c : text) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

}  // namespace jix
