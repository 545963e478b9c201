#pragma once

#include <utility>
#include <variant>

namespace jix::platform {

// A store's answer to one reader message: what it took, or why it refused. `Refusal` is the
// store's own enum of reasons, each with a `name()` for a debug log line (never the message
// itself); `Accepted` is what the caller needs of a taken message, so that it reads nothing of
// the body again. Every store's intake answers with one of these rather than a bare bool.
template <typename Accepted, typename Refusal>
class IntakeResult {
 public:
  IntakeResult(Accepted accepted) : value_(std::move(accepted)) {}  // NOLINT: implicit by design
  IntakeResult(Refusal refusal) : value_(refusal) {}                // NOLINT: implicit by design

  [[nodiscard]] bool accepted() const { return std::holds_alternative<Accepted>(value_); }
  explicit operator bool() const { return accepted(); }
  // Only when accepted.
  [[nodiscard]] const Accepted& value() const { return std::get<Accepted>(value_); }
  // Only when refused.
  [[nodiscard]] Refusal refusal() const { return std::get<Refusal>(value_); }

 private:
  std::variant<Accepted, Refusal> value_;
};

}  // namespace jix::platform
