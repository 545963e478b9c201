#pragma once

#include <string>

namespace jix {

// A title above its figure.
struct JixMetric {
  std::string title{};
  std::string value{};
};

}  // namespace jix
