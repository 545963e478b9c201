/*
 * Maps each refusal to a fixed kebab-case name for debug logs. Every name is a string literal, so
 * the returned view stays valid for the whole program. A caller needs nothing of the refusal's
 * message to log it, only the enumerator.
 */
#include "baccarat/store/baccarat_intake.hpp"

namespace jix::baccarat {

std::string_view name(BaccaratRefusal refusal) {
  // Each enumerator has its own case returning directly, so control reaches past the switch only
  // for a value no case names.
  switch (refusal) {
    case BaccaratRefusal::notReaderPage: return "not-reader-page";
    case BaccaratRefusal::badExpectedNonce: return "bad-expected-nonce";
    case BaccaratRefusal::notObject: return "not-object";
    case BaccaratRefusal::notEncodable: return "not-encodable";
    case BaccaratRefusal::tooLarge: return "too-large";
    case BaccaratRefusal::notAnEvent: return "not-an-event";
    case BaccaratRefusal::wrongChannel: return "wrong-channel";
    case BaccaratRefusal::wrongVersion: return "wrong-version";
    case BaccaratRefusal::wrongNonce: return "wrong-nonce";
    case BaccaratRefusal::wrongProvider: return "wrong-provider";
    case BaccaratRefusal::wrongGame: return "wrong-game";
    case BaccaratRefusal::unknownKind: return "unknown-kind";
    case BaccaratRefusal::eventTooLarge: return "event-too-large";
    case BaccaratRefusal::badFrameID: return "bad-frame-id";
    case BaccaratRefusal::clockSkew: return "clock-skew";
    case BaccaratRefusal::badActiveTable: return "bad-active-table";
    case BaccaratRefusal::wrongClientPage: return "wrong-client-page";
    case BaccaratRefusal::h5FromSubFrame: return "h5-from-sub-frame";
    case BaccaratRefusal::otherSourceLive: return "other-source-live";
    case BaccaratRefusal::clientReport: return "client-report";
    case BaccaratRefusal::notPinnedSource: return "not-pinned-source";
    case BaccaratRefusal::sourceNotSwitched: return "source-not-switched";
    case BaccaratRefusal::badHeartbeat: return "bad-heartbeat";
    case BaccaratRefusal::olderHeartbeat: return "older-heartbeat";
    case BaccaratRefusal::badBankroll: return "bad-bankroll";
    case BaccaratRefusal::badTableEvent: return "bad-table-event";
    case BaccaratRefusal::badRoad: return "bad-road";
    case BaccaratRefusal::hiddenTableResult: return "hidden-table-result";
    case BaccaratRefusal::historyFinalRefused: return "history-final-refused";
    case BaccaratRefusal::lateFinalRefused: return "late-final-refused";
    case BaccaratRefusal::badShoeEvent: return "bad-shoe-event";
    case BaccaratRefusal::shoeRefused: return "shoe-refused";
    case BaccaratRefusal::badPresence: return "bad-presence";
    case BaccaratRefusal::historyLoading: return "history-loading";
  }
  // Reached only for a value outside the listed enumerators, such as one cast from an arbitrary
  // byte.
  return "unknown";
}

}  // namespace jix::baccarat
