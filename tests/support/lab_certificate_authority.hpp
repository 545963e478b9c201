#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace jix::test {

// A certificate authority made on the fly for the lab, and one server certificate it signs for
// the lab's host names, made with the openssl tool. A client trusts `authority` (ca.pem) only;
// the authority's key is removed once the server certificate is signed, so the trusted authority
// can vouch for nothing else.
struct LabCertificateAuthority {
  std::filesystem::path authority;    // ca.pem
  std::filesystem::path certificate;  // server.pem
  std::filesystem::path key;          // server.key

  // Writes the three files into `directory`, for `hosts`: DNS names, wildcards of one label
  // ("*.lab.test") or IPv4 addresses. Returns nullopt and a reason when a host is none of these,
  // or the tool is missing or fails.
  [[nodiscard]] static std::optional<LabCertificateAuthority> make(const std::filesystem::path& directory,
                                                                   const std::vector<std::string>& hosts,
                                                                   std::string* error);
};

}  // namespace jix::test
