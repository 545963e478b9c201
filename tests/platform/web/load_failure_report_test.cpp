/*
 * Checks the one-line log text a load failure report gives. A table of reports goes through
 * logText, and each row holds a name, the report's fields and the exact line expected. The rows
 * show that only the scheme, host and non-default port of each address are kept, that an HTTP
 * status comes before the error domain and code, and that a timeout replaces the error text. They
 * also show that addresses that cannot be read become a placeholder and that a line feed turns
 * into a space, so one report stays one line. Two more tests cover cutting long messages and the
 * separate HTTP error text.
 */
#include "platform/web/load_failure_report.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

namespace jix::platform::web {
namespace {

// One row: name labels the generated test, report holds the fields in aggregate order (address,
// error domain, code, message, optional HTTP status, timeout flag), and text is the exact line
// logText must return.
struct ReportCase {
  const char* name;
  LoadFailureReport report;
  const char* text;
};

// gtest calls this overload to print a failing parameter, so only the row name is shown instead of
// the report's bytes.
void PrintTo(const ReportCase& row, std::ostream* out) { *out << row.name; }

// The last two rows show that an empty domain prints as (no domain), that about:blank is reduced
// to about:, and that the escape byte is dropped while its following text stays.
const ReportCase kReportCases[] = {
    {"NameLookup",
     {"https://portal.example/lobby?token=s3cret", "g-resolver-error-quark", 0,
      "Error resolving \xE2\x80\x9Cportal.example\xE2\x80\x9D: Name or service not known", std::nullopt, false},
     "load failed: https://portal.example, g-resolver-error-quark 0: Error resolving "
     "\xE2\x80\x9Cportal.example\xE2\x80\x9D: "
     "Name or service not known"},
    {"RefusedConnectionKeepsAnOtherPort",
     {"https://127.0.0.1:8443/", "g-io-error-quark", 39, "Could not connect to 127.0.0.1: Connection refused",
      std::nullopt, false},
     "load failed: https://127.0.0.1:8443, g-io-error-quark 39: Could not connect to 127.0.0.1: Connection refused"},
    {"Certificate",
     {"https://portal.example/", "g-tls-error-quark", 2, "Unacceptable TLS certificate", std::nullopt, false},
     "load failed: https://portal.example, g-tls-error-quark 2: Unacceptable TLS certificate"},
    {"ResponseStatusBeforeTheFailure",
     {"https://portal.example/h5", "WebKitPolicyError", 102, "Frame load was interrupted", 503, false},
     "load failed: https://portal.example, HTTP 503, WebKitPolicyError 102: Frame load was interrupted"},
    {"TimeoutSaysSoInsteadOfTheCancellation",
     {"https://portal.example/", "WebKitNetworkError", 302, "Load request cancelled", std::nullopt, true},
     "load failed: https://portal.example, no answer within the load timeout"},
    {"AddressesInTheMessageLoseTheirPathAndQuery",
     {"https://portal.example/a", "WebKitNetworkError", 1,
      "Cannot load \xE2\x80\x9Chttps://cdn.example:444/p/player-42?session=abc#x\xE2\x80\x9D or "
      "https://x.example/?q=1.",
      std::nullopt, false},
     "load failed: https://portal.example, WebKitNetworkError 1: Cannot load "
     "\xE2\x80\x9Chttps://cdn.example:444\xE2\x80\x9D or "
     "https://x.example"},
    {"UnreadableAddressesAreNotRepeated",
     {"https://user:pw@bad host/?q", "d", 2, "see https://a@b@c/x?q=1 there", std::nullopt, false},
     "load failed: (unreadable address), d 2: see (unreadable address) there"},
    {"ControlCharactersCannotStartAnotherLine",
     {"about:blank", "", 3, "line one\nforged: line two\x1b[2J", std::nullopt, false},
     "load failed: about:, (no domain) 3: line one forged: line two [2J"},
};

// Empty fixture: TestWithParam only supplies GetParam() with one ReportCase per instantiation.
class LoadFailureReportTable : public testing::TestWithParam<ReportCase> {};

TEST_P(LoadFailureReportTable, NamesTheOriginTheReasonAndNoQuery) {
  EXPECT_EQ(GetParam().report.logText(), GetParam().text);
}

// The generator turns each row's name into the test name, so every name must be unique and made of
// letters, digits or underscores, as all of these are.
INSTANTIATE_TEST_SUITE_P(Reports, LoadFailureReportTable, testing::ValuesIn(kReportCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LoadFailureReport, LongMessagesAreCutBetweenCharacters) {
  // One ASCII letter, then three-byte characters: the byte limit falls inside a character.
  LoadFailureReport report{"https://portal.example/", "WebKitNetworkError", 1, "x", std::nullopt, false};
  // 200 three-byte characters after the x make a message of 601 bytes, well past the cut.
  for (int i = 0; i < 200; ++i) report.message += "\xE5\xA4\xA7";
  std::string kept = "x";
  // The expected text keeps the x and 99 whole characters, 298 bytes, so the cut lands between two
  // characters and never splits one.
  for (int i = 0; i < 99; ++i) kept += "\xE5\xA4\xA7";
  // The cut text ends in one appended three-byte marker.
  EXPECT_EQ(report.logText(), "load failed: https://portal.example, WebKitNetworkError 1: " + kept + "\xE2\x80\xA6");
}

// httpErrorLogText is a static helper for pages that answered with an error status; like logText,
// it drops the path and the query with its token.
TEST(LoadFailureReport, AnErrorPageNamesItsStatusAndOrigin) {
  EXPECT_EQ(LoadFailureReport::httpErrorLogText("https://portal.example/lobby?token=s3cret", 502),
            "page answered with HTTP 502: https://portal.example");
}

}  // namespace
}  // namespace jix::platform::web
