/*
 * Checks when CloudRadarManifest::entryFor believes the manifest entry for a game and version, and
 * how fromJson decodes one. A case table bends one field of a base manifest at a time. The test
 * expects belief only for schema 1 and the base scope, with the manifest's server time strictly
 * within 120,000 ms of the local clock either way, exactly one entry for the game at that version,
 * and a total of at most 10,000. Decoding ignores unknown keys, leaves a null revision and an
 * absent capture time empty, and throws DecodeError when a required key such as stale is missing.
 */
#include "radar/store/cloud_radar_manifest.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace jix::radar {
namespace {

constexpr std::int64_t kNow = 1'700'000'000'000;

// The base has two games: egyptian-mythology carries a revision and capture time, and golden-seth
// has neither, so erasing the first entry leaves no match.
CloudRadarManifest manifest() {
  return CloudRadarManifest{1,
                            "ttc-eyf165-bgl-kuyvmhavlc",
                            kNow,
                            {{"egyptian-mythology", "v3.4.31_3", 120, false, std::string(64, 'a'), kNow - 5'000},
                             {"golden-seth", "v1.1.5_8", 80, false, std::nullopt, std::nullopt}}};
}

TEST(CloudRadarManifest, BelievesOneEntryOfTheGameWithinTheSkewLimit) {
  struct Row {
    const char* name;
    std::function<void(CloudRadarManifest&)> change;
    bool believed;
  };
  // The skew bound is strict on both sides: 119,999 ms either way is believed and 120,000 ms is
  // not. The total bound is inclusive at 10,000.
  const Row rows[] = {
      {"as built", [](auto&) {}, true},
      {"schema 2", [](auto& m) { m.schema = 2; }, false},
      {"other scope", [](auto& m) { m.scope = "x"; }, false},
      {"119,999 ms ahead", [](auto& m) { m.serverTime = kNow + 119'999; }, true},
      {"119,999 ms behind", [](auto& m) { m.serverTime = kNow - 119'999; }, true},
      {"120,000 ms ahead", [](auto& m) { m.serverTime = kNow + 120'000; }, false},
      {"120,000 ms behind", [](auto& m) { m.serverTime = kNow - 120'000; }, false},
      {"server time at the bottom of int64", [](auto& m) { m.serverTime = std::numeric_limits<std::int64_t>::min(); },
       false},
      {"no entry", [](auto& m) { m.games.erase(m.games.begin()); }, false},
      {"two entries", [](auto& m) { m.games.push_back(m.games.front()); }, false},
      {"other version", [](auto& m) { m.games.front().version = "v3.4.31_4"; }, false},
      {"total 10,000", [](auto& m) { m.games.front().total = 10'000; }, true},
      {"total 10,001", [](auto& m) { m.games.front().total = 10'001; }, false},
  };
  for (const auto& row : rows) {
    auto value = manifest();
    row.change(value);
    EXPECT_EQ(value.entryFor("egyptian-mythology", "v3.4.31_3", kNow).has_value(), row.believed) << row.name;
  }
  // The same holds for a local clock at the far end of the range.
  auto far = manifest();
  // The local clock sits at the int64 minimum and the server time at the maximum, so their
  // difference does not fit in int64; the entry must still be refused.
  far.serverTime = std::numeric_limits<std::int64_t>::max();
  EXPECT_FALSE(far.entryFor("egyptian-mythology", "v3.4.31_3", std::numeric_limits<std::int64_t>::min()));
}

TEST(CloudRadarManifest, DecodesOptionalRevisionAndCaptureTime) {
  // "extra" is an unknown key, "revision" is null and "capturedAt" is absent; decoding must still
  // succeed and leave both optionals empty.
  const auto json = platform::json::Value::parse(
      R"({"schema":1,"scope":"ttc-eyf165-bgl-kuyvmhavlc","serverTime":5,"extra":1,)"
      R"("games":[{"game":"golden-seth","version":"v1.1.5_8","total":3,"stale":true,"revision":null}]})");
  const auto decoded = CloudRadarManifest::fromJson(json);
  ASSERT_EQ(decoded.games.size(), 1U);
  EXPECT_FALSE(decoded.games[0].revision);
  EXPECT_FALSE(decoded.games[0].capturedAt);
  auto broken = json;
  // Unlike revision and capture time, stale is required.
  broken["games"][0].erase("stale");
  EXPECT_THROW((void)CloudRadarManifest::fromJson(broken), platform::json::DecodeError);
}

}  // namespace
}  // namespace jix::radar
