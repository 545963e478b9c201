/*
 * Checks, ages and serialises one table's wallet snapshot; `fresh` requires `valid`, and
 * `fromJson` only reads fields without checking them.
 */
#include "baccarat/model/jix_baccarat_wallet_snapshot.hpp"

namespace jix::baccarat {

namespace json = platform::json;

bool JixBaccaratWalletSnapshot::valid() const {
  // An absent provider passes; a present one must be exactly one of the three codes.
  if (provider && *provider != "T9" && *provider != "DG" && *provider != "MT") {
    return false;
  }
  if (tableID < 1 || tableID > 999'999) {
    return false;
  }
  if (balanceCents < 0 || balanceCents > kMaxCents) {
    return false;
  }
  // Requires 1 ≤ minimum ≤ maximum ≤ kMaxCents.
  if (minimumCents < 1 || maximumCents < minimumCents || maximumCents > kMaxCents) {
    return false;
  }
  // The chip is bounded only by the maximum, not by the minimum or the balance.
  if (chipCents < 1 || chipCents > maximumCents) {
    return false;
  }
  return observedAt >= 1;
}

bool JixBaccaratWalletSnapshot::fresh(std::int64_t now) const {
  // observedAt is at least 1 once valid, so the difference cannot overflow for any now.
  if (!valid() || now < observedAt) {
    // A snapshot dated after `now` is not fresh.
    return false;
  }
  // Example: observedAt 1000 is fresh up to now 6999 and stale at 7000.
  return now - observedAt <= kFreshForMs;
}

std::string_view JixBaccaratWalletSnapshot::providerCode() const {
  return provider ? std::string_view(*provider) : std::string_view("T9");
}

json::Value JixBaccaratWalletSnapshot::toJson() const {
  json::Value object = json::Value::object();
  object["tableID"] = tableID;
  object["balanceCents"] = balanceCents;
  object["minimumCents"] = minimumCents;
  object["maximumCents"] = maximumCents;
  object["chipCents"] = chipCents;
  object["settled"] = settled;
  object["observedAt"] = observedAt;
  // Absent providers are left out, so a decode gives back an absent provider rather than an empty
  // string.
  if (provider) {
    object["provider"] = *provider;
  }
  return object;
}

JixBaccaratWalletSnapshot JixBaccaratWalletSnapshot::fromJson(const json::Value& value) {
  const json::ObjectReader reader(value);
  JixBaccaratWalletSnapshot snapshot;
  snapshot.tableID = reader.requireInt("tableID");
  snapshot.balanceCents = reader.requireInt("balanceCents");
  snapshot.minimumCents = reader.requireInt("minimumCents");
  snapshot.maximumCents = reader.requireInt("maximumCents");
  snapshot.chipCents = reader.requireInt("chipCents");
  snapshot.settled = reader.requireBool("settled");
  snapshot.observedAt = reader.requireInt("observedAt");
  // The result may be invalid; callers must check `valid()` themselves.
  snapshot.provider = reader.optionalString("provider");
  return snapshot;
}

}  // namespace jix::baccarat
