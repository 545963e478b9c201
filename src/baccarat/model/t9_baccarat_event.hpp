#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "baccarat/model/baccarat_client_diagnostics.hpp"
#include "baccarat/model/jix_baccarat_wallet_snapshot.hpp"
#include "baccarat/model/t9_baccarat_result.hpp"
#include "baccarat/model/t9_public_field_names.hpp"
#include "baccarat/model/t9_shoe_projection.hpp"
#include "platform/json.hpp"

namespace jix::baccarat {

// One message of the live-baccarat table reader ("jix:mobile-baccarat"). Decoding checks types
// only; values, ranges, patterns and which kinds are taken at all are the table store's checks.
struct T9BaccaratEvent {
  std::string channel;
  std::int64_t protocolVersion = 0;
  std::string nonce;
  std::string frameID;
  std::string provider;
  std::string game;
  std::string kind;
  std::int64_t checkedAt = 0;

  std::optional<bool> hooked;
  std::optional<bool> online;
  std::optional<std::int64_t> lastMessageAt;
  std::optional<std::int64_t> activeTableId;
  std::optional<std::int64_t> tableId;
  std::optional<std::string> roundId;
  std::optional<std::int64_t> gameStatus;
  std::optional<T9BaccaratResult> result;
  std::optional<bool> resultNeedsReview;
  std::optional<bool> h5;
  std::optional<std::vector<std::string>> road;
  std::optional<std::string> roadStatus;
  std::optional<bool> historyOnly;
  std::optional<std::string> tableLabel;
  std::optional<T9PublicFieldNames> publicFields;
  std::optional<BaccaratClientDiagnostics> client;
  std::optional<T9ShoeProjection> shoe;
  std::optional<bool> standardTable;
  std::optional<T9BaccaratResult> shoeFinal;
  std::optional<JixBaccaratWalletSnapshot> bankroll;

  // Throws platform::json::DecodeError at the first missing required key or wrongly typed key,
  // nested records included, so there is never a partly decoded event. Unknown keys are ignored.
  [[nodiscard]] static T9BaccaratEvent fromJson(const platform::json::Value& value);
  // The same without throwing: nothing for a message that does not decode.
  [[nodiscard]] static std::optional<T9BaccaratEvent> decode(const platform::json::Value& value);
  // Parses and decodes message text of at most `maxBytes` bytes (checked before parsing).
  [[nodiscard]] static std::optional<T9BaccaratEvent> decode(std::string_view text, std::size_t maxBytes);

  friend bool operator==(const T9BaccaratEvent&, const T9BaccaratEvent&) = default;
};

}  // namespace jix::baccarat
