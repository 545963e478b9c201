/*
 * Stores radar credentials in the Secret Service keyring through libsecret's asynchronous calls,
 * with an in-memory vault as fallback. Construction asks for the service once. Until that answer
 * arrives, calls still go to the keyring; once the service is known to be missing, load and save
 * go straight to memory. Each call allocates a Glue that libsecret hands back to a static
 * callback, which takes ownership and frees it. That callback touches the vault only while the
 * shared alive_ token still exists. Credentials the keyring refused stay in memory and win over
 * the keyring's value on later loads.
 */
#include "radar/store/secret_service_radar_credential_vault.hpp"

#include <libsecret/secret.h>

namespace jix::radar {

namespace {

// One entry per profile, found by the profile key; the schema name keeps the entries apart from
// every other program's.
const SecretSchema* radarSchema() {
  // A schema with a single string attribute, profile. The null-named entry ends the attribute
  // list, and the remaining fields are zero or null.
  static const SecretSchema schema = {
      "com.qorvat.jix.RadarCredential",
      SECRET_SCHEMA_NONE,
      {{"profile", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
      0,
      nullptr,
      nullptr,
      nullptr,
      nullptr,
      nullptr,
      nullptr,
      nullptr};
  return &schema;
}

GCancellable* cancellableOf(void* cancellable) { return static_cast<GCancellable*>(cancellable); }

}  // namespace

// What one call to the keyring carries to its answer. The answer runs on the main loop after the
// call returned, possibly after the vault is gone: it reaches the vault only through `alive`.
struct SecretServiceRadarCredentialVault::Glue {
  SecretServiceRadarCredentialVault* vault;
  // A weak copy of the vault's alive_. It expires when the destructor resets alive_, which tells a
  // late answer that the vault is gone.
  std::weak_ptr<int> alive;
  std::string profileKey;
  // Owned copies, because libsecret receives the profile key and credential as C strings that must
  // stay valid until the answer runs.
  std::string credential;
  Loaded loaded;
  Saved saved;

  [[nodiscard]] SecretServiceRadarCredentialVault* live() const { return alive.expired() ? nullptr : vault; }

  static void serviceAnswered(GObject*, GAsyncResult* result, gpointer data) {
    // Takes back ownership of the Glue allocated by the caller, so it is freed on every return
    // path.
    const std::unique_ptr<Glue> glue(static_cast<Glue*>(data));
    GError* error = nullptr;
    SecretService* service = secret_service_get_finish(result, &error);
    // Only this answer moves keyring_ away from asking. A null service marks the keyring missing,
    // and later load and save calls then use memory only.
    if (auto* vault = glue->live()) vault->keyring_ = service ? Keyring::answered : Keyring::missing;
    if (service) g_object_unref(service);
    if (error) g_error_free(error);
  }

  static void lookupAnswered(GObject*, GAsyncResult* result, gpointer data) {
    const std::unique_ptr<Glue> glue(static_cast<Glue*>(data));
    GError* error = nullptr;
    gchar* found = secret_password_lookup_finish(result, &error);
    std::optional<std::string> value;
    if (found) {
      value.emplace(found);
      secret_password_free(found);
    }
    if (error) g_error_free(error);
    // If the vault is gone, the answer is dropped and the Loaded callback never runs.
    auto* vault = glue->live();
    if (!vault) return;
    // A credential held for this run is the user's latest word for it: the keyring did not take it.
    if (auto held = vault->memory_.find(glue->profileKey)) {
      glue->loaded(std::move(held), RadarCredentialKeeping::thisRun);
      return;
    }
    glue->loaded(std::move(value), RadarCredentialKeeping::keyring);
  }

  static void storeAnswered(GObject*, GAsyncResult* result, gpointer data) {
    const std::unique_ptr<Glue> glue(static_cast<Glue*>(data));
    GError* error = nullptr;
    const gboolean stored = secret_password_store_finish(result, &error);
    if (error) g_error_free(error);
    auto* vault = glue->live();
    if (!vault) return;
    if (stored) {
      // Drops any copy held for this run, so a later load returns the keyring's value instead.
      vault->memory_.erase(glue->profileKey);
      glue->saved(RadarCredentialKeeping::keyring);
      return;
    }
    // No keyring, a dismissed prompt or a refusal: the credential still serves until the
    // application closes.
    vault->memory_.put(glue->profileKey, glue->credential);
    glue->saved(RadarCredentialKeeping::thisRun);
  }

  static void clearAnswered(GObject*, GAsyncResult* result, gpointer data) {
    const std::unique_ptr<Glue> glue(static_cast<Glue*>(data));
    GError* error = nullptr;
    // The result only needs finishing. Erase reports nothing, and it has already cleared memory
    // before asking.
    secret_password_clear_finish(result, &error);
    if (error) g_error_free(error);
  }
};

SecretServiceRadarCredentialVault::SecretServiceRadarCredentialVault() : cancellable_(g_cancellable_new()) {
  // This Glue carries no key or callbacks; serviceAnswered only needs it to reach the vault
  // through alive_.
  secret_service_get(SECRET_SERVICE_OPEN_SESSION, cancellableOf(cancellable_), &Glue::serviceAnswered,
                     new Glue{this, alive_, {}, {}, {}, {}});
}

SecretServiceRadarCredentialVault::~SecretServiceRadarCredentialVault() {
  // Reset before cancelling, so any answer that still arrives finds alive_ expired and leaves the
  // vault alone, while its callback still frees the Glue.
  alive_.reset();
  g_cancellable_cancel(cancellableOf(cancellable_));
  g_object_unref(cancellableOf(cancellable_));
}

void SecretServiceRadarCredentialVault::load(std::string_view profileKey, Loaded answer) {
  // The memory vault answers at once, so in this case the callback runs before load returns.
  if (keyring_ == Keyring::missing) return memory_.load(profileKey, std::move(answer));
  auto* glue = new Glue{this, alive_, std::string(profileKey), {}, std::move(answer), {}};
  // The trailing arguments are attribute name-value pairs ended by nullptr. The value points into
  // the Glue, which lives until lookupAnswered frees it.
  secret_password_lookup(radarSchema(), cancellableOf(cancellable_), &Glue::lookupAnswered, glue, "profile",
                         glue->profileKey.c_str(), nullptr);
}

void SecretServiceRadarCredentialVault::save(std::string_view profileKey, std::string_view credential, Saved answer) {
  if (keyring_ == Keyring::missing) return memory_.save(profileKey, credential, std::move(answer));
  auto* glue = new Glue{this, alive_, std::string(profileKey), std::string(credential), {}, std::move(answer)};
  secret_password_store(radarSchema(), SECRET_COLLECTION_DEFAULT, "JIX radar credential", glue->credential.c_str(),
                        cancellableOf(cancellable_), &Glue::storeAnswered, glue, "profile", glue->profileKey.c_str(),
                        nullptr);
}

void SecretServiceRadarCredentialVault::erase(std::string_view profileKey) {
  memory_.erase(profileKey);
  // Memory is cleared first, so a credential held for this run is gone even while the keyring's
  // clear is still pending.
  if (keyring_ == Keyring::missing) return;
  auto* glue = new Glue{this, alive_, std::string(profileKey), {}, {}, {}};
  secret_password_clear(radarSchema(), cancellableOf(cancellable_), &Glue::clearAnswered, glue, "profile",
                        glue->profileKey.c_str(), nullptr);
}

}  // namespace jix::radar
