/*
 * Stores and restores a slot stake draft as compact JSON text, one entry per profile and game in
 * the user defaults. save checks the draft's fields, builds the key, serialises and checks the
 * size before a single write. load runs the same steps in reverse and checks the fields again
 * after parsing, so a stored value that breaks the field rule is dropped rather than returned.
 * Both directions share the key format and the kMaxBytes limit.
 */
#include "strategy/store/slot_plan_drafts.hpp"

#include <algorithm>

#include "platform/json.hpp"
#include "platform/text.hpp"
#include "strategy/store/jix_strategy_history.hpp"

namespace jix::strategy {
namespace {

namespace json = platform::json;

// An empty field passes, because all_of over no characters is true; this is what lets the empty
// loss and winMultiple defaults be stored. Signs, spaces, commas and exponents all fail.
bool safeField(const std::string& field) {
  return field.size() <= SlotStakeDraft::kMaxFieldBytes &&
         std::all_of(field.begin(), field.end(), [](char c) { return (c >= '0' && c <= '9') || c == '.'; });
}

}  // namespace

bool SlotStakeDraft::safeToStore() const {
  return safeField(base) && safeField(probe1) && safeField(probe2) && safeField(attack) && safeField(flat) &&
         safeField(loss) && safeField(winMultiple);
}

std::string SlotStakeDraft::json() const {
  // Keys are inserted in field order, so equal drafts produce the same text.
  json::OrderedValue object = json::OrderedValue::object();
  object["base"] = base;
  object["probe1"] = probe1;
  object["probe2"] = probe2;
  object["attack"] = attack;
  object["flat"] = flat;
  object["loss"] = loss;
  object["winMultiple"] = winMultiple;
  return json::ordered(object);
}

std::optional<SlotStakeDraft> SlotStakeDraft::fromJson(std::string_view text) {
  const auto value = json::parse(text, SlotPlanDrafts::kMaxBytes, 2, nullptr);
  if (!value) return std::nullopt;
  try {
    const json::ObjectReader reader(*value);
    // A DecodeError from any of the seven reads ends in nullopt in the catch below; no field falls
    // back to its default value.
    return SlotStakeDraft{reader.requireString("base"),       reader.requireString("probe1"),
                          reader.requireString("probe2"),     reader.requireString("attack"),
                          reader.requireString("flat"),       reader.requireString("loss"),
                          reader.requireString("winMultiple")};
  } catch (const json::DecodeError&) {
    return std::nullopt;
  }
}

// A key is built only for a valid owner and one of the listed games: owner "abc" with game
// "golden-seth" gives "jix.slot-draft.v1.abc.golden-seth".
std::optional<std::string> SlotPlanDrafts::key(const std::optional<std::string>& owner, std::string_view game) {
  if (!JixStrategyHistory::validOwner(owner)) return std::nullopt;
  if (std::find(games.begin(), games.end(), game) == games.end()) return std::nullopt;
  return "jix.slot-draft.v1." + *owner + "." + std::string(game);
}

std::optional<SlotStakeDraft> SlotPlanDrafts::load(const std::optional<std::string>& owner, std::string_view game,
                                                   const platform::Defaults& defaults) {
  const auto entry = key(owner, game);
  if (!entry) return std::nullopt;
  const auto data = defaults.getData(*entry);
  // The size is tested before parsing, so an oversized stored value never reaches the parser.
  if (!data || data->size() > kMaxBytes) return std::nullopt;
  auto draft = SlotStakeDraft::fromJson(std::string_view(reinterpret_cast<const char*>(data->data()), data->size()));
  if (!draft || !draft->safeToStore()) return std::nullopt;
  return draft;
}

bool SlotPlanDrafts::save(const SlotStakeDraft& draft, const std::optional<std::string>& owner, std::string_view game,
                          platform::Defaults& defaults) {
  // Each check returns before setData, so a refused draft leaves the stored value as it was.
  if (!draft.safeToStore()) return false;
  const auto entry = key(owner, game);
  if (!entry) return false;
  const std::string text = draft.json();
  if (text.size() > kMaxBytes) return false;
  return defaults.setData(*entry, platform::DefaultsData(text.begin(), text.end()));
}

}  // namespace jix::strategy
