/*
 * Decodes a reader's event message from JSON. Eight fields are required and the rest optional, and
 * nested records go through their own `fromJson`. A failure anywhere throws out of `fromJson`. The
 * `decode` overloads turn that failure, or a failed parse, into an empty result, so a bad message
 * is dropped whole.
 */
#include "baccarat/model/t9_baccarat_event.hpp"

#include "baccarat/model/json_coding.hpp"

namespace jix::baccarat {

using namespace json_coding;

namespace {

// An absent key gives nothing, while a present object that fails to decode throws and fails the
// whole event.
template <typename T>
std::optional<T> optionalRecord(const ObjectReader& reader, std::string_view key) {
  if (const auto* object = reader.optionalObject(key)) {
    return T::fromJson(*object);
  }
  return std::nullopt;
}

}  // namespace

T9BaccaratEvent T9BaccaratEvent::fromJson(const Value& value) {
  const ObjectReader reader(value);
  T9BaccaratEvent event;
  event.channel = reader.requireString("channel");
  event.protocolVersion = reader.requireInt("protocolVersion");
  event.nonce = reader.requireString("nonce");
  event.frameID = reader.requireString("frameID");
  event.provider = reader.requireString("provider");
  event.game = reader.requireString("game");
  event.kind = reader.requireString("kind");
  event.checkedAt = reader.requireInt("checkedAt");

  event.hooked = reader.optionalBool("hooked");
  event.online = reader.optionalBool("online");
  event.lastMessageAt = reader.optionalInt("lastMessageAt");
  event.activeTableId = reader.optionalInt("activeTableId");
  event.tableId = reader.optionalInt("tableId");
  event.roundId = reader.optionalString("roundId");
  event.gameStatus = reader.optionalInt("gameStatus");
  event.result = optionalRecord<T9BaccaratResult>(reader, "result");
  event.resultNeedsReview = reader.optionalBool("resultNeedsReview");
  event.h5 = reader.optionalBool("h5");
  // One non-string element in the road throws, rejecting the whole event rather than just the
  // road.
  if (const auto* road = reader.optionalArray("road")) {
    event.road = strings(*road);
  }
  event.roadStatus = reader.optionalString("roadStatus");
  event.historyOnly = reader.optionalBool("historyOnly");
  event.tableLabel = reader.optionalString("tableLabel");
  event.publicFields = optionalRecord<T9PublicFieldNames>(reader, "publicFields");
  event.client = optionalRecord<BaccaratClientDiagnostics>(reader, "client");
  event.shoe = optionalRecord<T9ShoeProjection>(reader, "shoe");
  event.standardTable = reader.optionalBool("standardTable");
  event.shoeFinal = optionalRecord<T9BaccaratResult>(reader, "shoeFinal");
  event.bankroll = optionalRecord<JixBaccaratWalletSnapshot>(reader, "bankroll");
  return event;
}

// Only decode and library JSON exceptions are caught; any other exception propagates to the
// caller.
std::optional<T9BaccaratEvent> T9BaccaratEvent::decode(const Value& value) {
  try {
    return fromJson(value);
  } catch (const DecodeError&) {
    return std::nullopt;
  } catch (const nlohmann::json::exception&) {
    // The readers should catch every type mismatch first; a message is dropped whatever failed.
    return std::nullopt;
  }
}

// `maxBytes` is handed to the parser; a parse that yields nothing ends decoding with an empty
// result.
std::optional<T9BaccaratEvent> T9BaccaratEvent::decode(std::string_view text, std::size_t maxBytes) {
  const auto value = platform::json::parse(text, maxBytes);
  if (!value) {
    return std::nullopt;
  }
  return decode(*value);
}

}  // namespace jix::baccarat
