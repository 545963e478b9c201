#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

// Where a profile's radar credential is kept between runs.
namespace jix::radar {

// Where a profile's radar credential lives: in the user's keyring, or in memory until the
// application closes.
enum class RadarCredentialKeeping : std::uint8_t { keyring, thisRun };

// Where the radar credential of a profile is kept between runs. Implementations never log the
// credential and never write it to a profile file or the user's defaults.
//
// A keyring may have to be created or unlocked first, and then waits on a system prompt for as long
// as the user leaves it open: every answer therefore comes later, on the main thread, and the
// caller never waits for it. An implementation that has nothing to wait for may answer before the
// call returns.
class RadarCredentialVault {
 public:
  using Loaded = std::function<void(std::optional<std::string> credential, RadarCredentialKeeping where)>;
  using Saved = std::function<void(RadarCredentialKeeping where)>;

  virtual ~RadarCredentialVault() = default;

  // False once it is known that no keyring answers, so a saved credential lasts for this run only.
  [[nodiscard]] virtual bool persistent() const = 0;
  virtual void load(std::string_view profileKey, Loaded answer) = 0;
  // Answers where the credential was kept: `thisRun` when the keyring could not keep it.
  virtual void save(std::string_view profileKey, std::string_view credential, Saved answer) = 0;
  // Forgets the credential wherever it is kept; nothing waits for the keyring's answer.
  virtual void erase(std::string_view profileKey) = 0;
};

// Holds credentials for the running process only: what is used when no keyring answers, and in
// tests. It answers at once.
class MemoryRadarCredentialVault final : public RadarCredentialVault {
 public:
  [[nodiscard]] bool persistent() const override { return false; }
  void load(std::string_view profileKey, Loaded answer) override;
  void save(std::string_view profileKey, std::string_view credential, Saved answer) override;
  void erase(std::string_view profileKey) override;

  [[nodiscard]] std::optional<std::string> find(std::string_view profileKey) const;
  void put(std::string_view profileKey, std::string_view credential);

 private:
  std::map<std::string, std::string, std::less<>> credentials_;
};

}  // namespace jix::radar
