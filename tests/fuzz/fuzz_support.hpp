#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/app_config.hpp"
#include "platform/files.hpp"

// What the fuzz programs share: the input as text, and a scratch directory for the decoders that
// read their input from a file.
namespace jix::fuzz {

inline std::string_view text(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// The site configuration the application ships with, loaded once.
const platform::AppConfig& shippedConfig();

// Reader message bodies from one input: the pieces between NUL bytes (JSON text never holds a raw
// NUL byte, so nothing is lost by the split), at most `maxMessages` of them. A page knows its
// nonce and the time, which the fuzzer cannot guess: "{N}" in a body stands for `nonce`, and
// stamped() puts the time of sending in place of "{T}".
std::vector<std::string> messageBodies(std::string_view input, std::size_t maxMessages, const std::string& nonce);
std::string stamped(std::string body, std::int64_t nowMs);

// The files of one store folder from one input: the first byte says which of `names` exist (bit i
// for name i), and the rest, split at NUL bytes, gives their contents in order (empty when the
// pieces run out). Each file that exists is written to `relativeDirectory` below the scratch
// directory, which is emptied first. Answers the bytes written, by name.
std::vector<std::pair<std::string, std::string>> putFiles(std::string_view input, std::string_view relativeDirectory,
                                                          const std::vector<std::string_view>& names);
// The bytes of `relativeDirectory`/`name` below the scratch directory, or nothing when it is missing.
// Aborts when it cannot tell.
std::optional<std::string> readScratchFile(std::string_view relativeDirectory, std::string_view name);

// The system's calls without fsync. A fuzz program writes and reads thousands of files a second;
// durability means nothing to it, and flushing each one to disk would make it a disk benchmark.
class NoSyncCalls final : public platform::SystemCalls {
 public:
  int fsync(int) override { return 0; }
};
NoSyncCalls& noSyncCalls();

// A fresh directory for this process, in memory (/dev/shm) when the machine has it, removed with
// everything in it when the process exits. Absolute.
const std::string& scratchDirectory();
// The scratch directory, open.
const platform::UniqueFd& scratch();

// Replaces `relativeDirectory`/`name` below the scratch directory with exactly `bytes`, creating the
// directory when missing. `relativeDirectory` is not empty. Aborts when it cannot: a harness that silently skips its
// input finds nothing.
void putFile(std::string_view relativeDirectory, std::string_view name, std::string_view bytes);
// Empties `relativeDirectory` below the scratch directory (creating it when missing), so that what
// one input left behind (a file moved aside, a lock, a profile's folder) neither piles up nor
// changes how the next input is read.
void clearDirectory(std::string_view relativeDirectory);

}  // namespace jix::fuzz
