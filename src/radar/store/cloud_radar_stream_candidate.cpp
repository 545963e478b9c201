/*
 * Rebuilds a radar page from one stream event payload, and decides whether an address may carry a
 * stream. The payload is parsed with a byte cap and decoded strictly into an Envelope. A matching
 * filter key is then required. A "full" frame with a page is taken as it stands. A "delta" must
 * continue the previous page: same base revision, same game, version, scope, offset and page size,
 * a later capture time, and a room order that the changed and kept rooms fill exactly. Parse and
 * decode failures are refused as decoding and every other mismatch as frame. The address check is
 * independent of the reconstruction.
 */
#include "radar/store/cloud_radar_stream_candidate.hpp"

#include <map>

#include "platform/json.hpp"
#include "platform/text.hpp"
#include "platform/url.hpp"
#include "slots/store/room_figures.hpp"

namespace jix::radar {

namespace json = platform::json;

namespace {

using Refusal = RadarReconstruction::Refusal;

// Leaves the page empty, so a caller can tell a refusal from a result by the page alone.
RadarReconstruction refused(Refusal refusal) {
  RadarReconstruction result;
  result.refusal = refusal;
  return result;
}

// The envelope's parts that a delta needs, decoded strictly; throws DecodeError.
struct Envelope {
  std::string kind;
  std::string filterKey;
  std::optional<CloudRadarPage> page;
  std::optional<std::string> baseRevision;
  std::optional<CloudRadarPage> meta;
  std::optional<std::vector<std::string>> order;
  std::optional<std::vector<CloudRadarRoom>> changed;

