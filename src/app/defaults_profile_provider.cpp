#include "app/defaults_profile_provider.hpp"

#include "platform/random.hpp"
#include "platform/text.hpp"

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

bool DefaultsProfileProvider::isProfileKey(std::string_view text) { return platform::text::isLowerHex(text, 24); }

}  // namespace jix
