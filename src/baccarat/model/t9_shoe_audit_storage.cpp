#include "baccarat/model/t9_shoe_audit_storage.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>

#include "baccarat/model/json_coding.hpp"
#include "baccarat/model/t9_identifiers.hpp"
#include "platform/store_folder.hpp"

namespace jix::baccarat {

namespace {

using Error = T9ShoeAuditStorage::Error;
using Result = T9ShoeAuditStorage::Result;

Result failure(Error error, std::string detail) { return {{}, error, std::move(detail)}; }

bool isPrefix(const std::vector<std::string>& prefix, const std::vector<std::string>& road) {
  return prefix.size() <= road.size() && std::equal(prefix.begin(), prefix.end(), road.begin());
}

// Merges the stored ledger into the one in memory. False when the two disagree.
bool merge(T9ShoeLedger& merged, const T9ShoeLedger& stored) {
  if (stored.finishedAt) {
    merged.finishedAt = stored.finishedAt;
  }
  if (stored.completionBasis) {
    merged.completionBasis = stored.completionBasis;
  }
  const auto rowAt = [&merged](std::int64_t index) -> const T9ShoeRow* {
    const auto it = std::find_if(merged.rows.begin(), merged.rows.end(),
                                 [index](const T9ShoeRow& row) { return row.index == index; });
    return it == merged.rows.end() ? nullptr : &*it;
  };
  for (const auto& row : stored.rows) {
    const auto* mine = rowAt(row.index);
    if (mine != nullptr && (mine->roundId != row.roundId || mine->result != row.result)) {
      return false;
    }
  }
  for (const auto& forecast : stored.forecasts) {
    const auto mine = std::find_if(merged.forecasts.begin(), merged.forecasts.end(),
                                   [&](const T9ShoeForecast& f) { return f.roundID == forecast.roundID; });
    if (mine != merged.forecasts.end()) {
      if (mine->inputHash != forecast.inputHash || mine->odds != forecast.odds) {
        return false;
      }
      if (forecast.result && mine->result != forecast.result) {
        return false;
      }
      // The file's copy keeps its locking time, counts and advice; a result known only in memory
      // is added to it.
      auto kept = forecast;
      kept.result = mine->result;
      *mine = std::move(kept);
      continue;
    }
    auto added = forecast;
    if (const auto* row = rowAt(forecast.knownRounds); row != nullptr && row->roundId == forecast.roundID) {
      added.result = row->result;
    }
    merged.forecasts.push_back(std::move(added));
  }
  std::vector<T9ShoeRow> onlyStored;
  for (const auto& row : stored.rows) {
    if (rowAt(row.index) == nullptr) {
      onlyStored.push_back(row);
    }
  }
  merged.rows.insert(merged.rows.end(), onlyStored.begin(), onlyStored.end());
  return true;
}

}  // namespace

json_coding::Ordered T9ShoeAuditStorage::Document::toJson() const {
  json_coding::Ordered out = json_coding::Ordered::object();
  out["schema"] = schema;
  out["origin"] = origin;
  out["ledger"] = ledger.toJson();
  return out;
}

T9ShoeAuditStorage::Document T9ShoeAuditStorage::Document::fromJson(const platform::json::Value& value) {
  const json_coding::ObjectReader reader(value);
  Document document;
  document.schema = reader.requireInt("schema");
  document.origin = reader.requireString("origin");
  document.ledger = T9ShoeLedger::fromJson(reader.requireObject("ledger"));
  return document;
}

std::optional<std::string> T9ShoeAuditStorage::filename(const T9ShoeLedger& ledger) {
  if (!ledger.anchor) {
    return std::nullopt;
  }
  return "t9-shoe-v1-" + std::to_string(ledger.tableID) + "-" + *ledger.anchor + ".json";
}

T9ShoeAuditStorage::Result T9ShoeAuditStorage::save(const T9ShoeLedger& ledger, const platform::UniqueFd& base,
                                                    std::string_view directory, std::string_view origin,
                                                    std::string_view productionOrigin, platform::SystemCalls& calls) {
  const auto name = filename(ledger);
  // The anchor comes from a page; only a round identifier may become part of a file name.
  if (productionOrigin.empty() || origin != productionOrigin || !name || ledger.tableID < 1 ||
      !T9Identifiers::isRoundID(*ledger.anchor)) {
    return failure(Error::invalidFileName, "not a shoe of the production origin with an anchor");
  }
  auto opened = platform::openDirectory(base, directory, platform::CreateMissing::yes, calls);
  if (!opened.ok()) {
    return failure(Error::directory, opened.error.describe());
  }
  const auto& folder = opened.directory;

  const platform::StoreFolder store(calls, std::string(kLockFileName), kMaxFileBytes);
  const auto held = store.holdIn(folder);
  if (!held.held()) {
    if (held.failure().error == platform::StoreFolderError::busy) {
      // Another writer for a moment, not a broken disk: the caller tries again with its next write.
      return failure(Error::busy, "lock is busy");
    }
    return failure(Error::writeUnknown, held.failure().detail.describe());
  }
  // A second name for the lock file would let another writer lock a different path to it.
  struct stat lockStatus {};
  if (calls.fstatat(folder.get(), std::string(kLockFileName).c_str(), &lockStatus, AT_SYMLINK_NOFOLLOW) != 0 ||
      !S_ISREG(lockStatus.st_mode) || lockStatus.st_nlink != 1) {
    return failure(Error::writeUnknown, "lock file is not a plain single-link file");
  }

  T9ShoeLedger merged = ledger;
  const auto existing = store.read(folder, *name);
  switch (existing.status) {
    case platform::ReadStatus::missing: break;
    case platform::ReadStatus::tooLarge: return failure(Error::readCorrupt, "existing file is too large");
    case platform::ReadStatus::error:
      // A refusal of ours (a link count, not a regular file) means the file is not ours to read.
      return failure(existing.error.code == 0 ? Error::readCorrupt : Error::readUnknown, existing.error.describe());
    case platform::ReadStatus::ok: {
      const auto parsed = platform::json::parse(existing.bytes, kMaxFileBytes);
      if (!parsed) {
        return failure(Error::decode, "existing file is not JSON");
      }
      Document stored;
      try {
        stored = Document::fromJson(*parsed);
      } catch (const platform::json::DecodeError& error) {
        return failure(Error::decode, error.what());
      }
      const auto& shoe = stored.ledger;
      if (stored.schema != 1 || stored.origin != origin || !shoe.auditValid() || shoe.tableID != ledger.tableID ||
          shoe.anchor != ledger.anchor || !isPrefix(shoe.road, ledger.road)) {
        return failure(Error::readCorrupt, "existing file belongs to another shoe or is inconsistent");
      }
      if (!merge(merged, shoe)) {
        return failure(Error::writeUnknown, "memory and file disagree");
      }
      break;
    }
  }
  if (!merged.auditValid()) {
    // A ledger that is not auditable on its own, such as a shoe joined after its first round with
    // the anchor known and row 0 still missing, is not a storage fault: it becomes auditable when
    // its rows arrive, and is written then.
    if (!ledger.auditValid()) {
      return failure(Error::notAuditable, "ledger is not auditable yet");
    }
    return failure(Error::writeUnknown, "merged ledger is inconsistent");
  }

  std::string bytes;
  try {
    bytes = platform::json::ordered(Document{1, std::string(origin), merged}.toJson());
  } catch (const nlohmann::json::exception& error) {
    return failure(Error::encode, error.what());
  }
  if (bytes.size() > kMaxFileBytes) {
    return failure(Error::writeUnknown, "document is too large");
  }
  if (const auto written = store.replace(folder, *name, bytes); !written.ok()) {
    return failure(Error::writeUnknown, written.error().describe());
  }
  return {std::move(merged.forecasts), std::nullopt, {}};
}

}  // namespace jix::baccarat
