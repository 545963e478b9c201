#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "baccarat/store/baccarat_guide_entry.hpp"
#include "platform/json.hpp"

namespace jix::baccarat {

// The capped journal of guide hints, oldest first. A table and round is hinted at most once, a
// settled hint never changes its winner, and disagreeing public data marks a conflict instead of
// rewriting the entry.
struct BaccaratGuideJournal {
  static constexpr std::int64_t kVersion = 1;
  static constexpr std::size_t kMaxEntries = 1'000;

  std::int64_t version = kVersion;
  std::vector<BaccaratGuideEntry> entries;

  [[nodiscard]] bool valid() const;

  // Adds an open, unsettled hint; false when it is not valid or its round is already hinted.
  bool lock(const BaccaratGuideEntry& entry);
  // Applies a public result; true when the journal changed.
  bool settle(std::int64_t table, std::string_view round, std::string_view winner, std::int64_t at);
  // The same for an entry of this journal the caller already holds: settling after every table
  // event walks all thousand entries, and finding each one again by its round made that quadratic.
  static bool settle(BaccaratGuideEntry& entry, std::string_view winner, std::int64_t at);
  // Marks the entry with that key as in conflict; true when it changed.
  bool markConflict(std::string_view key);
  static bool markConflict(BaccaratGuideEntry& entry);
  // Merges another copy (such as the one on disk); true when the entries changed.
  bool merge(const BaccaratGuideJournal& other);

  [[nodiscard]] platform::json::Value toJson() const;
  // Throws platform::json::DecodeError on a missing key or a wrong type; validity is not checked.
  [[nodiscard]] static BaccaratGuideJournal fromJson(const platform::json::Value& value);
  // The file content: canonical compact JSON.
  [[nodiscard]] std::string encode() const;
  // A journal from file content of at most `maxBytes`, or nothing when it does not parse or
  // decode. The caller adopts it only when `valid` holds.
  [[nodiscard]] static std::optional<BaccaratGuideJournal> decode(std::string_view text, std::size_t maxBytes);

  bool operator==(const BaccaratGuideJournal&) const = default;

 private:
  BaccaratGuideEntry* find(std::int64_t table, std::string_view round);
  BaccaratGuideEntry* findKey(std::string_view key);
  void keepNewest();
};

}  // namespace jix::baccarat
