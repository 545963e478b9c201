/*
 * Defines the record that the pending-action journal stores, and the helpers used to build and
 * check it. valid checks each field against its character set and range; toJson and fromJson map
 * the record to a JSON object and back. fromJson checks only key presence and types, so a decoded
 * action must still pass valid before it is trusted. contextDigest hashes a list of optional
 * strings with length framing, and decimal gives the integer text that callers feed into it.
 */
#include "automation/jix_pending_action.hpp"

#include <array>
#include <charconv>

#include "platform/sha256.hpp"
#include "platform/text.hpp"

namespace jix::automation {

namespace pending_action_text {

// Empty text fails even when maxBytes is 0; the check is byte by byte, so any byte outside ASCII
// fails.
bool isReferenceText(std::string_view text, std::size_t maxBytes) {
  if (text.empty() || text.size() > maxBytes) {
    return false;
  }
  for (const char c : text) {
    const bool allowed = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
                         c == '.' || c == ':' || c == '-';
    if (!allowed) {
      return false;
    }
  }
  return true;
}

std::string decimal(std::int64_t value) {
  std::array<char, 24> buffer{};
  // to_chars writes no terminator and returns the end pointer, which bounds the copy; for example,
  // -42 gives the three bytes "-42".
  const auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
  (void)error;  // 24 characters hold every int64
  return std::string(buffer.data(), end);
}

}  // namespace pending_action_text

namespace {

using pending_action_text::isReferenceText;
using platform::text::isLowerHex;

// Ids are checked as 32 lowercase hex digits, and context hashes as 64, the length of a SHA-256
// hex digest.
constexpr std::size_t kIdDigits = 32;
constexpr std::size_t kHashDigits = 64;
constexpr std::size_t kMaxAccountRefBytes = 128;
constexpr std::size_t kMaxGameBytes = 80;
constexpr std::size_t kMaxScopeBytes = 160;

}  // namespace

bool JixPendingAction::valid() const {
  if (!isLowerHex(id, kIdDigits)) {
    return false;
  }
  // kind must equal one of the three constants exactly; other text, including a different letter
  // case, fails.
  if (kind != kBaccaratBet && kind != kFeatureBuy && kind != kSlotSpin) {
    return false;
  }
  if (!isReferenceText(accountRef, kMaxAccountRefBytes) || !isReferenceText(game, kMaxGameBytes) ||
      !isReferenceText(scope, kMaxScopeBytes)) {
    return false;
  }
  // A default-constructed action, with amount and createdAt both 0, fails here.
  if (amount < 1 || amount > kMaxAmount || createdAt < 1) {
    return false;
  }
  if (contextHash && !isLowerHex(*contextHash, kHashDigits)) {
    return false;
  }
  // Only a slot spin may carry balanceBefore, and it must cover the stake: with an amount of 500,
  // a balanceBefore of 499 fails, 500 passes, and anything above kMaxAmount fails.
  if (balanceBefore && (kind != kSlotSpin || *balanceBefore < amount || *balanceBefore > kMaxAmount)) {
    return false;
  }
  return true;
}

platform::json::Value JixPendingAction::toJson() const {
  platform::json::Value value = platform::json::Value::object();
  value["id"] = id;
  value["kind"] = kind;
  value["accountRef"] = accountRef;
  value["game"] = game;
  value["scope"] = scope;
  value["amount"] = amount;
  value["createdAt"] = createdAt;
  if (contextHash) {
    value["contextHash"] = *contextHash;
  }
  if (balanceBefore) {
    value["balanceBefore"] = *balanceBefore;
  }
  return value;
}

std::optional<JixPendingAction> JixPendingAction::fromJson(const platform::json::Value& value) {
  // A non-object value, such as an array, string or null, yields nullopt before any key is looked
  // up.
  if (!value.is_object()) {
    return std::nullopt;
  }
  JixPendingAction action;
  auto readString = [&value](const char* key, std::string& into) {
    const auto found = value.find(key);
    if (found == value.end() || !found->is_string()) {
      return false;
    }
    into = found->get<std::string>();
    return true;
  };
  // The integer check is left to asInt; a present key whose value asInt rejects fails the whole
  // decode.
  auto readInt = [&value](const char* key, std::int64_t& into) {
    const auto found = value.find(key);
    if (found == value.end()) {
      return false;
    }
    const std::optional<std::int64_t> number = platform::json::asInt(*found);
    if (!number) {
      return false;
    }
    into = *number;
    return true;
  };
  // The chain stops at the first missing or mistyped key, and the partly filled action is
  // discarded.
  if (!readString("id", action.id) || !readString("kind", action.kind) ||
      !readString("accountRef", action.accountRef) || !readString("game", action.game) ||
      !readString("scope", action.scope) || !readInt("amount", action.amount) ||
      !readInt("createdAt", action.createdAt)) {
    return std::nullopt;
  }
  // A contextHash key whose value is not a string, even null, fails the decode instead of reading
  // as absent.
  if (value.contains("contextHash")) {
    std::string hash;
    if (!readString("contextHash", hash)) {
      return std::nullopt;
    }
    action.contextHash = std::move(hash);
  }
  if (value.contains("balanceBefore")) {
    std::int64_t balance = 0;
    if (!readInt("balanceBefore", balance)) {
      return std::nullopt;
    }
    action.balanceBefore = balance;
  }
  return action;
}

std::string JixPendingAction::contextDigest(const std::vector<std::optional<std::string>>& elements) {
  platform::Sha256Hasher hasher;
  for (const std::optional<std::string>& element : elements) {
    if (!element) {
      // The explicit length of 1 makes the NUL byte itself get hashed; a view built from the
      // literal alone would be empty.
      hasher.update(std::string_view("\x00", 1));
      continue;
    }
    // For "abc" the frame is 01 followed by the eight bytes 00 00 00 00 00 00 00 03, with the most
    // significant byte first; the three text bytes are hashed after it.
    std::array<char, 9> frame{};
    frame[0] = '\x01';
    const auto length = static_cast<std::uint64_t>(element->size());
    for (int i = 0; i < 8; ++i) {
      frame[static_cast<std::size_t>(1 + i)] = static_cast<char>((length >> (8 * (7 - i))) & 0xff);
    }
    hasher.update(std::string_view(frame.data(), frame.size()));
    hasher.update(*element);
  }
  return hasher.finishHex();
}

}  // namespace jix::automation
