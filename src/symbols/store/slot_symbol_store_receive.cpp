/*
 * Takes messages from the in-page reader and updates SlotSymbolStore's per-game connection and
 * memory. receive checks a packet in a fixed order and returns the first refusal, cheapest checks
 * first: nonce shape, encoded size, decoding, channel, protocol, nonce, frame id, clock skew, game
 * and version, frame origin, reset and replacement anchors, and expected frame. Only then does it
 * open a change batch and pass the packet by kind to receiveQuote, receiveArt or receiveBoard.
 * Boards replace the snapshot, turn two different boards under one id into a conflict, and append
 * an alert for a matching new board. Quotes keep one visible quote that is taken down when it can
 * no longer be kept. resetConnection and replaceConflictingReader clear connections and raise
 * anchors, so packets checked before them are refused.
 */
#include <cstdlib>
#include <limits>

#include "platform/text.hpp"
#include "platform/web/reader_protocol.hpp"
#include "symbols/store/jix_symbol_art.hpp"
#include "symbols/store/slot_symbol_store.hpp"

namespace jix::symbols {

namespace {

namespace json = platform::json;
namespace reader = platform::web::reader;

// Any other protocolVersion is refused as wrongProtocol.
constexpr std::int64_t kProtocolVersion = 1;

// The only state strings a board packet may carry; receiveBoard refuses any other as badState.
bool isReaderState(std::string_view state) {
  return state == "waiting" || state == "spinning" || state == "ready" || state == "unsupported" || state == "blocked";
}

bool isCutOff(std::string_view state) { return state == "blocked" || state == "unsupported"; }

// The first `count` characters of UTF-8 text, never splitting one.
std::string firstCharacters(const std::string& text, std::size_t count) {
  std::size_t index = 0;
  std::size_t seen = 0;
  while (index < text.size() && seen < count) {
    const auto lead = static_cast<unsigned char>(text[index]);
    // Width comes from the lead byte alone, and min() clamps a sequence cut short at the end. With
    // "ab" followed by a three-byte character, a count of 2 gives "ab" and a count of 3 gives all
    // five bytes.
    const std::size_t width = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    index = std::min(text.size(), index + width);
    ++seen;
  }
  return text.substr(0, index);
}

}  // namespace

bool SlotSymbolStore::isVariantOf(const JixSymbolProfile& profile, std::string_view variant) {
  // A Gods of War profile takes only its two mode variants; every other profile takes only "main".
  if (profile.isGodsOfWar()) return variant == kModeThor || variant == kModeSeth;
  return variant == "main";
}

bool SlotSymbolStore::hasBoardConflict(const std::string& game) const {
  const auto* entry = find(game);
  return entry && entry->connection.conflict;
}

SlotSymbolIntakeResult SlotSymbolStore::receive(const json::Value& body, const std::string& origin,
                                                const std::optional<platform::Url>& frameURL,
                                                const std::string& expectedNonce, std::optional<std::int64_t> now,
                                                const std::optional<std::string>& verifiedRoom) {
  using enum SlotSymbolRefusal;
  const std::int64_t resolved = resolve(now);
  // The expected nonce is checked before the body, so a malformed one refuses every message
  // whatever it contains.
  if (!reader::isNonce(expectedNonce)) return badExpectedNonce;
  // Cheapest first: the size of the whole message on our own canonical encoding, before decoding.
  if (!body.is_object()) return notObject;
  if (json::canonicalSize(body) > kMaxPacketBytes) return tooLarge;
  const auto packet = JixSymbolPacket::decode(body);
  if (!packet) return notAPacket;
  if (packet->channel != reader::channel::kSlotSymbols) return wrongChannel;
  if (packet->protocolVersion != kProtocolVersion) return wrongProtocol;
  if (packet->nonce != expectedNonce) return wrongNonce;
  if (!reader::isAlphanumericFrameID(packet->frameID)) return badFrameID;
  // A checkedAt near the ends of int64 must not overflow the difference into the window.
  std::int64_t skew = 0;
  if (__builtin_sub_overflow(packet->checkedAt, resolved, &skew)) return clockSkew;
  // The window is open at both ends: for a limit of 5000, a skew of 4999 passes and 5000 or -5000
  // is refused.
  if (skew <= -reader::kClockSkewMs || skew >= reader::kClockSkewMs) return clockSkew;
  const auto* gameProfile = profilePointer(packet->game);
  if (!gameProfile) return unknownGame;
  if (packet->version != gameProfile->version) return wrongGameVersion;
  if (!matchesSymbolFrame(frameURL, origin, *gameProfile, hosts_)) return notGameFrame;
  const Game* existing = find(packet->game);
  if (packet->kind == "board" || packet->kind == "quote") {
    // Only boards and quotes are held to the anchors; art passes. A packet checked exactly at an
    // anchor is refused as well.
    if (readerResetAnchor_ && packet->checkedAt <= *readerResetAnchor_) return beforeReaderReset;
    if (existing && existing->connection.replacementAnchor &&
        packet->checkedAt <= *existing->connection.replacementAnchor) {
      return beforeReplacement;
    }
  }
  // After replaceConflictingReader names a frame, boards and art from any other frame are refused;
  // quotes are exempt.
  if (packet->kind != "quote" && existing && existing->connection.expectedFrame &&
      packet->frameID != *existing->connection.expectedFrame) {
    return notReplacementFrame;
  }
  auto batch = changes_.batch();
  // Stays unknownKind when the kind matches none of the three handlers.
  Refused refused = unknownKind;
  if (packet->kind == "quote") {
    refused = receiveQuote(*packet, resolved);
  } else if (packet->kind == "art") {
    refused = receiveArt(*packet, *gameProfile);
  } else if (packet->kind == "board") {
    refused = receiveBoard(*packet, *gameProfile, resolved, verifiedRoom);
  }
  if (refused) return *refused;
  return SlotSymbolAcceptedMessage{packet->game, packet->kind, packet->state};
}

void SlotSymbolStore::clearQuote(Connection& connection, std::int64_t checkedAt, std::int64_t now) {
  // Recording checkedAt means a later quote checked before this one is refused as olderQuote.
  connection.quoteCheckedAt = checkedAt;
  connection.quote.reset();
  clock_ = now;
}

SlotSymbolStore::Refused SlotSymbolStore::receiveQuote(const JixSymbolPacket& packet, std::int64_t now) {
  using enum SlotSymbolRefusal;
  // Without an active profile no quote is taken; a quote older than the last one is stale.
  if (!quoteMemberAnchor_) return quoteWithoutProfile;
  // A quote must be checked strictly after the member anchor, which resetConnection raises.
  if (*quoteMemberAnchor_ >= packet.checkedAt) return quoteBeforeAnchor;
  if (packet.checkedAt > now) return quoteFromFuture;
  if (packet.game != JixSymbolProfile::kGodsOfWar) return quoteForOtherGame;
  const Game* existing = find(packet.game);
  const std::int64_t lastCheckedAt =
      existing && existing->connection.quoteCheckedAt ? *existing->connection.quoteCheckedAt : 0;
  // An equal checkedAt passes here and is checked against the shown quote below.
  if (packet.checkedAt < lastCheckedAt) return olderQuote;

  // Creates the game's entry if there is none yet.
  Connection& connection = games_[packet.game].connection;
  // From here on a refused quote still takes the shown prices down: they can no longer be trusted.
  const auto takeDown = [&](SlotSymbolRefusal refusal) -> Refused {
    clearQuote(connection, packet.checkedAt, now);
    changes_.markChanged();
    return refusal;
  };
  if (connection.conflict) return takeDown(quoteDuringConflict);
  if (!packet.state) return takeDown(quoteWithoutState);
  // A snapshot in a cut-off state takes quotes down as well.
  if (connection.snapshot && isCutOff(connection.snapshot->state)) return takeDown(quoteWhileCutOff);
  if (*packet.state == "hidden") {
    clearQuote(connection, packet.checkedAt, now);
    changes_.markChanged();
    // A hidden state clears the quote and is accepted, but a quote sent along with it is refused,
    // after the clearing.
    if (packet.quote) return hiddenWithQuote;
    return std::nullopt;
  }
  // The payload's valid() checks it against the reported state; a missing or invalid payload takes
  // down whatever was shown.
  if (!packet.quote || !packet.quote->value || !packet.quote->value->valid(*packet.state)) return takeDown(badQuote);
  const JixFeatureQuotePayload& payload = *packet.quote->value;
  const JixVisibleFeatureQuote visible{payload.mode, payload.options, payload.selectedFeature, packet.checkedAt};
  // A second quote with the same time must repeat the one shown; two readings of one moment
  // that disagree mean neither can be trusted.
  if (packet.checkedAt == lastCheckedAt && connection.quote != visible) return takeDown(contradictoryQuote);
  connection.quoteCheckedAt = packet.checkedAt;
  connection.quote = visible;
  clock_ = now;
  changes_.markChanged();
  return std::nullopt;
}

SlotSymbolStore::Refused SlotSymbolStore::receiveArt(const JixSymbolPacket& packet, const JixSymbolProfile& profile) {
  using enum SlotSymbolRefusal;
  if (!packet.symbol || profile.symbol(*packet.symbol) == nullptr) return unknownSymbol;
  if (!packet.variant || !isVariantOf(profile, *packet.variant)) return unknownVariant;
  if (!packet.png) return noPicture;
  const auto art = JixSymbolArt::fromBase64(*packet.png);
  if (!art) return badPicture;
  if (!directory_) return noFolder;
  // One key per game, variant and symbol, matching the icon path writeIcon uses.
  const std::string key = packet.game + "/" + *packet.variant + "/" + *packet.symbol;
  // The same picture again is taken and changes nothing.
  if (const auto it = artHashes_.find(key); it != artHashes_.end() && it->second == *packet.png) return std::nullopt;
  if (!writeIcon(packet.game, *packet.variant, *packet.symbol, art->bytes)) return iconNotWritten;
  // Remembered only after a successful write, so a failed write is attempted again when the same
  // picture comes back; artRevision_ tells readers the icons changed.
  artHashes_[key] = *packet.png;
  ++artRevision_;
  changes_.markChanged();
  return std::nullopt;
}

bool SlotSymbolStore::writeIcon(const std::string& game, const std::string& variant, const std::string& id,
                                const std::string& bytes) {
  // Every component was checked against the catalogue (game, symbol id) or a fixed list
  // (variant), and the folder refuses links and "..", so the file stays under "icons/".
  const auto folder = icons_.open(platform::StoreFolder::Location{*directory_, "icons/" + game + "/" + variant});
  if (!folder.ok()) return false;
  return icons_.replace(folder.directory, id + ".png", bytes).ok();
}

SlotSymbolStore::Refused SlotSymbolStore::receiveBoard(const JixSymbolPacket& packet, const JixSymbolProfile& profile,
                                                       std::int64_t now,
                                                       const std::optional<std::string>& verifiedRoom) {
  using enum SlotSymbolRefusal;
  if (!packet.state || !isReaderState(*packet.state)) return badState;
  const bool ready = *packet.state == "ready";
  // A board comes with "ready" and only with it, so later code may dereference packet.board
  // whenever ready is true.
  if (ready != packet.board.has_value()) return stateAndBoardDisagree;
  if (packet.board && !packet.board->valid(profile)) return badBoard;
  // The board cannot be dated after the report that carries it.
  if (packet.board && packet.board->at > packet.checkedAt) return boardAfterReport;
  const Game* existing = find(packet.game);
  // An equal time is accepted; only a board checked before the current snapshot is refused.
  if (existing && existing->connection.snapshot && packet.checkedAt < existing->connection.snapshot->at) {
    return olderBoard;
  }

  Game& game = games_[packet.game];
  Connection& connection = game.connection;
  // Every board from here on is taken and announced, if only for the clock it moves.
  changes_.markChanged();
  // While in conflict only the clock moves; the blocked snapshot stays until
  // replaceConflictingReader resets the connection.
  if (connection.conflict) {
    clock_ = now;
    return std::nullopt;
  }
  if (packet.board) {
    const auto seenBoard = game.memory.observed.find(packet.board->id);
    // The same id seen again with an equal board is fine and is remembered again below.
    if (seenBoard != game.memory.observed.end() && seenBoard->second != *packet.board) {
      // Two different boards under one id: a second reader, or a reader that misreads. Nothing
      // it reports can be trusted until a fresh reader replaces it.
      connection.conflict = true;
      connection.activeAlertID.reset();
      connection.quote.reset();
      clock_ = now;
      // The snapshot becomes a blocked one with no board and stage "board-mismatch", dated at the
      // packet's check time.
      connection.snapshot =
          JixSymbolSnapshot{packet.game, packet.frameID, "blocked", "board-mismatch", packet.checkedAt, std::nullopt};
      return std::nullopt;
    }
    rememberBoard(*packet.board, game);
  }
  // ready implies a board, so the dereference is guarded; the active alert survives only a ready
  // board with the same id.
  if (!(ready && connection.activeAlertID == packet.board->id)) connection.activeAlertID.reset();
  // A cut-off state suspends quotes, and so does the first board after one ends: both clear the
  // quote and raise quoteCheckedAt, so quotes checked before this board are refused as older.
  if (isCutOff(*packet.state)) {
    connection.quote.reset();
    connection.quoteCheckedAt = std::max(connection.quoteCheckedAt.value_or(0), packet.checkedAt);
    connection.quoteSuspended = true;
  } else if (connection.quoteSuspended) {
    connection.quoteSuspended = false;
    connection.quote.reset();
    connection.quoteCheckedAt = std::max(connection.quoteCheckedAt.value_or(0), packet.checkedAt);
  }
  bool roomEntry = false;
  // Room checks apply only to ATG profiles with a ready board, a board room and a verified room;
  // both must parse to the same integer.
  if (ready && profile.provider == "ATG" && packet.board->room && verifiedRoom) {
    const auto boardRoom = platform::text::parseInt(*packet.board->room);
    const auto companionRoom = platform::text::parseInt(*verifiedRoom);
    if (boardRoom && companionRoom && *boardRoom == *companionRoom) {
      const std::string text = platform::text::formatInt(*boardRoom);
      // Storing the first verified room is not an entry; only a change from an earlier stored room
      // counts.
      roomEntry = game.memory.verifiedRoom && *game.memory.verifiedRoom != text;
      game.memory.verifiedRoom = text;
    }
  }
  clock_ = now;
  connection.snapshot =
      JixSymbolSnapshot{packet.game,      packet.frameID,
                        *packet.state,    packet.stage ? firstCharacters(*packet.stage, kMaxStageCharacters) : "",
                        packet.checkedAt, packet.board};
  // The mode persists from the last board that reported one.
  if (packet.board && packet.board->mode) connection.mode = packet.board->mode;
  if (!ready) return std::nullopt;
  const JixSymbolBoard& board = *packet.board;
  const std::int64_t anchor = game.memory.anchor.value_or(now);
  // A missing anchor defaults to now. board.at <= now keeps the age non-negative; if kFreshMs were
  // 3000, at now 5000 a board at 2500 passes and one at 1500 is too old.
  const bool inWindow = board.at >= anchor && board.at <= now && now - board.at < kFreshMs;
  // An alert needs a new board or a room entry, the window, an enabled rule and an id not seen
  // before.
  if (!(board.isNew || roomEntry) || !inWindow || !configuration(packet.game).enabled ||
      game.memory.seen.contains(board.id)) {
    return std::nullopt;
  }
  // Marked seen before evaluating, so a board that does not match is not evaluated again under the
  // same id.
  rememberSeen(board.id, game);
  const auto result = JixSymbolRules::evaluate(configuration(packet.game), profile, board);
  if (result && result->matched) {
    const std::string detail =
        roomEntry && !board.isNew ? std::string(kRoomEntryPrefix) + result->detail : result->detail;
    connection.activeAlertID = board.id;
    game.memory.alerts.push_back({board.id, packet.game, detail, board.at, board});
    while (game.memory.alerts.size() > kMaxAlertsPerGame) game.memory.alerts.pop_front();
  }
  return std::nullopt;
}

void SlotSymbolStore::resetConnection(std::optional<std::int64_t> now) {
  auto batch = changes_.batch();
  const std::int64_t resolved = resolve(now);
  // The member anchor is only raised, never set here; the reset anchor never moves back.
  if (quoteMemberAnchor_) quoteMemberAnchor_ = std::max(*quoteMemberAnchor_, resolved);
  readerResetAnchor_ = std::max(readerResetAnchor_.value_or(resolved), resolved);
  for (auto& [id, game] : games_) game.connection = Connection{};
  // Connections are replaced but memory is kept; only games with a stored rule get their anchor
  // raised, and their entries are created if missing.
  for (const auto& [id, rule] : settings_) raiseAnchor(games_[id], resolved);
  clock_ = resolved;
  changes_.markChanged();
}

bool SlotSymbolStore::replaceConflictingReader(const std::string& game, const std::string& frameID,
                                               std::optional<std::int64_t> now) {
  // Only a game in conflict, with a known profile, can be handed to a new frame with a valid id.
  if (!hasBoardConflict(game) || !profilePointer(game) || !reader::isAlphanumericFrameID(frameID)) return false;
  auto batch = changes_.batch();
  const std::int64_t resolved = resolve(now);
  Game& entry = games_[game];
  // The replacement anchor never moves back, so packets checked before any earlier replacement
  // stay refused.
  const std::int64_t replacement = std::max(entry.connection.replacementAnchor.value_or(resolved), resolved);
  raiseAnchor(entry, resolved);
  entry.connection = Connection{};
  entry.connection.replacementAnchor = replacement;
  // receive now takes boards and art only from this frame.
  entry.connection.expectedFrame = frameID;
  clock_ = resolved;
  changes_.markChanged();
  return true;
}

}  // namespace jix::symbols
