#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/intake_result.hpp"

namespace jix::symbols {

// Why the symbol store refused a reader packet, one value per check in the order they run. Only
// the name is ever logged, never the packet. The quote refusals marked "takes the prices down"
// are refusals that still change the store: the prices shown can no longer be trusted.
enum class SlotSymbolRefusal : std::uint8_t {
  // The common checks, in their order.
  badExpectedNonce,     // the nonce the session issued is not one the reader protocol allows
  notObject,            // the body is no JSON object
  tooLarge,             // over the cap for any packet, on the canonical encoding
  notAPacket,           // a required key is missing or a key has the wrong type
  wrongChannel,         //
  wrongProtocol,        // a protocol version other than the one this store reads
  wrongNonce,           // not the nonce of the web view it came from
  badFrameID,           // not an alphanumeric frame id
  clockSkew,            // `checkedAt` 6 s or more away from the local clock
  unknownGame,          // no profile in the catalogue
  wrongGameVersion,     // not the game version the profile describes
  notGameFrame,         // the frame is not a game page of the profile's provider showing that game
  beforeReaderReset,    // a board or quote from no later than the last reader reset
  beforeReplacement,    // a board or quote from no later than the replacement of a conflicting reader
  notReplacementFrame,  // after a conflict, only the frame installed to replace the reader reports
  unknownKind,          //
  // Quotes.
  quoteWithoutProfile,  // no profile is signed in
  quoteBeforeAnchor,    // from no later than the sign-in or the last reader reset
  quoteFromFuture,      // checked after the local clock
  quoteForOtherGame,    // only the game with two modes shows prices
  olderQuote,           // older than the last quote
  quoteDuringConflict,  // takes the prices down
  quoteWithoutState,    // takes the prices down
  quoteWhileCutOff,     // the reader is blocked or unsupported; takes the prices down
  hiddenWithQuote,      // a hidden panel cannot carry prices; takes the prices down
  badQuote,             // prices missing or not of the panel's form; takes the prices down
  contradictoryQuote,   // other prices at the time of the shown ones; takes the prices down
  // Symbol icons.
  unknownSymbol,   // no symbol of the game
  unknownVariant,  // no variant of the game
  noPicture,       //
  badPicture,      // not a PNG of the allowed size in strict Base64
  noFolder,        // the store has no symbols folder yet
  iconNotWritten,  // the icon could not be saved
  // Board reports.
  badState,               // missing or not a reader state
  stateAndBoardDisagree,  // a board comes with the state "ready" and only with it
  badBoard,               // not of the profile's grid and symbols
  boardAfterReport,       // settled after the report that carries it
  olderBoard,             // older than the report shown
};

// The short English name of a refusal, for a debug log line.
[[nodiscard]] std::string_view name(SlotSymbolRefusal refusal);

// What the session needs of a packet the store took, so that it reads nothing of the body again.
struct SlotSymbolAcceptedMessage {
  std::string game;
  std::string kind;                  // "board", "quote" or "art"
  std::optional<std::string> state;  // the reader's state, or the price panel's for a quote
};

// The store's answer to one packet: what it took, or why not.
using SlotSymbolIntakeResult = platform::IntakeResult<SlotSymbolAcceptedMessage, SlotSymbolRefusal>;

}  // namespace jix::symbols
