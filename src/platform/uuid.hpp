#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace jix::platform {

// A 128-bit universally unique identifier, in the 8-4-4-4-12 hexadecimal text form.
class Uuid {
 public:
  // The nil UUID (all zero).
  constexpr Uuid() = default;
  explicit constexpr Uuid(const std::array<std::uint8_t, 16>& bytes) : bytes_(bytes) {}

  // A random (version 4, RFC 4122 variant) UUID from the kernel's random source. Aborts the
  // process if the kernel cannot supply random bytes: identifiers and nonces built from a weak
  // source would be guessable.
  [[nodiscard]] static Uuid random();

  // Reads the 36-character 8-4-4-4-12 form with hexadecimal digits of either case. Any version
  // and variant is accepted; braces, a "urn:uuid:" prefix, missing hyphens or surrounding space
  // are not.
  [[nodiscard]] static std::optional<Uuid> parse(std::string_view text);
  [[nodiscard]] static bool isValidText(std::string_view text) { return parse(text).has_value(); }

  [[nodiscard]] std::string lowercase() const;
  [[nodiscard]] std::string uppercase() const;

  // The version number in the high nibble of byte 6.
  [[nodiscard]] int version() const { return bytes_[6] >> 4; }
  // True for the RFC 4122 variant (binary 10 in the top bits of byte 8).
  [[nodiscard]] bool isRfc4122Variant() const { return (bytes_[8] & 0xc0) == 0x80; }

  [[nodiscard]] const std::array<std::uint8_t, 16>& bytes() const { return bytes_; }

  friend bool operator==(const Uuid&, const Uuid&) = default;
  friend auto operator<=>(const Uuid&, const Uuid&) = default;

 private:
  std::array<std::uint8_t, 16> bytes_{};
};

}  // namespace jix::platform
