#include "baccarat/store/baccarat_guide_journal.hpp"

#include <algorithm>
#include <iterator>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "baccarat/model/json_coding.hpp"

namespace jix::baccarat {

namespace json = platform::json;

bool BaccaratGuideJournal::valid() const {
  if (version != kVersion || entries.size() > kMaxEntries) {
    return false;
  }
  std::unordered_set<std::string> keys;
  for (const BaccaratGuideEntry& entry : entries) {
    if (!entry.valid() || !keys.insert(entry.id()).second) {
      return false;
    }
  }
  return true;
}

BaccaratGuideEntry* BaccaratGuideJournal::find(std::int64_t table, std::string_view round) {
  const auto found = std::find_if(entries.begin(), entries.end(), [&](const BaccaratGuideEntry& entry) {
    return entry.tableID == table && entry.roundID == round;
  });
  return found == entries.end() ? nullptr : &*found;
}

BaccaratGuideEntry* BaccaratGuideJournal::findKey(std::string_view key) {
  const auto found =
      std::find_if(entries.begin(), entries.end(), [&](const BaccaratGuideEntry& entry) { return entry.id() == key; });
  return found == entries.end() ? nullptr : &*found;
}

void BaccaratGuideJournal::keepNewest() {
  if (entries.size() > kMaxEntries) {
    entries.erase(entries.begin(), entries.end() - static_cast<std::ptrdiff_t>(kMaxEntries));
  }
}

bool BaccaratGuideJournal::lock(const BaccaratGuideEntry& entry) {
  // Only an open hint can be locked: a hint that arrives already settled proves nothing.
  if (!entry.valid() || entry.winner || entry.conflict) {
    return false;
  }
  // The first hint of a round stays; a later, different one would rewrite what was shown.
  if (findKey(entry.id()) != nullptr) {
    return false;
  }
  entries.push_back(entry);
  keepNewest();
  return true;
}

bool BaccaratGuideJournal::settle(std::int64_t table, std::string_view round, std::string_view winner,
                                  std::int64_t at) {
  BaccaratGuideEntry* entry = find(table, round);
  return entry != nullptr && settle(*entry, winner, at);
}

bool BaccaratGuideJournal::settle(BaccaratGuideEntry& entry, std::string_view winner, std::int64_t at) {
  if (winner != "banker" && winner != "player" && winner != "tie") {
    return false;
  }
  // A result observed before the hint was fixed never settles it. An entry in conflict is left as
  // it is: the public data for its round disagreed, so no winner of it can be trusted.
  if (at < entry.lockedAt || entry.conflict) {
    return false;
  }
  if (!entry.winner) {
    entry.winner = std::string(winner);
    entry.settledAt = at;
    return true;
  }
  if (*entry.winner == winner) {
    return false;
  }
  // The first winner and its time stay; the disagreement is recorded, never resolved here.
  entry.conflict = true;
  return true;
}

bool BaccaratGuideJournal::markConflict(std::string_view key) {
  BaccaratGuideEntry* entry = findKey(key);
  return entry != nullptr && markConflict(*entry);
}

bool BaccaratGuideJournal::markConflict(BaccaratGuideEntry& entry) {
  if (entry.conflict) {
    return false;
  }
  entry.conflict = true;
  return true;
}

bool BaccaratGuideJournal::merge(const BaccaratGuideJournal& other) {
  if (!other.valid()) {
    return false;
  }
  // A copy, so that merging a journal into itself reads entries that are not being appended to.
  const std::vector<BaccaratGuideEntry> incoming = other.entries;
  const std::vector<BaccaratGuideEntry> before = entries;

  // Our entries by key, the first of each: two journals at their cap would otherwise make a
  // million keys to find each other's entries.
  std::unordered_map<std::string, std::size_t> index;
  index.reserve(entries.size() + incoming.size());
  for (std::size_t position = 0; position < entries.size(); ++position) {
    index.try_emplace(entries[position].id(), position);
  }
  for (const BaccaratGuideEntry& theirs : incoming) {
    const auto [found, added] = index.try_emplace(theirs.id(), entries.size());
    if (added) {
      entries.push_back(theirs);
      continue;
    }
    BaccaratGuideEntry* ours = &entries[found->second];
    if (!ours->sameHint(theirs)) {
      // Two different hints for one round: ours stays, and neither can be trusted any more.
      ours->conflict = true;
      continue;
    }
    if (theirs.conflict) {
      ours->conflict = true;
    }
    if (theirs.winner && theirs.settledAt) {
      // A settlement made on either side ends up in the result; differing ones become a conflict.
      settle(*ours, *theirs.winner, *theirs.settledAt);
    }
  }

  // Keys are compared as plain text at equal lock times, so "12:10" sorts before "12:9".
  std::vector<std::pair<std::string, BaccaratGuideEntry>> keyed;
  keyed.reserve(entries.size());
  for (BaccaratGuideEntry& entry : entries) {
    std::string key = entry.id();
    keyed.emplace_back(std::move(key), std::move(entry));
  }
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& left, const auto& right) {
    if (left.second.lockedAt != right.second.lockedAt) {
      return left.second.lockedAt < right.second.lockedAt;
    }
    return left.first < right.first;
  });
  entries.clear();
  for (auto& [key, entry] : keyed) {
    entries.push_back(std::move(entry));
  }
  keepNewest();
  return entries != before;
}

json::Value BaccaratGuideJournal::toJson() const {
  json::Value object = json::Value::object();
  object["version"] = version;
  object["entries"] = json_coding::array(entries);
  return object;
}

BaccaratGuideJournal BaccaratGuideJournal::fromJson(const json::Value& value) {
  const json::ObjectReader reader(value);
  BaccaratGuideJournal journal;
  journal.version = reader.requireInt("version");
  journal.entries = json_coding::list<BaccaratGuideEntry>(reader.requireArray("entries"), BaccaratGuideEntry::fromJson);
  return journal;
}

std::string BaccaratGuideJournal::encode() const { return json::canonical(toJson()); }

std::optional<BaccaratGuideJournal> BaccaratGuideJournal::decode(std::string_view text, std::size_t maxBytes) {
  const std::optional<json::Value> value = json::parse(text, maxBytes);
  if (!value) {
    return std::nullopt;
  }
  try {
    return fromJson(*value);
  } catch (const json::DecodeError&) {
    return std::nullopt;
  }
}

}  // namespace jix::baccarat
