#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/json.hpp"
#include "platform/money.hpp"

namespace jix::baccarat {

// The game balance of one table as the reader read it from the page.
struct JixBaccaratWalletSnapshot {
  static constexpr std::int64_t kMaxCents = platform::money::kMaxCents;
  // A balance is usable for six seconds after it was read, never before.
  static constexpr std::int64_t kFreshForMs = 5'999;

  std::int64_t tableID = 0;
  std::int64_t balanceCents = 0;
  std::int64_t minimumCents = 0;
  std::int64_t maximumCents = 0;
  // Every advised stake is a whole multiple of the chip.
  std::int64_t chipCents = 0;
  // No round of the player is still open.
  bool settled = false;
  std::int64_t observedAt = 0;
  // "T9", "DG" or "MT"; absent counts as "T9" where a platform is compared.
  std::optional<std::string> provider;

  [[nodiscard]] bool valid() const;
  [[nodiscard]] bool fresh(std::int64_t now) const;
  // The provider code with the absent case spelled out.
  [[nodiscard]] std::string_view providerCode() const;

  [[nodiscard]] platform::json::Value toJson() const;
  // Throws platform::json::DecodeError on a missing key or a wrong type; validity is not checked.
  [[nodiscard]] static JixBaccaratWalletSnapshot fromJson(const platform::json::Value& value);

  bool operator==(const JixBaccaratWalletSnapshot&) const = default;
};

}  // namespace jix::baccarat
