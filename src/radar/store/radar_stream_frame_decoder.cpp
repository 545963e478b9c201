#include "radar/store/radar_stream_frame_decoder.hpp"

#include <string_view>
#include <utility>

#include "platform/text.hpp"

namespace jix::radar {

namespace {

RadarStreamFrameStep refuse(RadarStreamFailure failure) { return RadarStreamFrameStep{std::nullopt, failure}; }

}  // namespace

RadarStreamFrameStep RadarStreamFrameDecoder::consume(char byte) {
  ++frameBytes;
  if (frameBytes > limit) return refuse(RadarStreamFailure::oversize);
  if (byte != '\n') {
    line.push_back(byte);
    return {};
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  auto step = endLine();
  // Emptied after every line, also after a refusal, so the decoder never holds a stale line.
  line.clear();
  return step;
}

RadarStreamFrameStep RadarStreamFrameDecoder::endLine() {
  if (line.empty()) return endFrame();
  if (line.front() == ':') return {};
  if (!platform::text::isValidUtf8(line)) return refuse(RadarStreamFailure::frame);
  constexpr std::string_view kEvent = "event: ";
  constexpr std::string_view kData = "data: ";
  const std::string_view text(line);
  if (text.starts_with(kEvent)) {
    if (event) return refuse(RadarStreamFailure::frame);
    event = std::string(text.substr(kEvent.size()));
    return {};
  }
  if (text.starts_with(kData)) {
    if (data) return refuse(RadarStreamFailure::frame);
    data = std::string(text.substr(kData.size()));
    return {};
  }
  // Ids, retry hints and fields written without the blank are not part of this service's
  // stream; reading past them could misread what the service meant.
  return refuse(RadarStreamFailure::frame);
}

RadarStreamFrameStep RadarStreamFrameDecoder::endFrame() {
  auto taken = std::move(event);
  auto payload = std::move(data);
  event.reset();
  data.reset();
  frameBytes = 0;
  if (!taken && !payload) return {};
  if (taken == "snapshot" && payload) return RadarStreamFrameStep{std::move(payload), std::nullopt};
  return refuse(RadarStreamFailure::frame);
}

}  // namespace jix::radar
