#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Text rules shared by the automatic action executors.
namespace jix::automation {

namespace automation_text {

// True when `text` has 1 to `maxBytes` bytes.
[[nodiscard]] bool within(std::string_view text, std::size_t maxBytes);
// True when `text` has 1 to `maxBytes` bytes, each from [A-Za-z0-9_.:-].
[[nodiscard]] bool isIdentifier(std::string_view text, std::size_t maxBytes);
// A fresh random UUID's text without its hyphens, in lowercase: 32 hexadecimal digits.
[[nodiscard]] std::string newIntentID();

}  // namespace automation_text

}  // namespace jix::automation
