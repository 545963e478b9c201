// The cloud radar's page and manifest answers: any body is decoded or refused without a crash, a
// decoded page survives every check the store makes of it, and a page written again decodes to
// the same page. The same input is read as a page and as a manifest.

#include <cstdlib>
#include <optional>
#include <string>

#include "fuzz/fuzz_support.hpp"
#include "platform/json.hpp"
#include "radar/store/cloud_radar_manifest.hpp"
#include "radar/store/cloud_radar_page.hpp"
#include "radar/store/cloud_radar_store.hpp"

namespace {

namespace json = jix::platform::json;
using jix::radar::CloudRadarManifest;
using jix::radar::CloudRadarPage;

constexpr std::int64_t kNow = 1'700'000'000'000;

template <typename T>
std::optional<T> decoded(const json::Value& value) {
  try {
    return T::fromJson(value);
  } catch (const json::DecodeError&) {
    return std::nullopt;
  }
}

void checkPage(const CloudRadarPage& page) {
  (void)page.valid(page.game, page.offset, page.serverTime);
  (void)page.valid("egyptian-mythology", 0, kNow);
  (void)page.replaces(nullptr);
  (void)page.replaces(&page);
  (void)page.doesNotRegress(nullptr);
  (void)page.doesNotRegress(&page);
  for (const auto* sort : {"fresh", "low", "high", "volume"}) {
    (void)page.matches("today", sort, "", "", "");
    (void)page.matches("rolling30", sort, "1", "99", "10");
  }
  for (const auto& room : page.rooms) {
    if (page.room(room.number) == nullptr) std::abort();
    (void)jix::radar::roomNumberValue(room.number);
  }
  // What the page writes is what it read.
  const auto text = json::canonical(page.toJson());
  const auto again = json::parse(text, 64U << 20);
  if (!again) std::abort();
  const auto reread = decoded<CloudRadarPage>(*again);
  if (!reread || !(*reread == page)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto value = json::parse(std::string(jix::fuzz::text(data, size)), jix::radar::CloudRadarStore::kMaxPageBytes);
  if (!value) return 0;
  if (const auto page = decoded<CloudRadarPage>(*value)) checkPage(*page);
  try {
    (void)CloudRadarPage::metaFromJson(*value);
  } catch (const json::DecodeError&) {
  }
  if (const auto manifest = decoded<CloudRadarManifest>(*value)) {
    for (const auto& entry : manifest->games) {
      const auto believed = manifest->entryFor(entry.game, entry.version, manifest->serverTime);
      if (believed && (believed->game != entry.game || believed->version != entry.version)) std::abort();
      (void)manifest->entryFor(entry.game, entry.version, kNow);
    }
  }
  return 0;
}
