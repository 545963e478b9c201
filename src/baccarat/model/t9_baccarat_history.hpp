#pragma once

#include <nlohmann/json.hpp>

#include "platform/json.hpp"

#include <cstdint>
#include <string>
#include <vector>

#include "baccarat/model/t9_baccarat_round.hpp"

namespace jix::baccarat {

// The round history document of one game origin. The table store owns the file, its name, lock
// and rules; the model gives only its shape.
struct T9BaccaratHistory {
  std::int64_t schema = 0;
  std::string origin;
  std::vector<T9BaccaratRound> records;
  std::vector<std::string> conflicts;
  bool needsReview = false;

  [[nodiscard]] nlohmann::ordered_json toJson() const;
  // Throws platform::json::DecodeError on a missing key or a wrong type; validity is not checked.
  [[nodiscard]] static T9BaccaratHistory fromJson(const platform::json::Value& value);

  friend bool operator==(const T9BaccaratHistory&, const T9BaccaratHistory&) = default;
};

// The identity of the history file as last read or written, to notice a change by another writer.
struct T9HistoryFileStamp {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::int64_t size = 0;
  std::int64_t seconds = 0;
  std::int64_t nanoseconds = 0;

  friend bool operator==(const T9HistoryFileStamp&, const T9HistoryFileStamp&) = default;
};

enum class T9HistoryStorageError { invalid, io, busy };

}  // namespace jix::baccarat
