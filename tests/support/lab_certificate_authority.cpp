/*
 * Makes a certificate authority and one server certificate by running the openssl tool three times
 * in a chain. Each host is first turned into a subjectAltName entry, and the entries are written
 * into an extension file. Then the steps run in order: a self-signed authority with its key, a
 * server key with a signing request, and the request signed by the authority with that extension
 * file and a random serial. Each step runs only while the previous ones left `reason` empty. The
 * authority key, request and extension file are removed whether the chain succeeded or not.
 */
#include "support/lab_certificate_authority.hpp"

#include <glib.h>

#include <fstream>

#include "platform/text.hpp"
#include "support/https_test_server.hpp"

namespace jix::test {

namespace {

// A string because it goes straight into the tool's arguments, for both certificates.
constexpr const char* kValidDays = "30";

// A name goes into the extension file as it stands, where a comma or a line break would add
// names or extensions: only plain names, one leading wildcard label and IPv4 addresses pass.
std::optional<std::string> subjectAlternativeName(const std::string& host) {
  static const platform::text::Pattern address("(25[0-5]|2[0-4]\\d|1?\\d?\\d)(\\.(25[0-5]|2[0-4]\\d|1?\\d?\\d)){3}");
  static const platform::text::Pattern name(
      "(\\*\\.)?[a-z0-9]([a-z0-9-]*[a-z0-9])?(\\.[a-z0-9]([a-z0-9-]*[a-z0-9])?)*");
  if (address.matches(host)) return "IP:" + host;
  // 253 characters is the length bound of a DNS name; the pattern admits only lower-case letters.
  if (host.size() <= 253 && name.matches(host)) return "DNS:" + host;
  return std::nullopt;
}

}  // namespace

std::optional<LabCertificateAuthority> LabCertificateAuthority::make(const std::filesystem::path& directory,
                                                                     const std::vector<std::string>& hosts,
                                                                     std::string* error) {
  const auto fail = [error](std::string reason) -> std::optional<LabCertificateAuthority> {
    if (error) *error = std::move(reason);
    return std::nullopt;
  };
  if (hosts.empty()) return fail("no host names");
  std::string names;
  for (const auto& host : hosts) {
    const auto entry = subjectAlternativeName(host);
    if (!entry) return fail("not a host name: " + host);
    names += (names.empty() ? "" : ",") + *entry;
  }
  std::error_code created;
  std::filesystem::create_directories(directory, created);
  if (created) return fail("cannot make " + directory.string() + ": " + created.message());
  LabCertificateAuthority made{directory / "ca.pem", directory / "server.pem", directory / "server.key"};
  const auto authorityKey = directory / "ca.key";
  const auto request = directory / "server.csr";
  const auto extensions = directory / "server.ext";
  {
    std::ofstream file(extensions, std::ios::trunc);
    file << "subjectAltName=" << names << "\nbasicConstraints=critical,CA:FALSE\n"
         << "keyUsage=critical,digitalSignature\nextendedKeyUsage=serverAuth\n";
    if (!file) return fail("cannot write " + extensions.string());
  }
  // A serial of its own per certificate: clients remember (issuer, serial) pairs across runs.
  const std::string serial = "0x" + std::to_string(g_random_int()) + std::to_string(g_random_int());
  std::string reason =
      runOpensslTool({"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-days",
                      kValidDays, "-subj", "/CN=Jix Lab Authority", "-addext", "keyUsage=critical,keyCertSign,cRLSign",
                      "-keyout", authorityKey.string(), "-out", made.authority.string()});
  if (reason.empty()) {
    // The common name is the first host; every host is in the extension's subjectAltName.
    reason = runOpensslTool({"req", "-new", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                             "-subj", "/CN=" + hosts.front(), "-keyout", made.key.string(), "-out", request.string()});
  }
  if (reason.empty()) {
    reason = runOpensslTool({"x509", "-req", "-in", request.string(), "-CA", made.authority.string(), "-CAkey",
                             authorityKey.string(), "-set_serial", serial, "-days", kValidDays, "-extfile",
                             extensions.string(), "-out", made.certificate.string()});
  }
  std::error_code ignored;
  // Removal errors are ignored: after an early failure some of these files were never made.
  for (const auto& scratch : {authorityKey, request, extensions}) std::filesystem::remove(scratch, ignored);
  if (!reason.empty()) return fail(reason);
  return made;
}

}  // namespace jix::test
