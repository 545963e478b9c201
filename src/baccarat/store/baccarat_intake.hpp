#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/intake_result.hpp"
#include "platform/url.hpp"
#include "platform/web/web_types.hpp"

namespace jix::baccarat {

// The frame a reader message came from, as the engine reported it. The session reads it once per
// message, parsing the frame's address once, and hands it to the store.
struct BaccaratMessageFrame {
  std::string origin;                // "https://" + the frame's host; the port is never part of it
  std::optional<platform::Url> url;  // the frame's address; nothing when it has none or it does not parse
  platform::web::FrameRef frame;     // the engine's frame, to which a pinned reader is bound
  bool isMainFrame = true;
};

// Why the table store refused a reader message. Only the name is ever logged, never the message.
enum class BaccaratRefusal : std::uint8_t {
  // The common checks, in their order.
  notReaderPage,     // not a table page (nor, where allowed, the root page) of a known origin
  badExpectedNonce,  // the nonce the session issued is not 48 hexadecimal digits
  notObject,         // the body is no JSON object
  notEncodable,      // the body cannot be re-encoded to measure it
  tooLarge,          // over the cap for any message
  notAnEvent,        // a required key is missing or a key has the wrong type
  wrongChannel,      //
  wrongVersion,      //
  wrongNonce,        // not the nonce of the web view it came from
  wrongProvider,     // not the provider of the page's origin
  wrongGame,         //
  unknownKind,       //
  eventTooLarge,     // over the cap for an event that is not a client report
  badFrameID,        //
  clockSkew,         // `checkedAt` 6 s or more away from the local clock
  badActiveTable,    // `activeTableId` out of range
  wrongClientPage,   // an H5 event from a table page, or a legacy event from the root page
  h5FromSubFrame,    // the H5 client's reader only runs in the main frame
  otherSourceLive,   // another reader delivered within the last 6 s
  // The kinds.
  clientReport,         // checked for form only, never taken
  notPinnedSource,      // only the pinned reader may leave, report a balance, a shoe or a history final
  sourceNotSwitched,    // the previous source's unsaved guide or history could not be saved first
  badHeartbeat,         // fields missing or out of their slack
  olderHeartbeat,       // older than the last heartbeat of the same reader
  badBankroll,          //
  badTableEvent,        // table, round or status missing or not of the platform's form
  badRoad,              //
  hiddenTableResult,    // an H5 result for a table the game does not show
  historyFinalRefused,  // a history-only final from a T9 source
  lateFinalRefused,     // a late final that cannot be placed
  badShoeEvent,         //
  shoeRefused,          // the followed ledger refused the projection
  badPresence,          // a visible-game message without a true or false `present`
  historyLoading,       // too many messages already wait for the history being read
};

// The short English name of a refusal, for a debug log line.
[[nodiscard]] std::string_view name(BaccaratRefusal refusal);

// What the session needs of a message the store took, so that it reads nothing of the body again.
struct BaccaratAcceptedMessage {
  std::string kind;  // the event's kind; "visible-game" for a visible-game message
  std::string frameID;
  std::optional<std::int64_t> activeTableID;
  std::optional<std::int64_t> tableID;
  std::int64_t checkedAt = 0;
};

// The store's answer to one message: what it took, or why not.
using BaccaratIntakeResult = platform::IntakeResult<BaccaratAcceptedMessage, BaccaratRefusal>;

}  // namespace jix::baccarat
