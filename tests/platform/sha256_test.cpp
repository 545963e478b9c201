/*
 * Checks SHA-256 one-shot and incremental hashing against known digests, including empty input, a
 * two-block message, a million bytes and an embedded zero byte. The same inputs are fed in chunks
 * of several sizes, and a final test shows finish resets the hasher.
 */
#include "platform/sha256.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace jix::platform {
namespace {

struct Vector {
  const char* name;
  std::string input;
  const char* hex;
};

// Built once, so the million-byte input is shared by every test.
const std::vector<Vector>& knownVectors() {
  static const std::vector<Vector> vectors{
      {"Empty", "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"Abc", "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"TwoBlocks", "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {"MillionA", std::string(1'000'000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
      {"EmbeddedZeroByte", std::string("a\0b", 3), "59b271ae1bbcb1d31d41929817f4b16fb439eb4f31520b5ad1d5ce98920a7138"},
  };
  return vectors;
}

TEST(Sha256, OneShotDigestMatchesKnownVectors) {
  for (const auto& vector : knownVectors()) {
    EXPECT_EQ(sha256Hex(vector.input), vector.hex) << vector.name;
  }
}

TEST(Sha256, ByteSpanAndTextGiveTheSameDigest) {
  const std::vector<std::uint8_t> bytes{'a', 'b', 'c'};
  EXPECT_EQ(sha256Hex(bytes), sha256Hex("abc"));
  EXPECT_EQ(sha256(bytes), sha256("abc"));
}

TEST(Sha256, IncrementalHasherMatchesOneShotWhateverTheChunkSize) {
  for (const auto& vector : knownVectors()) {
    // 64 is one block, and 63 leaves each chunk one byte short of it.
    for (const std::size_t chunk : {std::size_t{1}, std::size_t{63}, std::size_t{64}, std::size_t{4096}}) {
      // Only MillionA exceeds 1000 bytes, so a million one-byte updates are skipped.
      if (chunk == 1 && vector.input.size() > 1'000) continue;
      Sha256Hasher hasher;
      for (std::size_t at = 0; at < vector.input.size(); at += chunk) {
        // substr clamps the final chunk, e.g. a million bytes in chunks of 4096 ends with 576.
        hasher.update(std::string_view(vector.input).substr(at, chunk));
      }
      EXPECT_EQ(hasher.finishHex(), vector.hex) << vector.name << " in chunks of " << chunk;
    }
  }
}

TEST(Sha256, HasherStartsOverAfterFinish) {
  Sha256Hasher hasher;
  hasher.update("junk");
  (void)hasher.finish();
  hasher.update("abc");
  // The digest is that of "abc", so the earlier "junk" was discarded by finish.
  EXPECT_EQ(hasher.finishHex(), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

}  // namespace
}  // namespace jix::platform
