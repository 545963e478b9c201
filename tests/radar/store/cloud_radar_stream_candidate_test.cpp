/*
 * Tests how CloudRadarStreamCandidate turns a canonical JSON stream payload into a page, when it
 * refuses one, and which stream addresses it allows. The helpers build "full" and "delta" payloads
 * from fixture pages. rebuild canonicalises each payload and reconstructs it against an optional
 * previous page and the fixed filter key. Each broken-delta row starts from a valid delta and
 * changes one thing, so every row isolates a single rule.
 */
#include "radar/store/cloud_radar_stream_candidate.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "platform/json.hpp"
#include "radar/radar_fixtures.hpp"

namespace jix::radar {
namespace {

using Refusal = RadarReconstruction::Refusal;
using Json = platform::json::Value;
using test::capturedPage;
using test::room;

// The expected filter key. Only an exact match is accepted: an upper-case letter or a
// percent-encoded character is a frame refusal.
constexpr const char* kKey = "period=rolling30&sort=fresh";

Json full(const CloudRadarPage& page, const char* key = kKey) {
  return Json{{"kind", "full"}, {"filterKey", key}, {"page", page.toJson()}};
}

// A delta from `previous` to a page whose rooms are 3 (changed) and 1 (kept), newly captured.
Json delta(const CloudRadarPage& previous) {
  auto meta = previous.toJson();
  // Rooms are dropped from the meta because a delta carries them through "order" and "changed"
  // instead.
  meta.erase("rooms");
  meta["revision"] = test::kRevisionB;
  // One second after the previous capture; the "same capture time" row shows that an equal
  // capturedAt is refused.
  meta["capturedAt"] = *previous.capturedAt + 1'000;
  auto changed = room("3", 10, 9);
  return Json{{"kind", "delta"}, {"filterKey", kKey},       {"baseRevision", *previous.revision},
              {"meta", meta},    {"order", Json{"3", "1"}}, {"changed", Json{changed.toJson()}}};
}

// The payload is serialised canonically before it is reconstructed. A null previous models a frame
// with no page before it.
RadarReconstruction rebuild(const Json& payload, const CloudRadarPage* previous) {
  return CloudRadarStreamCandidate::reconstruct(platform::json::canonical(payload), previous, kKey);
}

TEST(CloudRadarStreamReconstruct, FullPagesNeedOnlyTheirFilterKey) {
  const auto page = capturedPage();
  const auto result = rebuild(full(page), nullptr);
  ASSERT_TRUE(result.page);
  EXPECT_EQ(*result.page, page);
  EXPECT_FALSE(result.isDelta);

  auto other = page;
  other.game = "golden-seth";
  // A full page is accepted even when the previous page is for another game, so full pages are not
  // checked against it.
  EXPECT_TRUE(rebuild(full(page), &other).page);
  EXPECT_EQ(rebuild(full(page, "period=Rolling30&sort=fresh"), nullptr).refusal, Refusal::frame);
  EXPECT_EQ(rebuild(full(page, "period=rolling30&sort=%66resh"), nullptr).refusal, Refusal::frame);
  EXPECT_EQ(CloudRadarStreamCandidate::reconstruct(platform::json::canonical(full(page, "")), nullptr, "").refusal,
            Refusal::none);
  EXPECT_EQ(rebuild(Json{{"kind", "full"}, {"filterKey", kKey}}, nullptr).refusal, Refusal::frame);
  // Text that does not parse, and a payload with no filterKey, are decoding refusals rather than
  // frame refusals.
  EXPECT_EQ(CloudRadarStreamCandidate::reconstruct("{", nullptr, kKey).refusal, Refusal::decoding);
  EXPECT_EQ(rebuild(Json{{"kind", "full"}}, nullptr).refusal, Refusal::decoding);
}

TEST(CloudRadarStreamReconstruct, DeltaRebuildsThePageInOrder) {
  const auto previous = capturedPage(2);
  const auto result = rebuild(delta(previous), &previous);
  ASSERT_TRUE(result.page) << static_cast<int>(result.refusal);
  EXPECT_TRUE(result.isDelta);
  // Order "3","1" yields room 3 from "changed" first, then room 1 carried over unchanged from
  // previous.rooms[0].
  ASSERT_EQ(result.page->rooms.size(), 2U);
  EXPECT_EQ(result.page->rooms[0], room("3", 10, 9));
  EXPECT_EQ(result.page->rooms[1], previous.rooms[0]);
  EXPECT_EQ(result.page->revision, test::kRevisionB);

  auto emptied = delta(previous);
  // An empty order with nothing changed gives a page with no rooms rather than a refusal.
  emptied["order"] = Json::array();
  emptied["changed"] = Json::array();
  const auto none = rebuild(emptied, &previous);
  ASSERT_TRUE(none.page);
  EXPECT_TRUE(none.page->rooms.empty());
}

TEST(CloudRadarStreamReconstruct, RefusesEveryBrokenDelta) {
  const auto previous = capturedPage(2);
  struct Row {
    const char* name;
    std::function<void(Json&)> change;
  };
  // Every row must end in a frame refusal; the meta rows show that offset, page size, scope,
  // version and game must all match the base page.
  const Row rows[] = {
      {"base revision of another page", [](Json& d) { d["baseRevision"] = std::string(64, 'c'); }},
      {"base revision absent", [](Json& d) { d.erase("baseRevision"); }},
      {"same revision as base", [](Json& d) { d["meta"]["revision"] = test::kRevisionA; }},
      {"other offset", [](Json& d) { d["meta"]["offset"] = 100; }},
      {"other page size", [](Json& d) { d["meta"]["pageSize"] = 50; }},
      {"other scope", [](Json& d) { d["meta"]["scope"] = "x"; }},
      {"other version", [](Json& d) { d["meta"]["version"] = "v1.1.5_8"; }},
      {"other game", [](Json& d) { d["meta"]["game"] = "golden-seth"; }},
      {"same capture time", [&](Json& d) { d["meta"]["capturedAt"] = *previous.capturedAt; }},
      {"order of 101 entries",
       [](Json& d) {
         d["order"] = Json::array();
         // Fills the order with 101 entries, which is refused.
         for (int i = 1; i <= 101; ++i) d["order"].push_back(std::to_string(i));
       }},
      {"order 12 and 012",
       [](Json& d) {
         // Two entries that differ only by a leading zero are refused.
         d["order"] = Json{"3", "1", "12", "012"};
       }},
      {"seven-digit entry",
       [](Json& d) {
         // An entry of seven digits is refused.
         d["order"] = Json{"3", "1234567"};
       }},
      {"changed room not in order", [](Json& d) { d["order"] = Json{"1"}; }},
      {"changed twice", [](Json& d) { d["changed"].push_back(d["changed"][0]); }},
      {"entry in neither",
       [](Json& d) {
         // "9" is neither a changed room nor a room of the previous page.
         d["order"] = Json{"3", "9"};
       }},
      {"missing meta", [](Json& d) { d.erase("meta"); }},
      {"unknown kind", [](Json& d) { d["kind"] = "patch"; }},
  };
  for (const auto& row : rows) {
    auto payload = delta(previous);
    row.change(payload);
    EXPECT_EQ(rebuild(payload, &previous).refusal, Refusal::frame) << row.name;
  }
  // A delta with no previous page to apply to is refused.
  EXPECT_EQ(rebuild(delta(previous), nullptr).refusal, Refusal::frame) << "delta first";
  auto twins = previous;
  // A previous page holding two rooms numbered "1" cannot serve as a base.
  twins.rooms[1].number = "1";
  EXPECT_EQ(rebuild(delta(previous), &twins).refusal, Refusal::frame) << "previous with twin rooms";
  const auto title = [&] {
    auto d = delta(previous);
    // Unlike the other meta fields, a different title alone is accepted.
    d["meta"]["title"] = "another title";
    return d;
  }();
  EXPECT_TRUE(rebuild(title, &previous).page) << "another title";
}

TEST(CloudRadarStreamAllowed, HttpsOnTheDefaultPortToAnAllowedHostOnly) {
  const std::set<std::string> hosts{"radar-stream.example"};
  struct Row {
    const char* address;
    bool allowed;
  };
  // A query value of 65 characters is refused, while 64 is accepted.
  const std::string longValue(65, '1');
  // Allowed only: https on the implicit or explicit port 443 to a listed host. There must be no
  // user info or fragment, and no capitalised event name. The only query keys accepted are period,
  // sort, min, max, volume and offset, each at most once.
  for (const auto& row : {
           Row{"https://radar-stream.example/v1/events/egyptian-mythology", true},
           Row{"https://radar-stream.example:443/v1/events/egyptian-mythology?period=today&offset=100", true},
           Row{"https://radar-stream.example:8443/v1/events/egyptian-mythology", false},
           Row{"https://other.example/v1/events/egyptian-mythology", false},
           Row{"https://radar-stream.example/v1/events/egyptian-mythology#x", false},
           Row{"https://user@radar-stream.example/v1/events/egyptian-mythology", false},
           Row{"https://radar-stream.example/v1/events/Egyptian", false},
           Row{"https://radar-stream.example/v1/events/a?period=1&sort=1&min=1&max=1&volume=1&offset=1", true},
           Row{"https://radar-stream.example/v1/events/a?period=1&sort=1&min=1&max=1&volume=1&offset=1&room=1", false},
           Row{"https://radar-stream.example/v1/events/a?min=1&min=2", false},
           Row{"https://radar-stream.example/v1/events/a?room=1", false},
           Row{"http://127.0.0.1:8080/v1/events/a", false},
           Row{"http://radar-stream.example/v1/events/a", false},
           Row{"/v1/events/a", false},
       }) {
    EXPECT_EQ(CloudRadarStreamCandidate::allowed(row.address, hosts), row.allowed) << row.address;
  }
  EXPECT_FALSE(CloudRadarStreamCandidate::allowed("https://radar-stream.example/v1/events/a?min=" + longValue, hosts));
  EXPECT_TRUE(
      CloudRadarStreamCandidate::allowed("https://radar-stream.example/v1/events/a?min=" + longValue.substr(1), hosts));
}

}  // namespace
}  // namespace jix::radar
