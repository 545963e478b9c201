#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

// The profile object the cloud radar reads its credential from, and where that credential is kept.
namespace jix::radar {

// Where the radar credential of a profile is kept between runs. Implementations never log the
// credential and never write it to a profile file or the user's defaults.
class RadarCredentialVault {
 public:
  virtual ~RadarCredentialVault() = default;

  // True when a saved credential outlives the running process (a keyring answered).
  [[nodiscard]] virtual bool persistent() const = 0;
  [[nodiscard]] virtual std::optional<std::string> load(std::string_view profileKey) = 0;
  // False when the credential could not be kept.
  virtual bool save(std::string_view profileKey, std::string_view credential) = 0;
  virtual void erase(std::string_view profileKey) = 0;
};

// Holds credentials for the running process only: what is used when no keyring answers, and in
// tests.
class MemoryRadarCredentialVault final : public RadarCredentialVault {
 public:
  [[nodiscard]] bool persistent() const override { return false; }
  [[nodiscard]] std::optional<std::string> load(std::string_view profileKey) override;
  bool save(std::string_view profileKey, std::string_view credential) override;
  void erase(std::string_view profileKey) override;

 private:
  std::map<std::string, std::string, std::less<>> credentials_;
};

// The user's keyring through the Secret Service, when one answers at construction; otherwise the
// credentials are held in memory for the running process only, and persistent() says so. The
// keyring calls are synchronous D-Bus calls of a few milliseconds, made only when the user saves or
// forgets a credential and when a profile is prepared.
class SecretServiceRadarCredentialVault final : public RadarCredentialVault {
 public:
  SecretServiceRadarCredentialVault();

  [[nodiscard]] bool persistent() const override { return keyring_; }
  [[nodiscard]] std::optional<std::string> load(std::string_view profileKey) override;
  bool save(std::string_view profileKey, std::string_view credential) override;
  void erase(std::string_view profileKey) override;

 private:
  bool keyring_ = false;
  MemoryRadarCredentialVault memory_;
};

// The current user's profile as the radar sees it: the bearer credential of every radar request
// and the game account, which the radar only compares and never sends. The radar holds it weakly
// and tells two profiles apart by identity. Main thread only.
class JixProfileSession {
 public:
  // Longest credential accepted; anything longer is not a credential the service issues.
  static constexpr std::size_t kMaxCredentialCharacters = 4'096;

  // Reads the profile's credential from `vault`, which must outlive the session.
  JixProfileSession(std::string profileKey, std::string gameAccount, RadarCredentialVault& vault);

  [[nodiscard]] const std::string& profileKey() const { return profileKey_; }
  [[nodiscard]] const std::string& gameAccount() const { return gameAccount_; }
  [[nodiscard]] const std::optional<std::string>& radarCredential() const { return radarCredential_; }
  // False when the credential lives only as long as this process, because no keyring answered.
  [[nodiscard]] bool keyringAvailable() const { return vault_.persistent(); }

  enum class CredentialChange { saved, heldForThisRun, refused };
  // Keeps a new credential when it has the form "<part>.<part>" of letters, digits, "_" and "-"
  // (so it can never carry a line break into a request header); refuses it otherwise.
  CredentialChange setRadarCredential(std::string_view credential);
  void forgetRadarCredential();

  // "^[A-Za-z0-9_-]+\.[A-Za-z0-9_-]+$" and at most kMaxCredentialCharacters long. Every radar
  // request checks the credential with this before it is put into a header.
  [[nodiscard]] static bool isRadarCredential(std::string_view text);

 private:
  std::string profileKey_;
  std::string gameAccount_;
  RadarCredentialVault& vault_;
  std::optional<std::string> radarCredential_;
};

}  // namespace jix::radar
