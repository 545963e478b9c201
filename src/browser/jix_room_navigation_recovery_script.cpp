/*
 * Assembles the machine-switch script body from validated parts. Nonce, owner, game and version
 * are checked, then written as JSON string literals into constant declarations. These are followed
 * by the command and ownership check, an install of the navigator from the module text only when
 * the frame has none, a second ownership check, and the navigator's own answer. The body uses
 * `command` and `await` without defining them, so it must run where the caller supplies both.
 */
#include "browser/jix_room_navigation_recovery_script.hpp"

#include <array>
#include <utility>

#include "browser/atg_game_page_check.hpp"
#include "browser/js_literal.hpp"
#include "platform/text.hpp"
#include "platform/web/reader_protocol.hpp"

namespace jix::JixRoomNavigationRecoveryScript {
namespace {

// The games this script drives, each with the one version accepted for it; acceptedVersion scans
// the table in order and answers with the first matching game.
constexpr std::array<std::pair<std::string_view, std::string_view>, 2> kGames = {{
    {"egyptian-mythology", "v3.4.31_3"},
    {"golden-seth", "v1.1.5_8"},
}};

}  // namespace

std::optional<std::string_view> acceptedVersion(std::string_view game) {
  for (const auto& [id, version] : kGames) {
    if (id == game) {
      return version;
    }
  }
  return std::nullopt;
}

std::optional<std::string> make(std::string_view nonce, std::string_view owner, std::string_view game,
                                std::string_view version, std::string_view reader, std::string_view atgGameOrigin) {
  if (!platform::web::reader::isNonce(nonce) || !platform::web::reader::isAlphanumericFrameID(owner)) {
    return std::nullopt;
  }
  const auto accepted = acceptedVersion(game);
  // The version must equal the table's entry exactly: "golden-seth" passes only with "v1.1.5_8",
  // and any other version of it is refused.
  if (!accepted || *accepted != version) {
    return std::nullopt;
  }
  if (platform::text::utf8ByteLength(reader) > kMaxReaderBytes || !platform::text::isValidUtf8(reader)) {
    return std::nullopt;
  }
  const auto nonceLiteral = JsLiteral::jsonString(nonce);
  const auto ownerLiteral = JsLiteral::jsonString(owner);
  const auto gameLiteral = JsLiteral::jsonString(game);
  const auto versionLiteral = JsLiteral::jsonString(version);
  const auto pageCheck = AtgGamePageCheck::condition(atgGameOrigin);
  if (!nonceLiteral || !ownerLiteral || !gameLiteral || !versionLiteral || !pageCheck) {
    return std::nullopt;
  }

  std::string script;
  script.reserve(reader.size() + 2'048);
  script += "const jixNonce=" + *nonceLiteral + ",jixOwner=" + *ownerLiteral + ",jixGame=" + *gameLiteral +
            ",jixVersion=" + *versionLiteral + ";";
  script += "\nconst page=new URL(location.href),ledger=window.__jixMobileSlotReaderV1;\n";
  // The command is checked against the constants first: a command meant for another frame,
  // nonce or game must never reach a navigator, even one that exists already.
  script +=
      "if(!(command&&command.nonce===jixNonce&&command.frameID===jixOwner&&command.game===jixGame"
      "&&command.version===jixVersion&&" +
      *pageCheck +
      "&&ledger&&typeof ledger.jixOwns==='function'&&ledger.jixOwns(jixNonce,jixOwner)===true))"
      "return {state:'blocked',reason:'changed'};\n";
  script += "let navigator=window.__jixConfirmedRoomNavigationV1;\n";
  script += "if(!navigator){\n";
  // Declaring module as undefined and jixDebugDiagnostics as false in this block means the module
  // text evaluated below sees those names set this way, whatever the page defines globally.
  script += "const module=undefined,jixDebugDiagnostics=false,profile=window.JixSlotProfiles?.fromUrl(page.href);\n";
  script +=
      "if(!(profile&&profile.id===jixGame&&profile.version===jixVersion&&profile.provider==='ATG'"
      "&&profile.origin===page.origin))return {state:'blocked',reason:'unsupported'};\n";
  script += reader;
  script += "\ninstallJixConfirmedRoomNavigation(profile,jixNonce,jixOwner,{resumeAfterReload:false});\n";
  script += "navigator=window.__jixConfirmedRoomNavigationV1;\n";
  script += "}\n";
  // Checked again even when a navigator already existed, so a navigator owned by another nonce or
  // frame is refused rather than run.
  script +=
      "if(!(navigator&&typeof navigator.jixOwns==='function'&&navigator.jixOwns(jixNonce,jixOwner)===true"
      "&&typeof navigator.execute==='function'))return {state:'blocked',reason:'changed'};\n";
  script += "return await navigator.execute(command);";
  return script;
}

}  // namespace jix::JixRoomNavigationRecoveryScript
