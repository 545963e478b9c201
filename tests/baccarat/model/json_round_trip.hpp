#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/json.hpp"

namespace jix::baccarat::fixtures {

// Encodes, parses with the platform's strict parser and decodes again.
template <typename T>
T roundTrip(const T& value) {
  const std::string text = value.toJson().dump();
  const auto parsed = platform::json::parse(text, 1'000'000);
  EXPECT_TRUE(parsed) << text;
  return T::fromJson(*parsed);
}

}  // namespace jix::baccarat::fixtures
