#pragma once

#include <string_view>

// The two identities every reader script carries: the web view's reader nonce and the frame id a
// reader instance chose for itself.
namespace jix::ReaderIdentity {

// 48 lowercase hexadecimal digits.
[[nodiscard]] bool isNonce(std::string_view text);
// 1 to 80 lowercase ASCII letters and digits.
[[nodiscard]] bool isFrameID(std::string_view text);

}  // namespace jix::ReaderIdentity
