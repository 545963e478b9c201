#include "app/defaults_profile_provider.hpp"

#include "platform/profile_key.hpp"
#include "platform/random.hpp"

namespace jix {

DefaultsProfileProvider::DefaultsProfileProvider(platform::Defaults& defaults) {
  if (auto stored = defaults.getString(kKey); stored && platform::isProfileKey(*stored)) {
    key_ = std::move(*stored);
    stored_ = true;
    return;
  }
  // A damaged value names no directory that could hold anything, so replacing it loses nothing.
  key_ = platform::randomHexOrAbort(12);
  stored_ = defaults.setString(kKey, key_);
}

}  // namespace jix
