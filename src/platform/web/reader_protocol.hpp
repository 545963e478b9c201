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
}  // namespace liveBaccarat

// The reader nonce of a web view: 48 lowercase hexadecimal digits (^[a-f0-9]{48}$).
[[nodiscard]] bool isNonce(std::string_view text);

// The two forms of the frame id a reader chooses for itself. The slot readers (companion, symbol
// board, rooms, assets) and the scripts sent to them use 1 to 80 lowercase letters and digits
// (^[a-z0-9]{1,80}$); the live-baccarat reader also uses hyphens (^[a-z0-9-]{1,80}$). Each
// check names the form it accepts, so a call site shows which reader it trusts.
[[nodiscard]] bool isAlphanumericFrameID(std::string_view text);
[[nodiscard]] bool isHyphenatedFrameID(std::string_view text);

}  // namespace jix::platform::web::reader
