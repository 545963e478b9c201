/*
 * Tests turning random bytes into lowercase hex, two digits per byte, and the fill loop behind it.
 * ScriptedSource stands in for getrandom: it plays a fixed list of steps, writes 0xAB for every
 * byte it supplies and counts its calls, so each case checks both the result and that fillRandom
 * asked exactly as often as scripted.
 */
#include "platform/random.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <set>
#include <vector>

namespace jix::platform {
namespace {

TEST(RandomHex, GivesTwoLowercaseDigitsPerByteAndNeverRepeats) {
  std::set<std::string> seen;
  std::set<char> digits;
  // Two hundred draws of 24 bytes, so 48 digits each; a repeat or a missing digit would show a
  // source that does not vary.
  for (int i = 0; i < 200; ++i) {
    const auto text = randomHexOrAbort(24);
    ASSERT_EQ(text.size(), 48U);
    for (const char c : text) {
      ASSERT_TRUE((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')) << text;
      digits.insert(c);
    }
    seen.insert(text);
  }
  EXPECT_EQ(seen.size(), 200U);
  // Every digit turns up, so no nibble is fixed the way a UUID's version digit is.
  EXPECT_EQ(digits.size(), 16U);
  // Zero bytes gives an empty string, not a failure.
  EXPECT_EQ(randomHexOrAbort(0), "");
  EXPECT_EQ(randomHex(0), "");
  EXPECT_EQ(randomHex(16)->size(), 32U);
}

// A fake getrandom that answers from a script: each step either fills `count` bytes with
// 0xAB or fails with `error`.
struct Step {
  // A negative count fails with error; otherwise at most count bytes are written.
  ssize_t count;
  int error = 0;
};

class ScriptedSource {
 public:
  explicit ScriptedSource(std::vector<Step> steps) : steps_(std::move(steps)) {}

  ssize_t operator()(void* buffer, std::size_t size, unsigned /*flags*/) {
    ++calls_;
    // An exhausted script fails with EIO, so a caller that asks once too often stops instead of
    // looping.
    if (next_ == steps_.size()) {
      ADD_FAILURE() << "called again after the script ended";
      errno = EIO;
      return -1;
    }
    const Step step = steps_[next_++];
    if (step.count < 0) {
      errno = step.error;
      return -1;
    }
    // A step never writes past the requested size.
    const auto count = std::min(static_cast<std::size_t>(step.count), size);
    std::memset(buffer, 0xAB, count);
    return static_cast<ssize_t>(count);
  }

  [[nodiscard]] std::size_t calls() const { return calls_; }

 private:
  std::vector<Step> steps_;
  std::size_t next_ = 0;
  std::size_t calls_ = 0;
};

TEST(FillRandom, FillsEveryByteOrAnswersFalse) {
  struct Row {
    const char* name;
    std::vector<Step> steps;
    bool filled;
  };
  // Short answers add up to 8 (3+3+2) and EINTR is retried, while EIO, ENOSYS and an answer of
  // zero bytes all end the fill with false.
  const Row rows[] = {
      {"one call", {{8}}, true},
      {"short calls add up", {{3}, {3}, {2}}, true},
      {"an interrupted call is repeated", {{-1, EINTR}, {8}}, true},
      {"a failure after a short call", {{3}, {-1, EIO}}, false},
      {"no kernel support", {{-1, ENOSYS}}, false},
      // A source that answers nothing would otherwise be asked for ever.
      {"a call without progress", {{4}, {0}}, false},
  };
  for (const Row& row : rows) {
    std::array<std::uint8_t, 8> bytes{};
    ScriptedSource source(row.steps);
    EXPECT_EQ(fillRandom(bytes, source), row.filled) << row.name;
    // The whole script is used and nothing more, so no failing step is retried.
    EXPECT_EQ(source.calls(), row.steps.size()) << row.name;
    if (row.filled) {
      EXPECT_EQ(bytes, (std::array<std::uint8_t, 8>{0xAB, 0xAB, 0xAB, 0xAB, 0xAB, 0xAB, 0xAB, 0xAB})) << row.name;
    }
  }
}

TEST(RandomHex, GivesNothingWhenTheSourceFails) {
  // A partial fill of 2 bytes gives nullopt, not a short string.
  ScriptedSource failing(std::vector<Step>{{2}, {-1, EIO}});
  EXPECT_EQ(randomHex(8, failing), std::nullopt);

  ScriptedSource working(std::vector<Step>{{8}});
  EXPECT_EQ(randomHex(8, working), "abababababababab");
}

TEST(LowercaseHex, WritesTwoDigitsPerByte) {
  // Each byte keeps both digits, so 0x0f gives "0f" and 0xa0 gives "a0".
  const std::array<std::uint8_t, 4> bytes{0x00, 0x0f, 0xa0, 0xff};
  EXPECT_EQ(lowercaseHex(bytes), "000fa0ff");
}

}  // namespace
}  // namespace jix::platform
