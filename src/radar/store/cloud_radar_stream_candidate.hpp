#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "radar/store/cloud_radar_page.hpp"

// The payload side of the radar's event stream: a snapshot frame carries a whole page or a delta
// against the page the same stream delivered last.
namespace jix::radar {

// Why a stream or its payload could not be used.
enum class RadarStreamFailure {
  endpoint,       // the address may not be contacted or cannot be formed
  authorization,  // the credential is unusable or was refused
  response,       // the service answered with something other than the expected reply
  frame,          // a frame or its payload cannot be used
  oversize,       // a frame grew beyond the frame size limit
};

// The stream's calls and what they take; see cloud_radar_stream_transport.hpp.
struct RadarStreamServices;
struct RadarStreamReceiveRequest;
struct RadarStreamReceiveHandlers;
struct RadarStreamOutcome;
class RadarStreamCall;

// A payload turned back into a page, or why it could not be.
struct RadarReconstruction {
  std::optional<CloudRadarPage> page;
  bool isDelta = false;
  // Set when there is no page: `decoding` when the payload is not an envelope at all (not JSON,
  // or a key missing or of the wrong type), `frame` for every other refusal.
  enum class Refusal { none, decoding, frame } refusal = Refusal::none;
};

struct CloudRadarStreamCandidate {
  // A frame's payload may not be larger than the frame itself may grow.
  static constexpr std::size_t kMaxPayloadBytes = 262'144;
  static constexpr std::size_t kMaxQueryBytes = 512;
  static constexpr std::size_t kMaxQueryItems = 6;
  static constexpr std::size_t kMaxQueryValueBytes = 64;

  // The page that `payload` describes. `previous` is the page this stream delivered last (none at
  // the start of every stream); `filterKey` the percent-encoded query of the stream's own
  // address, empty without one. The page is not checked here: the caller checks it.
  [[nodiscard]] static RadarReconstruction reconstruct(std::string_view payload, const CloudRadarPage* previous,
                                                       std::string_view filterKey);

  // Whether an event-stream address may be contacted: https on the default port to one of
  // `hosts`, path "/v1/events/<game>", no user, password or fragment, and a query of the known
  // filter items only. The credential goes with every stream request, so there is no exception
  // for plain http, not even on the loopback interface.
  [[nodiscard]] static bool allowed(std::string_view address, const std::set<std::string>& hosts);

  // Opens the event stream of one filtered page on a request of its own and reads it until the
  // service closes it, a failure ends it, or the returned call is cancelled.
  [[nodiscard]] static std::unique_ptr<RadarStreamCall> receive(const RadarStreamServices& services,
                                                                RadarStreamReceiveRequest request,
                                                                RadarStreamReceiveHandlers handlers);
  // Renews the lease `id` of the stream at `url` (only its origin is used) on a request of its own.
  [[nodiscard]] static std::unique_ptr<RadarStreamCall> renew(const RadarStreamServices& services, std::string_view url,
                                                              std::string_view proof, std::string_view id,
                                                              const std::set<std::string>& hosts,
                                                              std::function<void(RadarStreamOutcome)> onEnd);
};

}  // namespace jix::radar
