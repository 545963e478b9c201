#pragma once

#include <string>

#include "browser/reader_bootstrap.hpp"

namespace jix::test {

// The limits the main script's wrapper declares, with the one named `name` set to `value`: all as
// they are for an empty name, and nothing when no limit has that name.
inline std::string limitsWith(const std::string& name, const std::string& value) {
  std::string limits = ReaderBootstrap::limitConstants();
  if (name.empty()) return limits;
  const auto start = limits.find(name + "=");
  if (start == std::string::npos) return "";
  const auto end = limits.find_first_of(",;", start);
  return limits.replace(start, end - start, name + "=" + value);
}

}  // namespace jix::test
