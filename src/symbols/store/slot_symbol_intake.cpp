/*
 * Turns each store refusal into a fixed lowercase, hyphenated name that a log line can carry
 * without any of the refused packet's content. The names follow the enumerators one for one, so a
 * log reader can map a name back to the check that failed in the store's intake order.
 */
#include "symbols/store/slot_symbol_intake.hpp"

namespace jix::symbols {

// The switch names every enumerator and has no default, so a compiler warning about unhandled
// cases (such as GCC's and Clang's -Wswitch) flags a new refusal that was given no name here. Each
// name splits the enumerator at its capitals and joins the parts with hyphens, keeping an acronym
// whole: badFrameID becomes "bad-frame-id", not "bad-frame-i-d".
std::string_view name(SlotSymbolRefusal refusal) {
  switch (refusal) {
    case SlotSymbolRefusal::badExpectedNonce: return "bad-expected-nonce";
    case SlotSymbolRefusal::notObject: return "not-object";
    case SlotSymbolRefusal::tooLarge: return "too-large";
    case SlotSymbolRefusal::notAPacket: return "not-a-packet";
    case SlotSymbolRefusal::wrongChannel: return "wrong-channel";
    case SlotSymbolRefusal::wrongProtocol: return "wrong-protocol";
    case SlotSymbolRefusal::wrongNonce: return "wrong-nonce";
    case SlotSymbolRefusal::badFrameID: return "bad-frame-id";
    case SlotSymbolRefusal::clockSkew: return "clock-skew";
    case SlotSymbolRefusal::unknownGame: return "unknown-game";
    case SlotSymbolRefusal::wrongGameVersion: return "wrong-game-version";
    case SlotSymbolRefusal::notGameFrame: return "not-game-frame";
    case SlotSymbolRefusal::beforeReaderReset: return "before-reader-reset";
    case SlotSymbolRefusal::beforeReplacement: return "before-replacement";
    case SlotSymbolRefusal::notReplacementFrame: return "not-replacement-frame";
    case SlotSymbolRefusal::unknownKind: return "unknown-kind";
    case SlotSymbolRefusal::quoteWithoutProfile: return "quote-without-profile";
    case SlotSymbolRefusal::quoteBeforeAnchor: return "quote-before-anchor";
    case SlotSymbolRefusal::quoteFromFuture: return "quote-from-future";
    case SlotSymbolRefusal::quoteForOtherGame: return "quote-for-other-game";
    case SlotSymbolRefusal::olderQuote: return "older-quote";
    case SlotSymbolRefusal::quoteDuringConflict: return "quote-during-conflict";
    case SlotSymbolRefusal::quoteWithoutState: return "quote-without-state";
    case SlotSymbolRefusal::quoteWhileCutOff: return "quote-while-cut-off";
    case SlotSymbolRefusal::hiddenWithQuote: return "hidden-with-quote";
    case SlotSymbolRefusal::badQuote: return "bad-quote";
    case SlotSymbolRefusal::contradictoryQuote: return "contradictory-quote";
    case SlotSymbolRefusal::unknownSymbol: return "unknown-symbol";
    case SlotSymbolRefusal::unknownVariant: return "unknown-variant";
    case SlotSymbolRefusal::noPicture: return "no-picture";
    case SlotSymbolRefusal::badPicture: return "bad-picture";
    case SlotSymbolRefusal::noFolder: return "no-folder";
    case SlotSymbolRefusal::iconNotWritten: return "icon-not-written";
    case SlotSymbolRefusal::badState: return "bad-state";
    case SlotSymbolRefusal::stateAndBoardDisagree: return "state-and-board-disagree";
    case SlotSymbolRefusal::badBoard: return "bad-board";
    case SlotSymbolRefusal::boardAfterReport: return "board-after-report";
    case SlotSymbolRefusal::olderBoard: return "older-board";
  }
  // Reached only for a value outside the listed enumerators, such as a std::uint8_t of 200 cast to
  // SlotSymbolRefusal, so the function returns a name for every input and never falls off its end.
  return "unknown";
}

}  // namespace jix::symbols
