#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "app/profile_provider.hpp"
#include "platform/defaults.hpp"

namespace jix {

// One profile per user: a key made at the first start and kept in the user's settings.
class DefaultsProfileProvider final : public ProfileProvider {
 public:
  static constexpr std::string_view kKey = "jix.profile.key";

  // Reads the stored key; when there is none, or what is stored is not a key, makes a new one and
  // stores it.
  explicit DefaultsProfileProvider(platform::Defaults& defaults);

  [[nodiscard]] std::optional<std::string> profileKey() const override { return key_; }
  // False when the key could not be written: it then holds for this run only.
  [[nodiscard]] bool stored() const { return stored_; }

  // 24 lowercase hexadecimal digits.

 private:
  std::string key_;
  bool stored_ = false;
};

}  // namespace jix
