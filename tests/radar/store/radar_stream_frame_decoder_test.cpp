#include "radar/store/radar_stream_frame_decoder.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace jix::radar {
namespace {

// What a run of chunks gave: the payloads in order, and the refusal that stopped it, if any.
struct Decoded {
  std::vector<std::string> payloads;
  std::optional<RadarStreamFailure> failure;

  friend bool operator==(const Decoded&, const Decoded&) = default;
};

// Feeds the chunks through one decoder, as the stream does, stopping at the first refusal.
Decoded decode(const std::vector<std::string_view>& chunks, std::size_t limit = RadarStreamFrameDecoder::kFrameLimit) {
  RadarStreamFrameDecoder decoder;
  decoder.limit = limit;
  Decoded decoded;
  for (const auto chunk : chunks) {
    for (const char byte : chunk) {
      auto step = decoder.consume(byte);
      if (step.failure) {
        decoded.failure = step.failure;
        return decoded;
      }
      if (step.payload) decoded.payloads.push_back(*step.payload);
    }
  }
  return decoded;
}

Decoded decode(std::string_view text, std::size_t limit = RadarStreamFrameDecoder::kFrameLimit) {
  return decode(std::vector<std::string_view>{text}, limit);
}

// LF and CRLF lines, comments alone and inside frames, an empty frame, data before event, and a
// payload with a three-byte UTF-8 character.
constexpr std::string_view kSample =
    ": hello\n"
    "\n"
    "event: snapshot\n"
    "data: {\"a\":1}\n"
    "\n"
    ": keep-alive\r\n"
    "data: {\"b\":\"\xe6\x88\xb0\"}\r\n"
    "event: snapshot\r\n"
    "\r\n"
    "event: snapshot\n"
    ": between\n"
    "data: {}\n"
    "\n";

const Decoded kSampleDecoded{{"{\"a\":1}", "{\"b\":\"\xe6\x88\xb0\"}", "{}"}, std::nullopt};

TEST(RadarStreamFrameDecoder, ReadsTheSampleWhole) { EXPECT_EQ(decode(kSample), kSampleDecoded); }

TEST(RadarStreamFrameDecoder, EverySplitOfTheSampleGivesTheSamePayloads) {
  // Two chunks split at every offset: a CR apart from its LF, a UTF-8 character cut in two, a
  // field name cut from its value all happen along the way.
  for (std::size_t at = 0; at <= kSample.size(); ++at) {
    EXPECT_EQ(decode({kSample.substr(0, at), kSample.substr(at)}), kSampleDecoded) << "split at " << at;
  }
  std::vector<std::string_view> bytes;
  for (std::size_t at = 0; at < kSample.size(); ++at) bytes.push_back(kSample.substr(at, 1));
  EXPECT_EQ(decode(bytes), kSampleDecoded);
}

TEST(RadarStreamFrameDecoder, RefusesEverythingOutsideTheSubset) {
  const struct {
    const char* name;
    std::string_view text;
  } rows[] = {
      {"data without event", "data: {}\n\n"},
      {"event without data", "event: snapshot\n\n"},
      {"another event", "event: update\ndata: {}\n\n"},
      {"event without the blank", "event:snapshot\ndata: {}\n\n"},
      {"data without the blank", "event: snapshot\ndata:{}\n\n"},
      {"two data lines", "event: snapshot\ndata: {}\ndata: {}\n\n"},
      {"two event lines", "event: snapshot\nevent: snapshot\ndata: {}\n\n"},
      {"an id line", "id: 7\nevent: snapshot\ndata: {}\n\n"},
      {"a retry line", "retry: 10\n"},
      {"invalid UTF-8", "event: snapshot\ndata: \xff\n\n"},
      {"a lone CR is no line end", "event: snapshot\rdata: {}\r\r\n\n"},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(decode(row.text).failure, RadarStreamFailure::frame) << row.name;
  }
}

TEST(RadarStreamFrameDecoder, OnlyTheCarriageReturnBeforeTheLineFeedIsDropped) {
  EXPECT_EQ(decode("event: snapshot\ndata: {\"a\":\"x\ry\"}\r\n\n").payloads,
            std::vector<std::string>{"{\"a\":\"x\ry\"}"});
  EXPECT_EQ(decode("event: snapshot\ndata: {}\r\r\n\n").payloads, std::vector<std::string>{"{}\r"});
}

TEST(RadarStreamFrameDecoder, AFrameMayTakeExactlyTheLimitCountingCommentsAndLineFeeds) {
  // "event: snapshot\n" (16) + "data: {}\n" (9) + "\n" (1) after a comment line that fills the rest.
  const auto frame = [](std::size_t size) {
    std::string text(size - 26, 'x');
    text.front() = ':';
    text.back() = '\n';
    return text + "event: snapshot\ndata: {}\n\n";
  };
  ASSERT_EQ(frame(RadarStreamFrameDecoder::kFrameLimit).size(), 262'144U);
  EXPECT_EQ(decode(frame(262'144)), (Decoded{{"{}"}, std::nullopt}));
  EXPECT_EQ(decode(frame(262'145)).failure, RadarStreamFailure::oversize);
  // The count starts again after each frame, empty frames included.
  EXPECT_EQ(decode(frame(262'144) + ":\n\n" + frame(262'144)), (Decoded{{"{}", "{}"}, std::nullopt}));
  // Comment lines without an empty line keep counting.
  EXPECT_EQ(decode(std::string(100, ':') + "\n" + std::string(100, ':') + "\n", 200).failure,
            RadarStreamFailure::oversize);
}

TEST(RadarStreamFrameDecoder, StartsEachFrameAfreshAfterARefusal) {
  RadarStreamFrameDecoder decoder;
  std::optional<RadarStreamFailure> failure;
  for (const char byte : std::string_view("data: {}\n\n")) failure = decoder.consume(byte).failure;
  EXPECT_EQ(failure, RadarStreamFailure::frame);
  EXPECT_TRUE(decoder.line.empty());
  EXPECT_FALSE(decoder.event);
  EXPECT_FALSE(decoder.data);
  EXPECT_EQ(decoder.frameBytes, 0U);
}

}  // namespace
}  // namespace jix::radar
