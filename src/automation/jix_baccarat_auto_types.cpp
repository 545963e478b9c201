/*
 * Checks the armed settings against their ranges, converts a bet intent to and from a JSON object
 * with the same nine keys, and decides whether a game receipt belongs to a given intent.
 */
#include "automation/jix_baccarat_auto_types.hpp"

#include "automation/automation_text.hpp"

namespace jix::automation {

namespace {

using automation_text::within;

}  // namespace

// Optional limits are checked only when set. maxSpend must allow at least one stake, so stake 500
// with maxSpend 400 is invalid, while stake 500 with maxSpend 500 allows exactly one bet.
bool JixBaccaratAutoConfig::valid() const {
  if (!within(account, kMaxTextBytes) || !within(connection, kMaxTextBytes) || !within(version, kMaxTextBytes)) {
    return false;
  }
  if (table < 1 || table > kMaxTable) return false;
  if (stake < 1 || stake > kMaxStake) return false;
  if (maxRounds && *maxRounds < 1) return false;
  if (maxSpend && *maxSpend < stake) return false;
  if (stopLoss && *stopLoss < 1) return false;
  return true;
}

// Writes exactly the nine keys that fromJson reads, with money and times as integers.
platform::json::Value JixBaccaratBetIntent::toJson() const {
  platform::json::Value value = platform::json::Value::object();
  value["id"] = id;
  value["account"] = account;
  value["connection"] = connection;
  value["version"] = version;
  value["table"] = table;
  value["round"] = round;
  value["side"] = side;
  value["stake"] = stake;
  value["createdAt"] = createdAt;
  return value;
}

// A DecodeError from any key becomes an absent result, so a partly filled intent is never
// returned.
std::optional<JixBaccaratBetIntent> JixBaccaratBetIntent::fromJson(const platform::json::Value& value) {
  try {
    const platform::json::ObjectReader reader(value);
    JixBaccaratBetIntent intent;
    intent.id = reader.requireString("id");
    intent.account = reader.requireString("account");
    intent.connection = reader.requireString("connection");
    intent.version = reader.requireString("version");
    intent.table = reader.requireInt("table");
    intent.round = reader.requireString("round");
    intent.side = reader.requireString("side");
    intent.stake = reader.requireInt("stake");
    intent.createdAt = reader.requireInt("createdAt");
    return intent;
  } catch (const platform::json::DecodeError&) {
    return std::nullopt;
  }
}

// A receipt that is not authoritative never matches. The version and createdAt are not compared,
// and the ticket id must also pass within against kMaxTicketBytes, so an otherwise exact match
// with an oversized ticket id is still rejected.
bool JixBaccaratBetReceipt::matches(const JixBaccaratBetIntent& intent) const {
  if (!authoritative || intentID != intent.id) return false;
  if (account != intent.account || connection != intent.connection || table != intent.table || round != intent.round ||
      side != intent.side || stake != intent.stake) {
    return false;
  }
  return within(ticketID, kMaxTicketBytes);
}

}  // namespace jix::automation
