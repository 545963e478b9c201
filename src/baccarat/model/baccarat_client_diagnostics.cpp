/*
 * Converts the page-client diagnostics report to and from a JSON object with four keys: globals,
 * methods, scripts and functions. The map members become JSON objects keyed by name, and because
 * std::map iterates in key order, their keys are written sorted.
 */
#include "baccarat/model/baccarat_client_diagnostics.hpp"

#include "baccarat/model/json_coding.hpp"

namespace jix::baccarat {

using namespace json_coding;

Ordered BaccaratClientDiagnostics::toJson() const {
  Ordered methodsObject = Ordered::object();
  for (const auto& [name, list] : methods) {
    methodsObject[name] = array(list);
  }
  Ordered functionsObject = Ordered::object();
  for (const auto& [name, text] : functions) {
    functionsObject[name] = text;
  }
  Ordered out = Ordered::object();
  out["globals"] = array(globals);
  out["methods"] = std::move(methodsObject);
  out["scripts"] = array(scripts);
  out["functions"] = std::move(functionsObject);
  return out;
}

BaccaratClientDiagnostics BaccaratClientDiagnostics::fromJson(const Value& value) {
  const ObjectReader reader(value);
  BaccaratClientDiagnostics report;
  report.globals = strings(reader.requireArray("globals"));
  for (const auto& [name, list] : reader.requireObject("methods").items()) {
    report.methods[name] = strings(list);
  }
  report.scripts = strings(reader.requireArray("scripts"));
  // Each function entry must be a JSON string, and the first entry that is not aborts the whole
  // decode with DecodeError.
  for (const auto& [name, text] : reader.requireObject("functions").items()) {
    auto decoded = platform::json::asString(text);
    if (!decoded) {
      throw DecodeError("functions: expected strings");
    }
    report.functions[name] = std::move(*decoded);
  }
  return report;
}

}  // namespace jix::baccarat
