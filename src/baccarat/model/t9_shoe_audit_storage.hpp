#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "baccarat/model/t9_shoe_forecast.hpp"
#include "baccarat/model/t9_shoe_ledger.hpp"
#include "platform/files.hpp"
#include "platform/json.hpp"

namespace jix::baccarat {

// Keeps every followed shoe of the T9 production origin on disk, so that what was forecast before
// each round can be checked afterwards against the public results. A write first reads the file
// already there and merges it with the ledger in memory; it refuses to write when the two
// disagree, so a file is never overwritten with something that contradicts it.
struct T9ShoeAuditStorage {
  T9ShoeAuditStorage() = delete;

  // Files must stay below 500,000 bytes, read or written.
  static constexpr std::size_t kMaxFileBytes = 499'999;
  // Shared by every shoe audit file of a directory and by every process writing them.
  static constexpr std::string_view kLockFileName = ".t9-shoe.lock";

  enum class Error {
    invalidFileName,  // another origin, no anchor or no table: nothing was touched
    notAuditable,     // the ledger breaks a rule of the file (a shoe joined before its first row
                      // arrived): nothing to keep yet, nothing was written
    busy,             // another writer holds the lock file at this moment; try again later
    directory,        // the directory could not be created or opened
    writeUnknown,     // unusable lock file, merge disagreement, invalid merge, size, write
    readUnknown,      // the existing file could not be opened
    readCorrupt,      // the existing file is not a plain file below the cap, or another shoe's
    decode,           // the existing file is not a document
    encode,           // the merged document could not be encoded
  };

  struct Document {
    std::int64_t schema = 1;
    std::string origin;
    T9ShoeLedger ledger;

    [[nodiscard]] nlohmann::ordered_json toJson() const;
    [[nodiscard]] static Document fromJson(const platform::json::Value& value);
  };

  struct Result {
    std::vector<T9ShoeForecast> forecasts;  // the merged forecasts on success
    std::optional<Error> error;
    std::string detail;  // English, for logs; never file contents

    [[nodiscard]] bool ok() const { return !error.has_value(); }
  };

  // "t9-shoe-v1-<table>-<anchor>.json", or nothing without an anchor.
  [[nodiscard]] static std::optional<std::string> filename(const T9ShoeLedger& ledger);

  // Merges `ledger` with its file in `directory` (relative to `base`, created 0700 when missing)
  // and writes the result atomically under the directory's lock file. `origin` must be the T9
  // production origin, `productionOrigin`. A busy lock fails at once. Never throws; on failure the
  // file is left as it was and no temporary file remains. Every file operation goes through
  // `calls`.
  [[nodiscard]] static Result save(const T9ShoeLedger& ledger, const platform::UniqueFd& base,
                                   std::string_view directory, std::string_view origin,
                                   std::string_view productionOrigin,
                                   platform::SystemCalls& calls = platform::SystemCalls::real());
};

}  // namespace jix::baccarat
