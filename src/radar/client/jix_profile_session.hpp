#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/observable.hpp"

// The profile object the cloud radar reads its credential from, and where that credential is kept.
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
