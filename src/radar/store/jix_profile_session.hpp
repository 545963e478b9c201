#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/observable.hpp"
#include "radar/store/radar_credential_vault.hpp"

// The profile object the cloud radar reads its credential from.
namespace jix::radar {

// The current user's profile as the radar sees it: the bearer credential of every radar request
// and the game account, which the radar only compares and never sends. The radar holds it weakly
// and tells two profiles apart by identity. Main thread only.
class JixProfileSession {
 public:
  // Longest credential accepted; anything longer is not a credential the service issues.
  static constexpr std::size_t kMaxCredentialCharacters = 4'096;

  // Asks `vault`, which must outlive the session, for the profile's credential.
  JixProfileSession(std::string profileKey, std::string gameAccount, RadarCredentialVault& vault);
  JixProfileSession(const JixProfileSession&) = delete;
  JixProfileSession& operator=(const JixProfileSession&) = delete;

  [[nodiscard]] const std::string& profileKey() const { return profileKey_; }
  [[nodiscard]] const std::string& gameAccount() const { return gameAccount_; }
  [[nodiscard]] const std::optional<std::string>& radarCredential() const { return radarCredential_; }
  // False once it is known that no keyring answers.
  [[nodiscard]] bool keyringAvailable() const { return vault_.persistent(); }

  // What is known about the held credential while the vault is asked.
  enum class Keeping : std::uint8_t {
    none,     // no credential held
    loading,  // the vault has not yet said whether the profile has one
    saving,   // held and used; the keyring has not answered yet
    keyring,  // held and kept in the keyring
    thisRun,  // held until the application closes
  };
  [[nodiscard]] Keeping keeping() const { return keeping_; }
  // True while a save is out to the vault: a second one waits, so that a late answer can never put
  // an older credential back over a newer one.
  [[nodiscard]] bool savePending() const { return savesOut_ != 0; }

  enum class CredentialChange { accepted, refused };
  // Holds a new credential at once when it has the form "<part>.<part>" of letters, digits, "_"
  // and "-" (so it can never carry a line break into a request header), and asks the vault to
  // keep it; refuses it otherwise, and while a save is pending.
  CredentialChange setRadarCredential(std::string_view credential);
  void forgetRadarCredential();

  // "^[A-Za-z0-9_-]+\.[A-Za-z0-9_-]+$" and at most kMaxCredentialCharacters long. Every radar
  // request checks the credential with this before it is put into a header.
  [[nodiscard]] static bool isRadarCredential(std::string_view text);

  // Emitted when what the session holds or knows changes: by the user's command, or when the vault
  // answers.
  platform::Signal<> changed;

 private:
  void loaded(std::optional<std::string> stored, RadarCredentialKeeping where);
  void saved(std::uint64_t generation, RadarCredentialKeeping where);

  std::string profileKey_;
  std::string gameAccount_;
  RadarCredentialVault& vault_;
  std::optional<std::string> radarCredential_;
  Keeping keeping_ = Keeping::loading;
  // Counts the user's changes: an answer about an earlier one no longer describes what is held.
  std::uint64_t generation_ = 0;
  int savesOut_ = 0;
  // The vault's answers may come after the session is gone.
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace jix::radar
