#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/json.hpp"
#include "platform/web/reader_protocol.hpp"
#include "slots/store/room_figures.hpp"

// The two messages the room scout reads: the room reader's events ("jix:mobile-rooms") and the
// display reader's readings of an RSG game frame ("jix:mobile-thor"). Decoding is strict: a
// required key that is missing, null or of another type fails the whole message with
// platform::json::DecodeError; unknown keys are ignored; a null optional key is absent.
namespace jix::slots {

// Whether `value` is exactly one of the fixed `names` of a reader field (states, stages, kinds).
[[nodiscard]] bool isOneOf(std::string_view value, std::span<const std::string_view> names);

// The room reader's report of how far it got and what it saw of the game's room interface. It
// carries names and types of the game's fields, never their values.
struct RoomReaderDiagnostic {
  // A key list longer than this is a dump of the game's data, not a description of it.
  static constexpr std::size_t kMaxKeys = platform::web::reader::rooms::kMaxDiagnosticKeys;
  static constexpr std::size_t kMaxFieldTypes = platform::web::reader::rooms::kMaxDiagnosticFieldTypes;
  // A key is a letter and then at most kMaxKeyCharacters - 1 letters, digits and underscores.
  static constexpr std::size_t kMaxKeyCharacters = platform::web::reader::rooms::kMaxDiagnosticKeyCharacters;
  // The ranges of the numbers: a status code within ±kMaxStatusCode, the others from 0.
  static constexpr std::int64_t kMaxStatusCode = platform::web::reader::rooms::kMaxDiagnosticStatusCode;
  static constexpr std::int64_t kMaxSenderArity = platform::web::reader::rooms::kMaxDiagnosticSenderArity;
  static constexpr std::int64_t kMaxPages = platform::web::reader::rooms::kMaxListPages;
  static constexpr std::int64_t kMaxListCount = platform::web::reader::rooms::kMaxDiagnosticListCount;

  std::string stage{};
  std::optional<std::string> method{};
  std::optional<std::int64_t> statusCode{};
  std::optional<std::vector<std::string>> responseKeys{};
  std::optional<std::vector<std::string>> dataKeys{};
  std::optional<std::int64_t> senderArity{};
  std::optional<std::int64_t> total{};
  std::optional<std::int64_t> pages{};
  std::optional<std::int64_t> listCount{};
  std::optional<std::vector<std::string>> rowKeys{};
  std::optional<std::vector<std::string>> detailKeys{};
  std::optional<std::map<std::string, std::string>> fieldTypes{};
  std::optional<std::string> error{};

  // Every value within its set or range, and no key list that names or could name credentials,
  // balances or personal data.
  [[nodiscard]] bool valid() const;

  [[nodiscard]] static RoomReaderDiagnostic fromJson(const platform::json::Value& value);
  [[nodiscard]] platform::json::Value toJson() const;

  friend bool operator==(const RoomReaderDiagnostic&, const RoomReaderDiagnostic&) = default;
};

// One message on "jix:mobile-rooms". Which optional keys a kind needs is the store's rule.
struct RoomEvent {
  struct ListRow {
    std::string number;
    RoomTotals today;

    // A room number with valid today figures.
    [[nodiscard]] bool valid() const;
  };

  std::string channel;
  std::string nonce;
  std::string frameID;
  std::string game;
  std::string version;
  std::string kind;
  std::int64_t checkedAt = 0;
  std::optional<std::string> id;
  std::optional<std::string> state;
  std::optional<std::string> reason;
  std::optional<std::int64_t> total;
  std::optional<std::int64_t> read;
  std::optional<std::int64_t> failed;
  std::optional<std::int64_t> catalogued;
  std::optional<bool> catalogueComplete;
  std::optional<std::int64_t> offset;
  std::optional<std::vector<std::string>> numbers;
  std::optional<bool> done;
  std::optional<std::vector<ListRow>> rows;
  std::optional<std::string> number;
  std::optional<RoomTotals> today;
  std::optional<RoomTotals> month;
  std::optional<RoomPeriod> monthPeriod;
  std::optional<std::int64_t> freeGap;
  std::optional<std::string> scanId;  // lower-case d: the reader's spelling
  std::optional<std::string> source;
  std::optional<RoomReaderDiagnostic> diagnostic;

  // A page of the room list is acceptable only when every row is valid.
  [[nodiscard]] static bool rowsAreValid(const std::vector<ListRow>& rows);
  // A page of the catalogue is acceptable only when every entry is a room number.
  [[nodiscard]] static bool numbersAreValid(const std::vector<std::string>& numbers);

  [[nodiscard]] static RoomEvent fromJson(const platform::json::Value& value);
};

// One display reading from an RSG game frame on "jix:mobile-thor".
struct ThorHUDEvent {
  std::string channel;
  std::int64_t adapterVersion = 0;
  std::string nonce;
  std::string frameID;
  std::string game;
  std::optional<std::string> gameVersion;
  std::string state;
  std::optional<ThorVisibleHUD> current;
  std::optional<std::string> diagnosticStage;
  bool readerReady = false;
  bool settlementVerified = false;
  bool roomHistoryAvailable = false;
  std::int64_t checkedAt = 0;

  [[nodiscard]] static ThorHUDEvent fromJson(const platform::json::Value& value);
};

}  // namespace jix::slots
