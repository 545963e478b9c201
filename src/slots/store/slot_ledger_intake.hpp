#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "platform/json.hpp"
#include "platform/web/reader_protocol.hpp"
#include "slots/store/slot_ledger_packet.hpp"

namespace jix::slots {

// Why a reader message was not taken into the ledger, one reason per check in the order they run
// (a body that is no object counts as undecodable before its size is measured); logged, never shown.
enum class SlotLedgerRefusal : std::uint8_t {
  tooLarge,
  undecodable,
  channel,
  nonce,
  game,
  origin,
  version,
  state,
  frameID,
  tooManyRecords,
  clockSkew,
  totals,
  otherFrame,
  outOfOrder,
  current,
  pending,
};

// The short English name of a refusal, for a debug log line.
[[nodiscard]] std::string_view name(SlotLedgerRefusal refusal);

// What the ledger already knows when a message arrives.
struct SlotLedgerIntakeContext {
  std::int64_t now = 0;  // ms since 1970, read once for the whole check
  std::optional<std::string> sourceFrame;
  std::int64_t lastReceivedMs = 0;  // local time of the last accepted packet; 0 when none
  std::int64_t lastCheckedAt = 0;
};

using SlotLedgerIntakeResult = std::variant<ReaderPacket, SlotLedgerRefusal>;

// The acceptance of one reader message, cheapest checks first. Pure.
struct SlotLedgerIntake {
  static constexpr std::string_view kChannel = platform::web::reader::channel::kSlotCompanion;
  // The compact re-encoding of a message may not exceed this: a reader packet of 20 records is
  // a few kilobytes, and the check runs before any decoding.
  static constexpr std::size_t kMaxMessageBytes = platform::web::reader::slotLedger::kMaxMessageBytes;
  static constexpr std::size_t kMaxRecordsPerPacket = platform::web::reader::slotLedger::kMaxRecordsPerPacket;
  // Another frame may take over once the followed one has been silent this long.
  static constexpr std::int64_t kFrameTakeoverMs = 4'000;

  // `origins` maps each supported game to its configured https origin.
  [[nodiscard]] static SlotLedgerIntakeResult check(const platform::json::Value& body, std::string_view origin,
                                                    std::string_view expectedNonce,
                                                    const std::map<std::string, std::string>& origins,
                                                    const SlotLedgerIntakeContext& context);

  [[nodiscard]] static bool isReaderState(std::string_view state);
  // The states in which the reader is not following a running machine.
  [[nodiscard]] static bool isInactiveState(std::string_view state);
};

}  // namespace jix::slots
