#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/json.hpp"
#include "platform/money.hpp"

namespace jix::automation {

// The one automatic action (a baccarat bet, a free-game purchase or a slot spin) that may be in
// flight, as the pending-action journal keeps it. Every field is hexadecimal or from a small
// character set, so the stored document never depends on how a writer escapes text.
struct JixPendingAction {
  std::string id;
  std::string kind;
  std::string accountRef;
  std::string game;
  std::string scope;
  std::int64_t amount = 0;     // cents
  std::int64_t createdAt = 0;  // milliseconds since 1970
  std::optional<std::string> contextHash;
  std::optional<std::int64_t> balanceBefore;  // cents; slot spins only

  static constexpr std::string_view kBaccaratBet = "baccarat-bet";
  static constexpr std::string_view kFeatureBuy = "feature-buy";
  static constexpr std::string_view kSlotSpin = "slot-spin";
  static constexpr std::int64_t kMaxAmount = platform::money::kMaxCents;

  // The field rules in field order; false at the first that fails.
  [[nodiscard]] bool valid() const;

  // The object whose keys are the field names; the two optional fields are left out when absent.
  [[nodiscard]] platform::json::Value toJson() const;
  // Requires the seven mandatory keys with values of exactly the right type and ignores keys it
  // does not know. Validity is the caller's question, not the decoder's.
  [[nodiscard]] static std::optional<JixPendingAction> fromJson(const platform::json::Value& value);

  // SHA-256, in 64 lowercase hexadecimal digits, of the elements framed one after another: an
  // absent element is the single byte 0x00, a present one the byte 0x01, its UTF-8 byte count as an
  // unsigned 64-bit big-endian number and its bytes. The framing keeps ["ab", "c"] and ["a", "bc"]
  // apart, and an absent element apart from an empty one.
  [[nodiscard]] static std::string contextDigest(const std::vector<std::optional<std::string>>& elements);

  friend bool operator==(const JixPendingAction&, const JixPendingAction&) = default;
};

namespace pending_action_text {

// True when `text` has 1 to `maxBytes` bytes, each from [A-Za-z0-9_.:-].
[[nodiscard]] bool isReferenceText(std::string_view text, std::size_t maxBytes);
// The base-10 text of `value`, with a leading "-" only for negatives and no grouping.
[[nodiscard]] std::string decimal(std::int64_t value);

}  // namespace pending_action_text

}  // namespace jix::automation
