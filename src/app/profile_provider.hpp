#pragma once

#include <optional>
#include <string>

#include "platform/observable.hpp"

namespace jix {

// The current user profile: its `profileKey` (24 lowercase hexadecimal digits) names the
// profile's directory and suffixes its per-profile settings. Main thread only.
class ProfileProvider {
 public:
  virtual ~ProfileProvider() = default;

  // The key of the current profile; nothing while no profile is chosen.
  [[nodiscard]] virtual std::optional<std::string> profileKey() const = 0;

  // Emitted after the current profile changed.
  platform::Signal<> changed;
};

}  // namespace jix
