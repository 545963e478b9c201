/*
 * Builds a self-invoking script that reinstalls the slot-symbol reader. The inputs are validated,
 * and the catalogue is parsed and rewritten in canonical form; the literals are then spliced into
 * fixed text around the module. In the page the script checks the address, then the slot reader's
 * ownership, then the current symbol reader. It then evaluates the module, stops the old reader,
 * installs the new one and confirms the new reader's owner and frame id; any thrown exception
 * answers failed.
 */
#include "browser/jix_symbol_refresh_script.hpp"

#include "browser/atg_game_page_check.hpp"
#include "browser/jix_room_navigation_recovery_script.hpp"
#include "browser/js_literal.hpp"
#include "platform/json.hpp"
#include "platform/text.hpp"
#include "platform/web/reader_protocol.hpp"

namespace jix::JixSymbolRefreshScript {
namespace {

// The catalogue must be an array of 1 to kMaxProfiles objects, one of them for `game`. Its
// canonical compact form is what the page receives, so the page sees exactly what was checked.
std::optional<std::string> catalogLiteral(std::string_view catalog, std::string_view game) {
  // The parse gets the same byte limit as the earlier size check; an empty array, or one with 9
  // entries, is refused here.
  auto value = platform::json::parse(catalog, kMaxCatalogBytes);
  if (!value || !value->is_array() || value->empty() || value->size() > kMaxProfiles) {
    return std::nullopt;
  }
  bool hasGame = false;
  for (const auto& entry : *value) {
    if (!entry.is_object()) {
      return std::nullopt;
    }
    const auto found = entry.find("game");
    // Entries without a string `game` are allowed as long as one entry matches, but any entry that
    // is not an object refuses the whole catalogue.
    if (found != entry.end() && found->is_string() && found->get_ref<const std::string&>() == game) {
      hasGame = true;
    }
  }
  if (!hasGame) {
    return std::nullopt;
  }
  // An exception from canonical becomes an empty result instead of reaching the caller.
  try {
    return platform::json::canonical(*value);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

}  // namespace

std::optional<std::string> make(std::string_view nonce, std::string_view owner, std::string_view game,
                                std::string_view catalog, std::string_view reader, std::string_view atgGameOrigin) {
  // Only the game is checked against the table here; its version plays no part in this script.
  if (!platform::web::reader::isNonce(nonce) || !platform::web::reader::isAlphanumericFrameID(owner) ||
      !JixRoomNavigationRecoveryScript::acceptedVersion(game)) {
    return std::nullopt;
  }
  if (catalog.size() > kMaxCatalogBytes || platform::text::utf8ByteLength(reader) > kMaxReaderBytes ||
      !platform::text::isValidUtf8(reader)) {
    return std::nullopt;
  }
  const auto profiles = catalogLiteral(catalog, game);
  if (!profiles) {
    return std::nullopt;
  }
  const auto nonceLiteral = JsLiteral::jsonString(nonce);
  const auto ownerLiteral = JsLiteral::jsonString(owner);
  const auto gameLiteral = JsLiteral::jsonString(game);
  const auto pageCheck = AtgGamePageCheck::condition(atgGameOrigin);
  if (!nonceLiteral || !ownerLiteral || !gameLiteral || !pageCheck) {
    return std::nullopt;
  }

  std::string script;
  script.reserve(reader.size() + profiles->size() + 2'048);
  script += "(()=>{try{\n  const jixNonce=" + *nonceLiteral + ",jixOwner=" + *ownerLiteral +
            ",jixGame=" + *gameLiteral + ",jixSymbolProfiles=" + *profiles + ",module=undefined;";
  script += "\n  const page=new URL(location.href);\n";
  script += "  if(!(" + *pageCheck + "))return {state:'wrong-game'};\n";
  script +=
      "  if(!(typeof window.__jixMobileSlotReaderV1?.jixOwns==='function'"
      "&&window.__jixMobileSlotReaderV1.jixOwns(jixNonce,jixOwner)===true))return {state:'wrong-owner'};\n";
  // The current symbol reader must belong to the same slot reader and be stoppable; it keeps
  // running until the new module text has been evaluated without an exception.
  script +=
      "  const old=window.__jixSlotSymbolsV1;\n"
      "  if(old&&!(typeof old.jixOwns==='function'&&old.jixOwns(jixNonce,jixOwner)===true"
      "&&typeof old.stop==='function'))return {state:'wrong-owner'};\n";
  script += reader;
  // If installJixSlotSymbols then returns anything but true, the old reader has already been
  // stopped and the answer is failed.
  script += "\n  if(old)old.stop();\n";
  script += "  if(installJixSlotSymbols(jixNonce,jixSymbolProfiles,jixOwner)!==true)return {state:'failed'};\n";
  script +=
      "  const replacement=window.__jixSlotSymbolsV1;\n"
      "  if(!(replacement&&typeof replacement.jixOwns==='function'"
      "&&replacement.jixOwns(jixNonce,jixOwner)===true&&typeof replacement.jixFrameID==='string'"
      "&&/^[a-z0-9]{1,80}$/.test(replacement.jixFrameID)))return {state:'failed'};\n";
  // The frame id returned is the replacement's own, already checked above to be 1 to 80 lowercase
  // letters and digits.
  script += "  return {state:'installed',frameID:replacement.jixFrameID};\n";
  script += "}catch(_){return {state:'failed'};}})()";
  return script;
}

}  // namespace jix::JixSymbolRefreshScript