  // Missing or mistyped kind and filterKey throw, while absent optional parts stay empty;
  // reconstruct later decides which parts its frame kind requires.
  static Envelope fromJson(const json::Value& value) {
    const json::ObjectReader reader(value);
    Envelope envelope;
    envelope.kind = reader.requireString("kind");
    envelope.filterKey = reader.requireString("filterKey");
    if (const auto* page = reader.optionalObject("page")) envelope.page = CloudRadarPage::fromJson(*page);
    envelope.baseRevision = reader.optionalString("baseRevision");
    if (const auto* meta = reader.optionalObject("meta")) envelope.meta = CloudRadarPage::metaFromJson(*meta);
    if (const auto* order = reader.optionalArray("order")) {
      // Over-long lists are refused by the delta rules; the first entries past the limit suffice.
      envelope.order.emplace();
      for (const auto& entry : *order) {
        const auto text = json::asString(entry);
        if (!text) throw json::DecodeError("order entry is not a string");
        envelope.order->push_back(*text);
        // The loop stops once the list is one entry over kPageSize, which is enough for the size
        // check in reconstruct to refuse it without copying the rest.
        if (envelope.order->size() > static_cast<std::size_t>(CloudRadarFormat::kPageSize)) break;
      }
    }
    if (const auto* changed = reader.optionalArray("changed")) {
      envelope.changed.emplace();
      for (const auto& room : *changed) {
        envelope.changed->push_back(CloudRadarRoom::fromJson(room));
        if (envelope.changed->size() > static_cast<std::size_t>(CloudRadarFormat::kPageSize)) break;
      }
    }
    return envelope;
  }
};

}  // namespace

RadarReconstruction CloudRadarStreamCandidate::reconstruct(std::string_view payload, const CloudRadarPage* previous,
                                                           std::string_view filterKey) {
  // An empty result from the parse, whether from bad JSON or from exceeding kMaxPayloadBytes, is
  // treated the same as a decode error.
  const auto value = json::parse(payload, kMaxPayloadBytes);
  if (!value) return refused(Refusal::decoding);
  Envelope envelope;
  try {
    envelope = Envelope::fromJson(*value);
  } catch (const json::DecodeError&) {
    return refused(Refusal::decoding);
  }
  // A frame built for another filter is refused before its kind is looked at, so not even a full
  // page from another filter is shown.
  if (envelope.filterKey != filterKey) return refused(Refusal::frame);
  // A "full" frame needs no previous page; a "full" frame without a page falls through and is
  // refused below because its kind is not "delta".
  if (envelope.kind == "full" && envelope.page) {
    RadarReconstruction result;
    result.page = std::move(envelope.page);
    return result;
  }
  if (envelope.kind != "delta" || !previous || !envelope.meta || !envelope.order || !envelope.changed) {
    return refused(Refusal::frame);
  }
  const auto& meta = *envelope.meta;
  // The comparison is between optionals, so a base revision is accepted only when it equals the
  // previous page's revision, including when both are absent.
  if (envelope.baseRevision != previous->revision) return refused(Refusal::frame);
  // A delta always announces new content.
  if (meta.revision == envelope.baseRevision) return refused(Refusal::frame);
  if (meta.game != previous->game || meta.version != previous->version || meta.scope != previous->scope ||
      meta.offset != previous->offset || meta.pageSize != previous->pageSize) {
    return refused(Refusal::frame);
  }
  // Both capture times must exist and the new one must be strictly later, so replaying an old or
  // equal-time delta is refused.
  if (!previous->capturedAt || !meta.capturedAt || *meta.capturedAt <= *previous->capturedAt) {
    return refused(Refusal::frame);
  }
  const auto limit = static_cast<std::size_t>(CloudRadarFormat::kPageSize);
  if (envelope.order->size() > limit || envelope.changed->size() > limit) return refused(Refusal::frame);

  // Duplicates are caught by numeric value rather than text, so two spellings of the same room
  // number cannot both enter the order.
  std::set<std::int64_t> orderValues;
  std::set<std::string_view> orderTexts;
  for (const auto& entry : *envelope.order) {
    if (!slots::isRoomNumber(entry)) return refused(Refusal::frame);
    if (!orderValues.insert(*roomNumberValue(entry)).second) return refused(Refusal::frame);
    orderTexts.insert(entry);
  }
  // Each changed room must appear in the order and only once; a changed room outside the order is
  // refused, not ignored.
  std::map<std::string_view, const CloudRadarRoom*> changed;
  for (const auto& room : *envelope.changed) {
    if (!orderTexts.contains(room.number)) return refused(Refusal::frame);
    if (!changed.emplace(room.number, &room).second) return refused(Refusal::frame);
  }
  // A previous page with a repeated room number cannot serve as a base, because the lookup by
  // number would be ambiguous.
  std::map<std::string_view, const CloudRadarRoom*> kept;
  for (const auto& room : previous->rooms) {
    if (!kept.emplace(room.number, &room).second) return refused(Refusal::frame);
  }

  // The new page takes every field from meta and only its rooms are rebuilt. Rooms from the
  // previous page that are missing from the order are dropped. An order entry found in neither map
  // refuses the whole frame.
  CloudRadarPage page = meta;
  page.rooms.clear();
  page.rooms.reserve(envelope.order->size());
  for (const auto& entry : *envelope.order) {
    if (const auto found = changed.find(entry); found != changed.end()) {
      page.rooms.push_back(*found->second);
    } else if (const auto old = kept.find(entry); old != kept.end()) {
      page.rooms.push_back(*old->second);
    } else {
      return refused(Refusal::frame);
    }
  }
  RadarReconstruction result;
  result.page = std::move(page);
  result.isDelta = true;
  return result;
}

// Checks in turn: the address parses and has a host, carries no credentials or fragment, and has
// an events path. Its query, if present, is bounded in size and item count, and each name is known
// and used at most once. The scheme must be https, the port absent or 443, and the host listed in
// hosts.
bool CloudRadarStreamCandidate::allowed(std::string_view address, const std::set<std::string>& hosts) {
  const auto url = platform::Url::parse(address);
  if (!url || url->host.empty()) return false;
  if (url->user || url->password || url->fragment) return false;
  static const platform::text::Pattern path("/v1/events/[a-z-]+");
  if (!path.matches(url->path)) return false;
  if (url->query) {
    if (url->query->size() > kMaxQueryBytes) return false;
    const auto items = url->queryItems();
    if (items.size() > kMaxQueryItems) return false;
    static const std::set<std::string_view> known{"period", "sort", "min", "max", "volume", "offset"};
    std::set<std::string_view> seen;
    for (const auto& item : items) {
      if (!known.contains(item.name) || !seen.insert(item.name).second) return false;
      if (item.value.size() > kMaxQueryValueBytes) return false;
    }
  }
  if (url->scheme != "https") return false;
  if (url->port && *url->port != 443) return false;
  return hosts.contains(url->host);
}

}  // namespace jix::radar
