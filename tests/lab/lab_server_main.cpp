// The lab's imitation server: the imitation game sites under real-looking host names, a held
// WebSocket on any path and the cloud radar's service and event stream, over HTTPS with a
// certificate of the lab's own authority. See usage() for the command lines.
#include <glib-unix.h>
#include <glib.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/text.hpp"
#include "support/imitation_server.hpp"
#include "support/lab_certificate_authority.hpp"
#include "support/radar_imitation.hpp"
#include "support/site_fixtures.hpp"

namespace {

using jix::test::ImitationRoutes;
using jix::test::ImitationServer;
using jix::test::LabCertificateAuthority;
using jix::test::RadarImitation;

// Prints both command lines, the routes file format and the radar's lab credential. main sends it
// to stdout for help and to stderr after a bad command line.
void usage(std::ostream& out) {
  out << "usage:\n"
         "  jix_lab_server --certificates DIR --host NAME [--host NAME ...]\n"
         "      writes DIR/ca.pem (the authority a client trusts), DIR/server.pem and DIR/server.key\n"
         "      for the names given (wildcards such as *.lab.test and IPv4 addresses allowed), then exits\n"
         "  jix_lab_server --serve --routes FILE --certificate DIR/server.pem --key DIR/server.key\n"
         "                 [--directory SITES] [--address 127.0.0.1] [--port 443]\n"
         "      serves until SIGINT or SIGTERM; prints \"ready\" on stdout once listening and one line per\n"
         "      request on stderr (method, host, path without query, status)\n"
         "\n"
         "FILE: {\"routes\": [{\"host\": \"portal.lab.test\", \"path\": \"/\", \"file\": \"portal.html\"}, ...],\n"
         "       \"radar\": {\"service\": \"radar.lab.test\", \"stream\": \"radar-stream.lab.test\"}}\n"
         "files are relative to SITES (default: the source tree's tests/fixtures/sites); host \"*\" is every\n"
         "host; every host serves /lib/<name> from SITES/lib/.\n"
         "\n"
         "The radar answers only the lab credential, which is fake and public: "
      << RadarImitation::kLabCredential << "\n";
}

// The value after `--name`, consumed; empty when it is missing.
std::string valueAfter(int& index, int argc, char** argv) {
  // Moves index onto the value, so main's loop continues after it. With no argument left it
  // returns empty, which main reports as a missing value, just as it does an empty argument.
  if (index + 1 >= argc) return {};
  return argv[++index];
}

// Only the outcome of make is used: exit status 1 with the error printed, or 0.
int makeCertificates(const std::string& directory, const std::vector<std::string>& hosts) {
  std::string error;
  const auto made = LabCertificateAuthority::make(directory, hosts, &error);
  if (!made) {
    std::cerr << "jix_lab_server: " << error << "\n";
    return 1;
  }
  return 0;
}

// Signal handler that stops the main loop, so serve can return.
gboolean quitLoop(gpointer loop) {
  g_main_loop_quit(static_cast<GMainLoop*>(loop));
  return G_SOURCE_REMOVE;
}

// Reads the whole routes file, checks its files against the site folder, adds the radar imitation
// when the routes ask for it, and serves until a signal arrives.
int serve(ImitationServer::Settings settings, const std::string& routesFile) {
  std::ifstream file(routesFile, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  // Only the file stream's state is checked, which shows whether the file could be opened.
  if (!file) {
    std::cerr << "jix_lab_server: cannot read " << routesFile << "\n";
    return 1;
  }
  std::string error;
  // Route files resolve against settings.directory, which is the fixtures folder unless
  // --directory changed it.
  auto routes = ImitationRoutes::read(text.str(), settings.directory, &error);
  if (!routes) {
    std::cerr << "jix_lab_server: " << routesFile << ": " << error << "\n";
    return 1;
  }
  settings.routes = std::move(*routes);
  // A radar imitation exists only when the routes file has a radar section. Its two host names are
  // printed together with the credential.
  if (settings.routes.radar) {
    settings.radar = std::make_shared<RadarImitation>();
    std::cerr << "radar on https://" << settings.routes.radar->service << " and https://"
              << settings.routes.radar->stream << ", credential " << RadarImitation::kLabCredential << "\n";
  }
  // std::endl flushes each line, so anyone reading stderr sees each request as it is answered.
  settings.log = [](const jix::test::ImitationRequestRecord& record) {
    std::cerr << record.method << " " << record.host << " " << record.path << " " << record.status << std::endl;
  };
  ImitationServer server(std::move(settings));
  if (!server.start(error)) {
    std::cerr << "jix_lab_server: " << error << "\n";
    return 1;
  }
  GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
  const guint interrupt = g_unix_signal_add(SIGINT, quitLoop, loop);
  const guint terminate = g_unix_signal_add(SIGTERM, quitLoop, loop);
  // Printed and flushed only after start succeeded, so a script waiting for it can send requests
  // at once.
  std::cout << "ready" << std::endl;
  g_main_loop_run(loop);
  g_source_remove(interrupt);
  g_source_remove(terminate);
  g_main_loop_unref(loop);
  return 0;
}

}  // namespace

// Collects every option first and then picks a mode. It exits with 0 on success or help, 1 when
// the work fails, and 2 for a bad command line.
int main(int argc, char** argv) {
  bool serveMode = false;
  std::string certificatesDirectory;
  std::vector<std::string> hosts;
  std::string routesFile;
  ImitationServer::Settings settings;
  settings.directory = jix::test::siteFixturesDirectory();
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    // Help takes effect wherever it appears and ends the run before any later option is read.
    if (option == "--help" || option == "-h") {
      usage(std::cout);
      return 0;
    }
    if (option == "--serve") {
      serveMode = true;
      continue;
    }
    // Every other option takes a value, unknown ones included, so an unknown last option is
    // reported as needing a value.
    const std::string value = valueAfter(i, argc, argv);
    if (value.empty()) {
      std::cerr << "jix_lab_server: " << option << " needs a value\n";
      usage(std::cerr);
      return 2;
    }
    if (option == "--certificates") {
      certificatesDirectory = value;
    } else if (option == "--host") {
      hosts.push_back(value);
    } else if (option == "--routes") {
      routesFile = value;
    } else if (option == "--certificate") {
      settings.certificate = value;
    } else if (option == "--key") {
      settings.key = value;
    } else if (option == "--directory") {
      settings.directory = value;
    } else if (option == "--address") {
      settings.address = value;
    } else if (option == "--port") {
      const auto port = jix::platform::text::parseInt(value);
      // Only 1 to 65535 is accepted, so port 0 cannot be asked for here and the cast below cannot
      // wrap.
      if (!port || *port < 1 || *port > 65'535) {
        std::cerr << "jix_lab_server: not a port: " << value << "\n";
        return 2;
      }
      settings.port = static_cast<std::uint16_t>(*port);
    } else {
      std::cerr << "jix_lab_server: unknown option " << option << "\n";
      usage(std::cerr);
      return 2;
    }
  }
  // Writing certificates needs a folder and at least one host without --serve, and serving needs
  // --serve with routes, certificate and key. Any other mix prints the usage.
  if (!serveMode && !certificatesDirectory.empty() && !hosts.empty()) {
    return makeCertificates(certificatesDirectory, hosts);
  }
  if (serveMode && !routesFile.empty() && !settings.certificate.empty() && !settings.key.empty()) {
    return serve(std::move(settings), routesFile);
  }
  usage(std::cerr);
  return 2;
}
