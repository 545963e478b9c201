// The symbol catalogue and a profile's symbol rules file: whatever they hold, the catalogue is
// decoded or refused without a crash, and the store loads the rules or refuses them. Refused
// rules are never written over; every rule loaded is valid for its game and writes back to itself.
//
// The input is the catalogue, a NUL byte, then the rules file; a catalogue that yields no game
// gives way to the shipped one, so the rules still meet real games.

#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.hpp"
#include "platform/clock.hpp"
#include "support/fakes/fake_clock.hpp"
#include "symbols/store/jix_symbol_catalog.hpp"
#include "symbols/store/slot_symbol_store.hpp"

namespace {

using namespace jix::symbols;

const std::string kProfileKey = "0123456789abcdef01234567";
constexpr std::string_view kFolder = "symbols";
constexpr std::int64_t kNow = 1'800'000'000'000;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto input = jix::fuzz::text(data, size);
  const auto split = input.find('\0');
  auto profiles = JixSymbolCatalog::decode(input.substr(0, split));
  if (profiles.size() > JixSymbolCatalog::kMaxProfiles) std::abort();
  if (profiles.empty()) profiles = JixSymbolCatalog::profiles();
  const std::string rules(split == std::string_view::npos ? std::string_view() : input.substr(split + 1));
  const std::string name = kProfileKey + ".json";
  jix::fuzz::clearDirectory(kFolder);
  jix::fuzz::putFile(kFolder, name, rules);

  jix::platform::FakeClock clock(kNow);
  SlotSymbolStore store(clock, profiles,
                        JixSymbolFrameHosts{"https://atg.example",
                                            jix::platform::text::Pattern("https://rsg-web[0-9]{2}\\.rsg\\.example")},
                        SlotSymbolStore::Location{"", jix::fuzz::scratchDirectory() + "/symbols", std::nullopt},
                        jix::fuzz::noSyncCalls());
  store.switchMember(kProfileKey, kNow);
  if (store.settingsIssue() == SettingsIssue::read) {
    // A refused file stays as it was, even when the user changes a rule afterwards.
    const auto& game = profiles.front().game;
    (void)store.set(store.configuration(game), game, kNow);
    if (jix::fuzz::readScratchFile(kFolder, name) != rules) std::abort();
    return 0;
  }
  for (const auto& [game, rule] : store.settings()) {
    const auto profile = store.profile(game);
    if (!profile || !rule.valid(*profile)) std::abort();
    if (!(JixSymbolSettings::fromJson(rule.toJson()) == rule)) std::abort();
  }
  return 0;
}
