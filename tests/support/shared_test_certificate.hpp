#pragma once

#include <optional>
#include <string>

#include "support/https_test_server.hpp"
#include "support/temp_dir.hpp"

namespace jix::test {

// One test certificate per test program, made on first use in a temporary directory that goes
// when the program ends. Nothing, and the reason in `error`, when it cannot be made.
inline const TestCertificate* sharedTestCertificate(std::string* error) {
  static TempDir directory;
  static std::string reason;
  static const std::optional<TestCertificate> made = TestCertificate::make(directory.path(), &reason);
  if (!made && error) *error = reason;
  return made ? &*made : nullptr;
}

}  // namespace jix::test
