/*
 * Validates the user's automatic free-game purchase settings, converts a purchase intent to and
 * from JSON, and checks an adapter's purchase receipt against the intent it answers. An intent
 * round-trips through toJson and fromJson, with room and mode written only when set. matches
 * accepts a receipt only when it is authoritative, names the intent's id, and repeats the intent's
 * account, connection, game, room, mode, board, quote, feature and price.
 */
#include "automation/jix_feature_auto_types.hpp"

#include "automation/automation_text.hpp"
#include "automation/jix_slot_action_scope.hpp"

namespace jix::automation {

using automation_text::isIdentifier;
using automation_text::within;

bool JixFeatureAutoConfig::valid() const {
  if (!within(account, kMaxTextBytes) || !within(connection, kMaxTextBytes) || !within(game, kMaxTextBytes) ||
      !within(version, kMaxTextBytes)) {
    return false;
  }
  // The game, room and mode must together form a scope that JixSlotActionScope accepts; room and
  // mode are not checked on their own.
  if (!JixSlotActionScope::valid(game, room, mode)) return false;
  if (!isIdentifier(feature, kMaxFeatureBytes)) return false;
  // The default price of 0 fails, so a config whose price was never set is never valid.
  if (maximumPrice < 1 || maximumPrice > kMaxAmount) return false;
  // An absent purchase limit passes; a set limit must be at least 1, so 0 fails.
  return !maximumPurchases || *maximumPurchases >= 1;
}

platform::json::Value JixFeaturePurchaseIntent::toJson() const {
  platform::json::Value value = platform::json::Value::object();
  value["id"] = id;
  value["account"] = account;
  value["connection"] = connection;
  value["game"] = game;
  value["version"] = version;
  if (room) value["room"] = *room;
  if (mode) value["mode"] = *mode;
  value["boardID"] = boardID;
  value["quoteID"] = quoteID;
  value["feature"] = feature;
  value["price"] = price;
  value["createdAt"] = createdAt;
  return value;
}

std::optional<JixFeaturePurchaseIntent> JixFeaturePurchaseIntent::fromJson(const platform::json::Value& value) {
  // A DecodeError from the reader, for a missing key or a wrong type, ends in nullopt; no field
  // value is range-checked here.
  try {
    const platform::json::ObjectReader reader(value);
    JixFeaturePurchaseIntent intent;
    intent.id = reader.requireString("id");
    intent.account = reader.requireString("account");
    intent.connection = reader.requireString("connection");
    intent.game = reader.requireString("game");
    intent.version = reader.requireString("version");
    intent.room = reader.optionalString("room");
    intent.mode = reader.optionalString("mode");
    intent.boardID = reader.requireString("boardID");
    intent.quoteID = reader.requireString("quoteID");
    intent.feature = reader.requireString("feature");
    intent.price = reader.requireInt("price");
    intent.createdAt = reader.requireInt("createdAt");
    return intent;
  } catch (const platform::json::DecodeError&) {
    return std::nullopt;
  }
}

bool JixFeaturePurchaseReceipt::matches(const JixFeaturePurchaseIntent& intent) const {
  if (!authoritative || intentID != intent.id) return false;
  if (account != intent.account || connection != intent.connection || game != intent.game) return false;
  // An absent room or mode equals only an absent one, and a present one only the same text.
  if (room != intent.room || mode != intent.mode) return false;
  if (boardID != intent.boardID || quoteID != intent.quoteID || feature != intent.feature) return false;
  if (price != intent.price) return false;
  // Even a receipt that matches in every field fails when its transactionID is outside the
  // kMaxTransactionBytes limit.
  return within(transactionID, kMaxTransactionBytes);
}

}  // namespace jix::automation
