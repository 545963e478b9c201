#pragma once

#include <string_view>

namespace jix {

// The product's display strings. `name` is the window title and the spoken name of the product
// title; it is kept as one constant so that no caller assembles it differently.
struct JixBrand {
  static constexpr std::string_view title = "Zidozid";
  static constexpr std::string_view subtitle = "電子百家補助程式";
  static constexpr std::string_view name = "Zidozid 電子百家補助程式";
};

}  // namespace jix
