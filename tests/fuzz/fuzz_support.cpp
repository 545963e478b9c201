/*
 * Shared helpers for the fuzz programs: one scratch directory per process, made on first use and
 * removed at normal exit, an open handle to it, and ways to write, read and empty folders below it
 * without fsync. Input is split into NUL-separated pieces, with placeholders replaced by values
 * the fuzzer cannot guess. `scratch()` is built from `scratchDirectory()`, and every file helper
 * goes through `scratch()`, so the directory exists before any file is touched. Any setup failure
 * prints to stderr and aborts, so no input is silently skipped.
 */
#include "fuzz/fuzz_support.hpp"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/build_config.hpp"
#include "platform/resources.hpp"

namespace jix::fuzz {
namespace {

// Aborting, rather than returning, makes the fuzzer report a broken harness as a crash.
[[noreturn]] void fail(const std::string& what) {
  std::fprintf(stderr, "fuzz harness: %s\n", what.c_str());
  std::abort();
}

std::string makeScratch() {
  std::string root = "/dev/shm";
  // Falls back to the system temporary directory when /dev/shm is missing or not writable.
  if (::access(root.c_str(), W_OK) != 0) root = std::filesystem::temp_directory_path().string();
  std::string pattern = root + "/jix-fuzz-XXXXXX";
  // mkdtemp rewrites the trailing XXXXXX in place, so `pattern` becomes the path it created.
  if (::mkdtemp(pattern.data()) == nullptr) fail("cannot create a scratch directory under " + root);
  return pattern;
}

// Owns the directory: it goes when the process ends normally.
struct Scratch {
  Scratch() : path(makeScratch()) {}
  ~Scratch() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;

  std::string path;
};

void replaceAll(std::string& text, std::string_view from, const std::string& to) {
  // The next search starts after the inserted text, so a replacement that itself holds `from` is
  // not expanded again and the loop ends.
  for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

}  // namespace

const platform::AppConfig& shippedConfig() {
  // Loaded once, on the first call; a load failure aborts rather than fuzzing against no
  // configuration.
  static const platform::AppConfig config = [] {
    std::string error;
    auto loaded = platform::AppConfig::load(platform::Resources(build::kSourceResourcesDirectory), &error);
    if (!loaded) fail("cannot load the shipped configuration: " + error);
    return *loaded;
  }();
  return config;
}

std::vector<std::string> messageBodies(std::string_view input, std::size_t maxMessages, const std::string& nonce) {
  std::vector<std::string> bodies;
  while (bodies.size() < maxMessages && !input.empty()) {
    const auto end = input.find('\0');
    std::string body(input.substr(0, end));
    // With no NUL left, the rest is the last piece. A trailing NUL leaves `input` empty, so it
    // adds no empty piece: "a\0b\0" gives {"a","b"}, but "a\0\0b" gives {"a","","b"}.
    input = end == std::string_view::npos ? std::string_view() : input.substr(end + 1);
    replaceAll(body, "{N}", nonce);
    bodies.push_back(std::move(body));
  }
  return bodies;
}

std::string stamped(std::string body, std::int64_t nowMs) {
  replaceAll(body, "{T}", std::to_string(nowMs));
  return body;
}

NoSyncCalls& noSyncCalls() {
  static NoSyncCalls calls;
  return calls;
}

const std::string& scratchDirectory() {
  // A function-local static, so its destructor removes the tree at normal process exit.
  static const Scratch directory;
  return directory.path;
}

const platform::UniqueFd& scratch() {
  static const platform::UniqueFd directory = [] {
    // CreateMissing::no, because makeScratch already created the directory.
    auto opened = platform::openRootDirectory(scratchDirectory(), platform::CreateMissing::no);
    if (!opened.ok()) fail("cannot open the scratch directory: " + opened.error.describe());
    return std::move(opened.directory);
  }();
  return directory;
}

void putFile(std::string_view relativeDirectory, std::string_view name, std::string_view bytes) {
  auto directory = platform::openDirectory(scratch(), relativeDirectory, platform::CreateMissing::yes, noSyncCalls());
  if (!directory.ok()) fail("cannot open a directory: " + directory.error.describe());
  if (const auto written = platform::replaceFile(directory.directory, name, bytes, std::nullopt, noSyncCalls());
      !written.ok()) {
    fail("cannot write the input file: " + written.error().describe());
  }
}

void clearDirectory(std::string_view relativeDirectory) {
  const std::filesystem::path directory = std::filesystem::path(scratchDirectory()) / relativeDirectory;
  std::error_code error;
  std::filesystem::remove_all(directory, error);
  // The directory is recreated only when the removal succeeded; either error aborts.
  if (!error) std::filesystem::create_directories(directory, error);
  if (error) fail("cannot clear " + directory.string() + ": " + error.message());
}

std::vector<std::pair<std::string, std::string>> putFiles(std::string_view input, std::string_view relativeDirectory,
                                                          const std::vector<std::string_view>& names) {
  clearDirectory(relativeDirectory);
  std::vector<std::pair<std::string, std::string>> written;
  if (input.empty()) return written;
  // The first byte is a bit mask: 0x05 writes names 0 and 2 only.
  const auto present = static_cast<unsigned char>(input.front());
  input.remove_prefix(1);
  for (std::size_t index = 0; index < names.size(); ++index) {
    // An absent name takes no piece, so the pieces go to the present names in order.
    if ((present & (1U << index)) == 0) continue;
    const auto end = input.find('\0');
    const std::string bytes(input.substr(0, end));
    input = end == std::string_view::npos ? std::string_view() : input.substr(end + 1);
    putFile(relativeDirectory, names[index], bytes);
    written.emplace_back(names[index], bytes);
  }
  return written;
}

std::optional<std::string> readScratchFile(std::string_view relativeDirectory, std::string_view name) {
  auto directory = platform::openDirectory(scratch(), relativeDirectory, platform::CreateMissing::no, noSyncCalls());
  if (!directory.ok()) fail("cannot open a directory: " + directory.error.describe());
  auto read = platform::readFile(directory.directory, name, 64U << 20, noSyncCalls());
  // Only a missing file answers nothing; any other failed read aborts.
  if (read.status == platform::ReadStatus::missing) return std::nullopt;
  if (read.status != platform::ReadStatus::ok) fail("cannot read " + std::string(name));
  return std::move(read.bytes);
}

}  // namespace jix::fuzz
