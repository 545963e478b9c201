/*
 * Reads, merges, validates and writes per-profile plan-run histories in the user defaults, and
 * derives the usual plans from them. read decodes both the version-1 and version-2 lists, merges
 * version-1 records into the version-2 ones by id through reconcile, and then sorts and caps the
 * result. save refuses to write whenever read fails, checks every entry, encodes it to JSON and
 * confirms the write by reading the bytes back. suggestions groups the clean runs of one game and
 * mode by plan kind, then ranks the groups by count and by latest end.
 */
#include "strategy/store/jix_strategy_history.hpp"

#include <algorithm>
#include <map>
#include <set>

#include "platform/json.hpp"
#include "platform/text.hpp"
#include "platform/uuid.hpp"

namespace jix::strategy {
namespace {

namespace json = platform::json;

// Exclusive bound in both directions: valid() rejects a netCents at or beyond plus or minus this
// value.
constexpr std::int64_t kNetCentsBound = 500'000'000'000'000;

// empty means no value is stored under the key at all. list is a readable list, possibly with zero
// records. unreadable covers every type, size, parse, record or id failure.
enum class Decoded { empty, list, unreadable };

// A default-constructed result is unreadable, so each bare `return {}` in decode reports failure.
struct DecodeResult {
  Decoded state = Decoded::unreadable;
  std::vector<JixStrategyUse> entries;
};

// The set holds views into the entries' ids, so it must not outlive `entries`.
bool uniqueIds(const std::vector<JixStrategyUse>& entries) {
  std::set<std::string_view> ids;
  for (const auto& entry : entries) {
    if (!ids.insert(entry.id).second) return false;
  }
  return true;
}

// Only the field shapes are taken here; the value rules are checked afterwards by valid() inside
// decode.
JixStrategyUse decodeRecord(const json::Value& value) {
  const json::ObjectReader reader(value);
  JixStrategyUse use;
  use.id = reader.requireString("id");
  use.game = reader.requireString("game");
  use.kind = reader.requireString("kind");
  use.mode = reader.optionalString("mode");
  use.rounds = reader.requireInt("rounds");
  use.netCents = reader.optionalInt("netCents");
  use.endedAt = reader.requireInt("endedAt");
  use.completed = reader.requireBool("completed");
  use.needsReview = reader.optionalBool("needsReview");
  use.interrupted = reader.optionalBool("interrupted");
  return use;
}

// One stored list under one key. Anything that breaks a bound makes the whole list unreadable,
// never truncated: a partial reading would later be written back over the rest.
DecodeResult decode(const platform::Defaults& defaults, const std::string& key) {
  // A missing key is an empty history, but a value of any other type is unreadable rather than
  // ignored.
  const auto type = defaults.typeOf(key);
  if (!type) return {Decoded::empty, {}};
  if (*type != platform::DefaultsType::data) return {};
  const auto data = defaults.getData(key);
  // The size is checked before parsing, so a stored value of 65,537 bytes is unreadable without
  // being parsed.
  if (!data || data->size() > JixStrategyHistory::kMaxBytes) return {};
  const std::string_view text(reinterpret_cast<const char*>(data->data()), data->size());
  DecodeResult result{Decoded::list, {}};
  try {
    const bool whole = json::forEachElement(text, JixStrategyHistory::kMaxBytes, 3, [&](const json::Value& element) {
      // Stopping at a 101st element makes the walk partial, and the partial list is then rejected
      // as a whole.
      if (result.entries.size() == JixStrategyHistory::kMaxRecords) return false;
      result.entries.push_back(decodeRecord(element));
      return true;
    });
    if (!whole) return {};
  } catch (const json::DecodeError&) {
    return {};
  }
  // The records are checked only after the whole list is parsed: one invalid record or one
  // repeated id rejects everything.
  for (const auto& entry : result.entries) {
    if (!entry.valid()) return {};
  }
  if (!uniqueIds(result.entries)) return {};
  return result;
}

}  // namespace

bool JixStrategyUse::valid() const {
  if (!platform::Uuid::isValidText(id)) return false;
  const auto parsedGame = strategyGame(game);
  const auto parsedKind = strategyKind(kind);
  if (!parsedGame || !parsedKind || !supports(*parsedKind, *parsedGame)) return false;
  // Rounds must lie between 1 and 500 and endedAt must be positive; a run cannot be both completed
  // and interrupted.
  if (rounds < 1 || rounds > 500 || endedAt < 1) return false;
  if (completed && wasInterrupted()) return false;
  // Only godsWar records carry a mode, and it must be thor or seth; a mode on any other game is
  // invalid.
  if (*parsedGame == JixStrategyGame::godsWar) {
    if (!mode || (*mode != "thor" && *mode != "seth")) return false;
  } else if (mode) {
    return false;
  }
  // Baccarat records must have no netCents. Other records may omit it or keep it strictly inside
  // the bound.
  if (*parsedGame == JixStrategyGame::baccarat) return !netCents;
  return !netCents || (*netCents > -kNetCentsBound && *netCents < kNetCentsBound);
}

bool JixStrategyHistory::validOwner(const std::optional<std::string>& owner) {
  static const platform::text::Pattern kOwner("[a-f0-9]{24}");
  return owner && kOwner.matches(*owner);
}

std::optional<std::string> JixStrategyHistory::key(const std::optional<std::string>& owner, int version) {
  if (!validOwner(owner)) return std::nullopt;
  // For version 2 the key is the version-2 prefix followed by the 24-digit owner itself.
  return "jix.strategy-history.v" + platform::text::formatInt(version) + "." + *owner;
}

void JixStrategyHistory::sortAndCap(std::vector<JixStrategyUse>& entries) {
  // Newest first; an equal endedAt falls back to descending id. For example, endedAt 9 sorts
  // before 5, and at a tie id "b" sorts before "a".
  std::stable_sort(entries.begin(), entries.end(), [](const JixStrategyUse& a, const JixStrategyUse& b) {
    if (a.endedAt != b.endedAt) return a.endedAt > b.endedAt;
    return a.id > b.id;
  });
  // Truncation keeps the kMaxRecords newest entries.
  if (entries.size() > kMaxRecords) entries.resize(kMaxRecords);
}

std::optional<JixStrategyHistory::ReadState> JixStrategyHistory::read(const std::optional<std::string>& owner,
                                                                      const platform::Defaults& defaults) {
  // Both keys rest on the same owner check, so an invalid owner yields neither key and the read
  // yields nothing.
  const auto v2 = key(owner, 2);
  const auto v1 = key(owner, 1);
  if (!v2 || !v1) return std::nullopt;
  // The legacy list is decoded up front because both branches below use it.
  const auto legacy = decode(defaults, *v1);
  // This tests whether the key exists, not whether it decodes: any stored value under the
  // version-2 key, even an unreadable one, takes this branch.
  if (defaults.typeOf(*v2)) {
    auto current = decode(defaults, *v2);
    // An unreadable current list refuses the whole history, which keeps save from overwriting it.
    if (current.state == Decoded::unreadable) return std::nullopt;
    // When the legacy list is unreadable, the current list is used alone and flagged
    // legacyUnavailable.
    if (legacy.state == Decoded::unreadable) {
      sortAndCap(current.entries);
      return ReadState{std::move(current.entries), true};
    }
    std::vector<JixStrategyUse> merged = std::move(current.entries);
    // Maps each id to its slot in `merged`, so a legacy record either reconciles into its current
    // twin or is appended exactly once.
    std::map<std::string, std::size_t, std::less<>> index;
    for (std::size_t i = 0; i < merged.size(); ++i) index.emplace(merged[i].id, i);
    for (const auto& old : legacy.entries) {
      if (const auto found = index.find(old.id); found != index.end()) {
        // The version-2 record wins; its legacy copy can only add a review flag.
        merged[found->second] = reconcile(merged[found->second], old);
      } else {
        index.emplace(old.id, merged.size());
        merged.push_back(old);
      }
    }
    sortAndCap(merged);
    return ReadState{std::move(merged), false};
  }
  // Only an older list, or nothing. An older list that cannot be read is no reason to refuse the
  // history: saving never touches that key, so treating it as unreadable would block every later
  // save of this profile and lose its queued runs at exit. It reads as an empty history whose
  // legacy part is unavailable, as it does beside a version-2 list.
  if (legacy.state == Decoded::unreadable) return ReadState{{}, true};
  // This copies the list because `legacy` is const.
  auto entries = legacy.entries;
  sortAndCap(entries);
  return ReadState{std::move(entries), false};
}

std::vector<JixStrategyUse> JixStrategyHistory::load(const std::optional<std::string>& owner,
                                                     const platform::Defaults& defaults) {
  // An unreadable history and an absent one both come out as an empty vector here.
  auto state = read(owner, defaults);
  return state ? std::move(state->entries) : std::vector<JixStrategyUse>{};
}

std::optional<std::string> JixStrategyHistory::encode(const std::vector<JixStrategyUse>& entries) {
  // Fields are written in this order, and an unset optional field is left out rather than written
  // as null.
  json::OrderedValue list = json::OrderedValue::array();
  for (const auto& entry : entries) {
    json::OrderedValue object = json::OrderedValue::object();
    object["id"] = entry.id;
    object["game"] = entry.game;
    object["kind"] = entry.kind;
    if (entry.mode) object["mode"] = *entry.mode;
    object["rounds"] = entry.rounds;
    if (entry.netCents) object["netCents"] = *entry.netCents;
    object["endedAt"] = entry.endedAt;
    object["completed"] = entry.completed;
    if (entry.needsReview) object["needsReview"] = *entry.needsReview;
    if (entry.interrupted) object["interrupted"] = *entry.interrupted;
    list.push_back(std::move(object));
  }
  try {
    // A serialization exception turns into nothing instead of propagating to the caller.
    return json::ordered(list);
  } catch (const json::OrderedValue::exception&) {
    return std::nullopt;
  }
}

bool JixStrategyHistory::save(const std::vector<JixStrategyUse>& entries, const std::optional<std::string>& owner,
                              platform::Defaults& defaults) {
  // Only the version-2 key is written. The version-1 list stays in place and is merged again on
  // every read.
  const auto v2 = key(owner, 2);
  if (!v2) return false;
  // Refuses to overwrite a stored history that read cannot understand.
  if (!read(owner, defaults)) return false;
  // These are the same bounds decode enforces, so anything saved can be read back.
  if (entries.size() > kMaxRecords || !uniqueIds(entries)) return false;
  if (!std::all_of(entries.begin(), entries.end(), [](const JixStrategyUse& entry) { return entry.valid(); })) {
    return false;
  }
  const auto text = encode(entries);
  // The byte cap applies to the encoded text, so 100 valid records whose JSON exceeds 65,536 bytes
  // still fail.
  if (!text || text->size() > kMaxBytes) return false;
  platform::DefaultsData data(text->begin(), text->end());
  if (!defaults.setData(*v2, data)) return false;
  // A write reported as done still fails unless the stored bytes equal what was written.
  return defaults.getData(*v2) == data;
}

JixStrategyUse JixStrategyHistory::reconcile(const JixStrategyUse& current, const JixStrategyUse& other) {
  // The comparison leaves out id, needsReview and interrupted, so differences in those alone are
  // not a disagreement.
  const bool disagree = current.game != other.game || current.kind != other.kind || current.mode != other.mode ||
                        current.rounds != other.rounds || current.netCents != other.netCents ||
                        current.endedAt != other.endedAt || current.completed != other.completed;
  JixStrategyUse result = current;
  // For example, current with 30 rounds against other with 50 sets needsReview. A flag already on
  // current survives because the result starts as a copy of current.
  if (disagree || other.markedForReview() || (other.wasInterrupted() && !current.wasInterrupted())) {
    result.needsReview = true;
  }
  return result;
}

std::vector<JixStrategySuggestion> JixStrategyHistory::suggestions(const std::vector<JixStrategyUse>& uses,
                                                                   JixStrategyGame game,
                                                                   const std::optional<std::string>& mode) {
  const bool godsWar = game == JixStrategyGame::godsWar;
  // A missing mode becomes empty text, which fails the godsWar check, so godsWar without thor or
  // seth yields no suggestions.
  const std::string modeText = mode.value_or("");
  if (godsWar && modeText != "thor" && modeText != "seth") return {};
  std::vector<JixStrategySuggestion> result;
  for (const auto& use : uses) {
    if (!use.valid() || use.markedForReview() || use.wasInterrupted() || use.game != rawValue(game)) continue;
    // For godsWar the mode must equal the requested one; for other games, any record that carries
    // a mode is skipped.
    if (godsWar ? use.mode != modeText : use.mode.has_value()) continue;
    const auto kind = strategyKind(use.kind);
    if (!kind) continue;
    auto found = std::find_if(result.begin(), result.end(),
                              [&](const JixStrategySuggestion& suggestion) { return suggestion.kind == *kind; });
    if (found == result.end()) {
      result.push_back({*kind, 1, use});
    } else {
      ++found->uses;
      // Only a strictly later run replaces `last`, so on equal endedAt the first one seen stays.
      if (use.endedAt > found->last.endedAt) found->last = use;
    }
  }
  // Ranks by use count, then by latest run, then by ascending kind id. For example, two kinds with
  // 3 uses each are ordered by which ran last.
  std::stable_sort(result.begin(), result.end(), [](const JixStrategySuggestion& a, const JixStrategySuggestion& b) {
    if (a.uses != b.uses) return a.uses > b.uses;
    if (a.last.endedAt != b.last.endedAt) return a.last.endedAt > b.last.endedAt;
    return rawValue(a.kind) < rawValue(b.kind);
  });
  return result;
}

std::optional<JixStrategySuggestion> JixStrategyHistory::suggestion(const std::vector<JixStrategyUse>& uses,
                                                                    JixStrategyGame game,
                                                                    const std::optional<std::string>& mode) {
  // The best suggestion is the head of the ranked list; an empty list gives nothing.
  auto list = suggestions(uses, game, mode);
  if (list.empty()) return std::nullopt;
  return list.front();
}

}  // namespace jix::strategy
