#pragma once

#include <filesystem>

namespace jix::test {

// A fresh directory under the system's temporary folder, removed with everything in it when the
// guard goes away.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  [[nodiscard]] const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace jix::test
