// The settings file: any content of defaults.json is loaded, set aside as corrupt or left alone
// without a crash, and the store stays usable for every type afterwards.

#include <cstdlib>
#include <string>

#include "fuzz/fuzz_support.hpp"
#include "platform/defaults.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace jix::platform;
  constexpr std::string_view kDirectory = "defaults";
  jix::fuzz::clearDirectory(kDirectory);
  jix::fuzz::putFile(kDirectory, FileDefaults::kFileName, jix::fuzz::text(data, size));
  FileDefaults defaults(jix::fuzz::scratchDirectory() + "/" + std::string(kDirectory), jix::fuzz::noSyncCalls());
  for (const auto& key : defaults.keys()) {
    if (!defaults.typeOf(key)) std::abort();
    (void)defaults.getString(key);
    (void)defaults.getDouble(key);
    (void)defaults.getInt64(key);
    (void)defaults.getBool(key);
    (void)defaults.getData(key);
    (void)defaults.getStringList(key);
  }
  if (defaults.loadState() == DefaultsLoadState::unavailable) return 0;
  // A store that loaded (or started over) writes, and a second store reads back what it wrote.
  if (!defaults.setInt64("jix.fuzz.written", 7)) std::abort();
  FileDefaults reread(jix::fuzz::scratchDirectory() + "/" + std::string(kDirectory), jix::fuzz::noSyncCalls());
  if (reread.loadState() != DefaultsLoadState::loaded || reread.keys() != defaults.keys() ||
      reread.getInt64("jix.fuzz.written") != 7) {
    std::abort();
  }
  return 0;
}
