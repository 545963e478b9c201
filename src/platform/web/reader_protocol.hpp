#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/web/bridge_protocol.hpp"

// The protocol between the reader scripts in the pages and the system: the handler they post to,
// the channel that names each message's receiver, the cap on a message, and the forms of the
// identifiers every reader carries. The session routes by these names and the stores check by
// them, so each is written once, here.
namespace jix::platform::web::reader {

// window.webkit.messageHandlers.<kHandlerName>.postMessage(body): the only road from a page.
inline constexpr std::string_view kHandlerName = bridge::kReaderHandlerName;

// A message body, as JSON text, above this is refused by the bridge in both processes and by the
// session before it is parsed: no channel takes a larger one.
inline constexpr std::size_t kMaxMessageBytes = bridge::kMaxMessageBodyBytes;

// The channels, one per receiving store; a message names its own in its "channel" member.
namespace channel {
inline constexpr std::string_view kLiveBaccarat = "jix:mobile-baccarat";
inline constexpr std::string_view kVisibleGame = "jix:t9-visible-game";
inline constexpr std::string_view kSlotCompanion = "jix:mobile-readonly";
inline constexpr std::string_view kSlotSymbols = "jix:slot-symbols";
inline constexpr std::string_view kRsgRounds = "jix:rsg-rounds";
inline constexpr std::string_view kPublicAssets = "jix:public-assets";
inline constexpr std::string_view kRooms = "jix:mobile-rooms";
inline constexpr std::string_view kThor = "jix:mobile-thor";
inline constexpr std::string_view kRoomSwitch = "jix:confirmed-room-switch";
// The other way: the command the session posts into the room scanner's frame.
inline constexpr std::string_view kRoomScanCommand = "jix:room-scan-command";
}  // namespace channel

// How far the time a reader puts on a message (its `checkedAt`, read from the page's clock) may
// lie from the local clock, either way: a difference of this much or more refuses the message.
// It bounds both a replayed message and a page clock that drifted from ours.
inline constexpr std::int64_t kClockSkewMs = 6'000;

// Whether a reader's time stamp lies less than kClockSkewMs from `now`, either way. Compared in
// double precision, as the page's clock is: a forged time near the int64 limits cannot overflow
// the difference, and a NaN or an infinity is refused.
[[nodiscard]] bool isWithinClockSkew(double readerTime, std::int64_t now);

// The table events of the live-baccarat readers, as the table store takes them. The readers get
// these numbers as constants the wrapper of their script declares, never as copies of their own.
namespace liveBaccarat {
// The store refuses a table event whose re-encoded body is larger.
inline constexpr std::size_t kMaxEventBytes = 4'096;
// What a reader cuts each table event to. It measures the text of JSON.stringify, which can differ
// from the store's re-encoding (number forms, escapes), so it stays this far below the cap.
inline constexpr std::size_t kEventBudgetBytes = 4'000;
static_assert(kEventBudgetBytes < kMaxEventBytes);
// The longest road the store keeps for a table (the newest entries), and the most tables it keeps.
inline constexpr std::size_t kMaxRoadTokens = 128;
inline constexpr std::size_t kMaxTables = 64;
// The longest road text, in UTF-16 units, a reader takes from a page before it keeps the newest
// kMaxRoadTokens entries; a longer one is no road. The store never sees the text, only its tokens.
inline constexpr std::size_t kMaxRoadTextCharacters = 4'096;
}  // namespace liveBaccarat

// The machine (room) number that the slot readers and their stores carry as text: one to
// kMaxDigits ASCII digits. Where its value counts, as in a room switch, it lies from 1 to kMaxValue,
// the largest number of that many digits.
namespace roomNumber {
inline constexpr std::size_t kMaxDigits = 6;
inline constexpr std::int64_t kMaxValue = [] {
  std::int64_t value = 1;
  for (std::size_t digit = 0; digit < kMaxDigits; ++digit) value *= 10;
  return value - 1;
}();
}  // namespace roomNumber

// The limits of the other readers, each group as its receiving store checks it. As with the
// live-baccarat ones, a reader gets these numbers as constants its wrapper declares. A budget is
// what a reader cuts its message to: it measures the text of JSON.stringify, which can differ from
// the store's re-encoding, so it stays below the store's cap.
namespace publicAssets {
// The public-assets inventory refuses a report whose re-encoded body is larger: a report of the
// most assets with long paths fits well below it.
inline constexpr std::size_t kMaxMessageBytes = 64'000;
inline constexpr std::size_t kBodyBudgetBytes = 60'000;
static_assert(kBodyBudgetBytes < kMaxMessageBytes);
inline constexpr std::size_t kMaxAssets = 96;
// The longest origin of one asset, in characters.
inline constexpr std::size_t kMaxOriginCharacters = 260;
// An asset's path is "/" and then 1 to this many of [A-Za-z0-9_./-].
inline constexpr std::size_t kMaxPathCharacters = 300;
// The game label (the frame's "dir" query item) is a letter and then at most this many characters
// in all of [A-Za-z0-9_].
inline constexpr std::size_t kMaxGameLabelCharacters = 60;
}  // namespace publicAssets

namespace rooms {
// The room scout refuses a room message whose re-encoded body is larger: a page of the most rows
// is far below it.
inline constexpr std::size_t kMaxMessageBytes = 100'000;
inline constexpr std::size_t kBodyBudgetBytes = 90'000;
static_assert(kBodyBudgetBytes < kMaxMessageBytes);
// The most room numbers or rows in one message, and the most rooms in one scan.
inline constexpr std::size_t kMaxPageEntries = 50;
inline constexpr std::int64_t kMaxRooms = 10'000;
// The largest free-game gap and today or month amount a room detail may carry.
inline constexpr std::int64_t kMaxFreeGap = 1'000'000'000;
inline constexpr double kMaxAmount = 1e12;
// The longest month-period label, in characters.
inline constexpr std::size_t kMaxPeriodLabelCharacters = 40;
// A diagnostic's key list longer than this is a dump of the game's data, not a description of it;
// it names the types of at most this many fields.
inline constexpr std::size_t kMaxDiagnosticKeys = 20;
inline constexpr std::size_t kMaxDiagnosticFieldTypes = 16;
// A key a diagnostic names is a letter and then at most this many characters in all of
// [A-Za-z0-9_]: a longer one is data, not a field name.
inline constexpr std::size_t kMaxDiagnosticKeyCharacters = 50;
// The most pages of the room list a scan reads; a diagnostic's page count is held to it too.
inline constexpr std::int64_t kMaxListPages = 100;
// The numbers a diagnostic may report about the game's answers: the magnitude of a status code,
// the arity of the game's request function, and the length of a list page it received.
inline constexpr std::int64_t kMaxDiagnosticStatusCode = 1'000'000;
inline constexpr std::int64_t kMaxDiagnosticSenderArity = 12;
inline constexpr std::int64_t kMaxDiagnosticListCount = 10'000;
}  // namespace rooms

namespace rsgDisplay {
// The room scout refuses a display reading whose re-encoded body is larger: a reading is a
// handful of numbers and names.
inline constexpr std::size_t kMaxMessageBytes = 4'096;
inline constexpr std::size_t kBodyBudgetBytes = 4'000;
static_assert(kBodyBudgetBytes < kMaxMessageBytes);
}  // namespace rsgDisplay

namespace slotLedger {
// The slot ledger refuses a reader packet whose re-encoded body is larger, or that carries more
// records: a packet of the most records is a few kilobytes.
inline constexpr std::size_t kMaxMessageBytes = 32'768;
inline constexpr std::size_t kPacketBudgetBytes = 30'000;
static_assert(kPacketBudgetBytes < kMaxMessageBytes);
inline constexpr std::size_t kMaxRecordsPerPacket = 20;
// The spin id of the game whose ids are decimal digits has 1 to this many of them.
inline constexpr std::size_t kMaxDigitSpinIdCharacters = 80;
}  // namespace slotLedger

namespace rsgRounds {
// The RSG round ledger refuses a report whose re-encoded body is larger, or that carries more
// records.
inline constexpr std::size_t kMaxMessageBytes = 32'768;
inline constexpr std::size_t kPacketBudgetBytes = 30'000;
static_assert(kPacketBudgetBytes < kMaxMessageBytes);
inline constexpr std::size_t kMaxPacketRecords = 20;
// A serial (and a final serial) is 1 to this many of [A-Za-z0-9_-].
inline constexpr std::size_t kMaxSerialCharacters = 80;
}  // namespace rsgRounds

namespace slotSymbols {
// The symbol watcher refuses a packet whose re-encoded body is larger; a picture packet is the
// largest a reader sends.
inline constexpr std::size_t kMaxPacketBytes = 160'000;
inline constexpr std::size_t kBodyBudgetBytes = 150'000;
static_assert(kBodyBudgetBytes < kMaxPacketBytes);
static_assert(kMaxPacketBytes <= bridge::kMaxChannelBodyBytes);
// A symbol picture: Base64 text of at most kMaxArtTextBytes, decoding to at most kMaxArtBytes of a
// PNG file of kMinArtSide to kMaxArtSide pixels a side. Icons are small; a larger picture is not a
// symbol icon.
inline constexpr std::size_t kMaxArtTextBytes = 120'000;
inline constexpr std::size_t kMaxArtBytes = 90'000;
inline constexpr std::uint32_t kMinArtSide = 8;
inline constexpr std::uint32_t kMaxArtSide = 160;
// A board id is 1 to this many of [a-z0-9-].
inline constexpr std::size_t kMaxBoardIdCharacters = 100;
}  // namespace slotSymbols

namespace featureQuote {
// The feature-price reader posts on the symbol channel, whose cap is the symbol watcher's; a
// quote is a few hundred bytes, so the reader holds it to a far smaller budget of its own.
inline constexpr std::size_t kBodyBudgetBytes = 4'000;
static_assert(kBodyBudgetBytes < slotSymbols::kMaxPacketBytes);
}  // namespace featureQuote

// The reader nonce of a web view: 48 lowercase hexadecimal digits (^[a-f0-9]{48}$).
[[nodiscard]] bool isNonce(std::string_view text);

// The two forms of the frame id a reader chooses for itself. The slot readers (companion, symbol
// board, rooms, assets) and the scripts sent to them use 1 to 80 lowercase letters and digits
// (^[a-z0-9]{1,80}$); the live-baccarat reader also uses hyphens (^[a-z0-9-]{1,80}$). Each
// check names the form it accepts, so a call site shows which reader it trusts.
[[nodiscard]] bool isAlphanumericFrameID(std::string_view text);
[[nodiscard]] bool isHyphenatedFrameID(std::string_view text);

}  // namespace jix::platform::web::reader
