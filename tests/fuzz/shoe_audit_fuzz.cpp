// The shoe audit file: whatever an existing file holds, a save merges with it or refuses without a
// crash, and a refused save leaves the file exactly as it was.

#include <cstdlib>
#include <string>

#include "baccarat/model/shoe_fixtures.hpp"
#include "baccarat/model/t9_shoe_audit_storage.hpp"
#include "fuzz/fuzz_support.hpp"

namespace {

using namespace jix::baccarat;

constexpr std::string_view kOrigin = "https://t9.example";
constexpr std::string_view kDirectory = "audit";
const BaccaratOdds kOdds{.banker = 0.46, .player = 0.44, .tie = 0.1, .small = 0.4, .big = 0.6};

// Four dealt rounds of table 7 with a forecast locked for the fifth: the ledger in memory.
const T9ShoeLedger& memoryLedger() {
  static const T9ShoeLedger ledger = [] {
    const auto rows = fixtures::dealtRows(4);
    auto made = fixtures::completeLedger(rows, 10'000);
    if (!made.lock(kOdds, made.inputHash(), "1005", 10'000)) std::abort();
    return made;
  }();
  return ledger;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto input = jix::fuzz::text(data, size);
  const std::string name = *T9ShoeAuditStorage::filename(memoryLedger());
  jix::fuzz::clearDirectory(kDirectory);
  jix::fuzz::putFile(kDirectory, name, input);
  const auto result = T9ShoeAuditStorage::save(memoryLedger(), jix::fuzz::scratch(), kDirectory, kOrigin, kOrigin,
                                               jix::fuzz::noSyncCalls());
  auto directory = jix::platform::openDirectory(jix::fuzz::scratch(), kDirectory, jix::platform::CreateMissing::no);
  const auto listed = jix::platform::listNames(directory.directory);
  // Only the lock file and the audit file: no temporary file remains, whatever happened.
  for (const auto& entry : listed.names) {
    if (entry != T9ShoeAuditStorage::kLockFileName && entry != name) std::abort();
  }
  const auto after = jix::platform::readFile(directory.directory, name, 1 << 20);
  if (after.status != jix::platform::ReadStatus::ok) std::abort();
  if (!result.ok() && after.bytes != input) std::abort();
  return 0;
}
