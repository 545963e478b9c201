/*
 * Keeps each profile's radar credential in the Secret Service using libsecret's synchronous calls,
 * with one entry per profile found by its "profile" attribute. When no service answers at
 * construction, every call goes to an in-memory vault instead. Errors are freed and treated as a
 * missing entry or a failed save.
 */
#include <libsecret/secret.h>

#include "radar/client/jix_profile_session.hpp"

namespace jix::radar {

namespace {

// One entry per profile, found by the profile key; the schema name keeps the entries apart from
// every other program's.
const SecretSchema* radarSchema() {
  // libsecret reads the attribute list up to the entry whose name is null, so that entry must stay
  // last.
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

}  // namespace

SecretServiceRadarCredentialVault::SecretServiceRadarCredentialVault() {
  GError* error = nullptr;
  // The Secret Service is probed once here; the result decides for the vault's whole life whether
  // the keyring or memory is used.
  SecretService* service = secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, &error);
  keyring_ = service != nullptr;
  if (service) g_object_unref(service);
  if (error) g_error_free(error);
}

std::optional<std::string> SecretServiceRadarCredentialVault::load(std::string_view profileKey) {
  if (!keyring_) return memory_.load(profileKey);
  const std::string key(profileKey);
  GError* error = nullptr;
  // The lookup returns null both when there is no entry and on error, so the two cases both yield
  // no credential.
  gchar* found = secret_password_lookup_sync(radarSchema(), nullptr, &error, "profile", key.c_str(), nullptr);
  if (error) g_error_free(error);
  if (!found) return std::nullopt;
  std::string value(found);
  // The secret is released through libsecret's own free function rather than `g_free`.
  secret_password_free(found);
  return value;
}

bool SecretServiceRadarCredentialVault::save(std::string_view profileKey, std::string_view credential) {
  if (!keyring_) return memory_.save(profileKey, credential);
  const std::string key(profileKey);
  const std::string value(credential);
  GError* error = nullptr;
  // The entry goes into the default collection under a fixed label. A failed store returns false
  // without falling back to memory.
  const gboolean stored = secret_password_store_sync(radarSchema(), SECRET_COLLECTION_DEFAULT, "JIX radar credential",
                                                     value.c_str(), nullptr, &error, "profile", key.c_str(), nullptr);
  if (error) g_error_free(error);
  return stored != FALSE;
}

void SecretServiceRadarCredentialVault::erase(std::string_view profileKey) {
  // The memory copy is cleared whether or not a keyring is in use.
  memory_.erase(profileKey);
  if (!keyring_) return;
  const std::string key(profileKey);
  GError* error = nullptr;
  secret_password_clear_sync(radarSchema(), nullptr, &error, "profile", key.c_str(), nullptr);
  if (error) g_error_free(error);
}

}  // namespace jix::radar
