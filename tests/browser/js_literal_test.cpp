/*
 * Tests JsLiteral's three writers, each of which returns std::nullopt when it cannot write the
 * input as a literal. The single-quoted string writer, the JSON string writer and the
 * regular-expression writer are first checked for their exact output on tables of inputs. Where
 * node is installed, each literal is then evaluated on its own in a fresh vm context. It must give
 * back the original value and must not run injected code.
 */
#include "browser/js_literal.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "support/node_runner.hpp"

namespace jix {
namespace {

// One table row; an empty expected value means the writer must refuse the input.
struct LiteralCase {
  const char* name;
  std::string input;
  std::optional<std::string> expected;
};

TEST(JsLiteral, WritesSingleQuotedStringsThatCannotEndEarly) {
  const LiteralCase cases[] = {
      {"origin", "https://a.example", "'https://a.example'"},
      {"quote", "a'b", R"('a\'b')"},
      {"backslash", R"(a\b)", R"('a\\b')"},
      {"backslash before quote", R"(a\')", R"('a\\\'')"},
      {"line feed and carriage return", "a\nb\rc", R"('a\x0ab\x0dc')"},
      {"delete", "a\x7f", R"('a\x7f')"},
      {"line separator", "a\u2028b\u2029", R"('a\u2028b\u2029')"},
      {"other text kept", "新局", "'新局'"},
      {"empty", "", "''"},
      {"invalid UTF-8", "a\xff", std::nullopt},
  };
  for (const auto& row : cases) {
    EXPECT_EQ(JsLiteral::singleQuoted(row.input), row.expected) << row.name;
  }
}

TEST(JsLiteral, WritesJsonStrings) {
  EXPECT_EQ(JsLiteral::jsonString(R"(a"b\c)"), R"("a\"b\\c")");
  EXPECT_EQ(JsLiteral::jsonString("golden-seth"), R"("golden-seth")");
  // "a\xc3" ends partway through a UTF-8 sequence, so no JSON string is written.
  EXPECT_EQ(JsLiteral::jsonString("a\xc3"), std::nullopt);
}

TEST(JsLiteral, WritesRegularExpressionLiteralsWithEverySlashEscaped) {
  const LiteralCase cases[] = {
      {"origin pattern", R"(^https://rsg-web[0-9]{2}\.rsg\.example$)",
       R"(/^https:\/\/rsg-web[0-9]{2}\.rsg\.example$/)"},
      {"escaped slash kept", R"(a\/b)", R"(/a\/b/)"},
      {"escaped backslash then slash", R"(a\\/b)", R"(/a\\\/b/)"},
      {"slash in a class", "[/]", R"(/[\/]/)"},
      {"closing bracket escaped in a class", R"([\]/])", R"(/[\]\/]/)"},
      {"empty reads as a comment", "", std::nullopt},
      {"leading star opens a comment", "*/x", std::nullopt},
      {"lone trailing backslash", R"(a\)", std::nullopt},
      {"open class", "[a/", std::nullopt},
      {"escaped bracket leaves no class open", R"(\[a/)", R"(/\[a\//)"},
      {"line feed", "a\nb", std::nullopt},
      {"escaped line feed", "a\\\nb", std::nullopt},
      {"line separator", "a\u2028", std::nullopt},
      {"invalid UTF-8", "a\xff", std::nullopt},
  };
  for (const auto& row : cases) {
    EXPECT_EQ(JsLiteral::regex(row.input), row.expected) << row.name;
  }
}

// The engine, not the writer, decides where a literal ends: each literal is evaluated on its own
// and must give back exactly the value, or a regular expression with the pattern's own source.
TEST(JsLiteral, LiteralsEvaluateToTheirValueInAJavaScriptEngine) {
  if (!test::nodeAvailable()) {
    GTEST_SKIP() << "node is not installed";
  }
  // The first string tries to close its quote and run code, and the second pattern tries to end
  // the regex early and do the same. Either success would show up as globalThis.hit in the case's
  // context.
  const std::string strings[] = {"x');globalThis.hit=1;('", "a\\", "\\'", "a\u2028b", "</script>", "新局\n"};
  const std::string patterns[] = {R"(^https://rsg-web[0-9]{2}\.rsg\.example$)", "x/;globalThis.hit=1;//", "[/]",
                                  R"(\\/)", R"([\]/]+)"};
  nlohmann::json cases = nlohmann::json::array();
  for (const auto& value : strings) {
    // Each value goes through both string writers, and the engine result is compared with the raw
    // value.
    cases.push_back({{"literal", *JsLiteral::singleQuoted(value)}, {"value", value}, {"kind", "string"}});
    cases.push_back({{"literal", *JsLiteral::jsonString(value)}, {"value", value}, {"kind", "string"}});
  }
  for (const auto& pattern : patterns) {
    cases.push_back({{"literal", *JsLiteral::regex(pattern)}, {"value", pattern}, {"kind", "regex"}});
  }
  // The cases reach node as JSON, so each literal arrives as a plain string. Each literal is
  // wrapped in parentheses so it evaluates as an expression, and it runs in its own context so one
  // case's hit flag cannot reach another.
  const std::string program = "const cases = " + cases.dump() + ";\n" + R"JS(
const vm = require('vm');
const failures = [];
for (const c of cases) {
  const context = vm.createContext({});
  let value;
  try { value = vm.runInContext('(' + c.literal + ')', context); } catch (e) { failures.push(c.literal + ': ' + e); continue; }
  if (context.hit) failures.push(c.literal + ': ran code');
  if (c.kind === 'string' && value !== c.value) failures.push(c.literal + ': wrong value');
  // Engines differ in whether a source shows "/" escaped; the pattern is the same either way.
  const plain = (source) => source.replaceAll('\\/', '/');
  if (c.kind === 'regex' && plain(value.source) !== plain(new RegExp(c.value).source)) failures.push(c.literal + ': wrong source');
}
process.stdout.write(JSON.stringify(failures));
)JS";
  std::string diagnostics;
  // An empty result fails the test with node's diagnostics. Otherwise the output is the JSON array
  // of failures, so "[]" means every literal passed.
  const auto output = test::runNode(program, &diagnostics);
  ASSERT_TRUE(output) << diagnostics;
  EXPECT_EQ(*output, "[]");
}

}  // namespace
}  // namespace jix
