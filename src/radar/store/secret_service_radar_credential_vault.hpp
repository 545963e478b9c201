#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "radar/store/radar_credential_vault.hpp"

namespace jix::radar {

// The user's keyring through the Secret Service, asked asynchronously: a keyring that must first be
// created or unlocked shows its own prompt, and the application keeps running while it waits. A
// credential the keyring did not keep (no keyring, a dismissed prompt) is held in memory for the
// running process only, and the answer says so.
class SecretServiceRadarCredentialVault final : public RadarCredentialVault {
 public:
  SecretServiceRadarCredentialVault();
  ~SecretServiceRadarCredentialVault() override;
  SecretServiceRadarCredentialVault(const SecretServiceRadarCredentialVault&) = delete;
  SecretServiceRadarCredentialVault& operator=(const SecretServiceRadarCredentialVault&) = delete;

  [[nodiscard]] bool persistent() const override { return keyring_ != Keyring::missing; }
  void load(std::string_view profileKey, Loaded answer) override;
  void save(std::string_view profileKey, std::string_view credential, Saved answer) override;
  void erase(std::string_view profileKey) override;

 private:
  struct Glue;
  // Whether a Secret Service answered the question asked at construction.
  enum class Keyring : std::uint8_t { asking, answered, missing };

  Keyring keyring_ = Keyring::asking;
  MemoryRadarCredentialVault memory_;
  // Cancels the calls still out when the vault goes away; their answers then find it gone.
  void* cancellable_ = nullptr;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace jix::radar
