#pragma once

#include <string>

namespace jix {

// A title above its figure.
struct JixMetric {
  std::string title{};
  std::string value{};

  friend bool operator==(const JixMetric&, const JixMetric&) = default;
};

}  // namespace jix
