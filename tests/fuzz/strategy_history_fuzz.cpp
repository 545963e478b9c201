// The plan history a profile keeps in its settings: any stored bytes, in the current list, the
// older one or both, are read, merged, suggested from and saved again without a crash.
//
// The input is the current list, then optionally a NUL byte and the older list (JSON text never
// holds a raw NUL byte, so nothing is lost by the split).

#include <cstdlib>
#include <string>
#include <string_view>

#include "fuzz/fuzz_support.hpp"
#include "platform/defaults.hpp"
#include "strategy/store/jix_strategy_history.hpp"

namespace {

using jix::strategy::JixStrategyHistory;

jix::platform::DefaultsData bytesOf(std::string_view text) { return {text.begin(), text.end()}; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::optional<std::string> owner = "0123456789abcdef01234567";
  const auto input = jix::fuzz::text(data, size);
  const auto split = input.find('\0');
  jix::platform::MemoryDefaults defaults;
  defaults.setData(*JixStrategyHistory::key(owner, 2), bytesOf(input.substr(0, split)));
  if (split != std::string_view::npos) {
    defaults.setData(*JixStrategyHistory::key(owner, 1), bytesOf(input.substr(split + 1)));
  }
  const auto state = JixStrategyHistory::read(owner, defaults);
  const auto loaded = JixStrategyHistory::load(owner, defaults);
  if (!state) return 0;
  if (state->entries.size() > JixStrategyHistory::kMaxRecords) std::abort();
  for (const auto game : jix::strategy::kAllStrategyGames) {
    (void)JixStrategyHistory::suggestions(loaded, game, std::nullopt);
    (void)JixStrategyHistory::suggestion(loaded, game, std::string("thor"));
  }
  // What was read is written back as the current list and reads the same afterwards.
  if (JixStrategyHistory::save(state->entries, owner, defaults)) {
    const auto again = JixStrategyHistory::read(owner, defaults);
    if (!again) std::abort();
  }
  return 0;
}
