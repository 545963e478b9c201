#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "radar/store/cloud_radar_stream_candidate.hpp"

namespace jix::radar {

// What one byte did to the decoder: nothing yet, a snapshot frame's payload, or a refusal.
struct RadarStreamFrameStep {
  std::optional<std::string> payload;
  std::optional<RadarStreamFailure> failure;
};

// Cuts the event stream's body into frames, one byte at a time. The grammar is a strict subset
// of server-sent events: a frame is an "event: snapshot" line and one "data: " line, in either
// order, with optional ":" comment lines, ended by an empty line. A line ends at a line feed; one
// carriage return directly before it is dropped, any other stays part of the line. Everything
// else is refused, so that a service answering something we do not understand is noticed at once
// instead of being read half-way.
//
// Memory is bounded by `limit`: a frame counts every byte since the previous frame ended (field
// lines, comments and line feeds), and one byte beyond the limit is refused with `oversize`. The
// decoder is not reset after that refusal; the caller ends the stream.
struct RadarStreamFrameDecoder {
  static constexpr std::size_t kFrameLimit = 262'144;

  std::string line;
  std::optional<std::string> event;
  std::optional<std::string> data;
  std::size_t frameBytes = 0;
  std::size_t limit = kFrameLimit;

  RadarStreamFrameStep consume(char byte);

 private:
  RadarStreamFrameStep endLine();
  RadarStreamFrameStep endFrame();
};

}  // namespace jix::radar
