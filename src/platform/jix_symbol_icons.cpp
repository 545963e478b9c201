/*
 * Maps platform symbol names to icon names through one constant table of 82 rows. find walks the
 * table and returns the icon of the first row whose symbol matches, iconName turns a miss into
 * kMissingIcon, and entries hands out the whole table. Several symbols share one icon, such as the
 * four rows that give "alarm-symbolic" or "security-medium-symbolic". Every returned view refers
 * to the table's static storage, so callers may keep it for the program's lifetime.
 */
#include "platform/jix_symbol_icons.hpp"

#include <array>

namespace jix {
namespace {

// Sorted by symbol name.
constexpr std::array<JixSymbolIcons::Entry, 82> kIcons{{
    {"antenna.radiowaves.left.and.right", "network-wireless-signal-none-symbolic"},
    {"arrow.clockwise", "view-refresh-symbolic"},
    {"arrow.down.circle", "go-down-symbolic"},
    {"arrow.left.arrow.right", "object-flip-horizontal-symbolic"},
    {"arrow.right", "go-next-symbolic"},
    {"arrow.triangle.2.circlepath", "media-playlist-repeat-symbolic"},
    {"arrow.up.right", "go-jump-symbolic"},
    {"arrow.uturn.backward", "edit-undo-symbolic"},
    {"bell.badge", "alarm-symbolic"},
    {"bell.badge.fill", "alarm-symbolic"},
    {"bell.fill", "preferences-system-notifications-symbolic"},
    {"binoculars.fill", "system-search-symbolic"},
    {"bolt.fill", "power-profile-performance-symbolic"},
    {"bolt.shield", "security-medium-symbolic"},
    {"bolt.shield.fill", "security-high-symbolic"},
    {"bookmark.fill", "bookmark-new-symbolic"},
    {"chart.bar.xaxis", "x-office-spreadsheet-symbolic"},
    {"chart.line.uptrend.xyaxis", "x-office-spreadsheet-symbolic"},
    {"chart.xyaxis.line", "x-office-spreadsheet-symbolic"},
    {"checkmark", "object-select-symbolic"},
    {"checkmark.circle.fill", "jix-checkmark-circle-fill-symbolic"},
    {"checkmark.seal", "emblem-ok-symbolic"},
    {"checkmark.seal.fill", "emblem-ok-symbolic"},
    {"checkmark.shield", "security-medium-symbolic"},
    {"chevron.down", "go-down-symbolic"},
    {"chevron.right", "go-next-symbolic"},
    {"chevron.up", "go-up-symbolic"},
    {"circle", "radio-symbolic"},
    {"circle.dotted.circle", "process-working-symbolic"},
    {"clock", "document-open-recent-symbolic"},
    {"clock.arrow.circlepath", "document-revert-symbolic"},
    {"clock.badge.exclamationmark", "alarm-symbolic"},
    {"creditcard.fill", "x-office-presentation-symbolic"},
    {"dot.radiowaves.left.and.right", "network-wireless-signal-excellent-symbolic"},
    {"equal.circle", "media-playlist-consecutive-symbolic"},
    {"exclamationmark.circle", "dialog-warning-symbolic"},
    {"exclamationmark.circle.fill", "emblem-important-symbolic"},
    {"exclamationmark.triangle", "dialog-warning-symbolic"},
    {"exclamationmark.triangle.fill", "dialog-warning-symbolic"},
    {"externaldrive.badge.exclamationmark", "drive-harddisk-symbolic"},
    {"eye", "view-reveal-symbolic"},
    {"eye.fill", "view-reveal-symbolic"},
    {"flag.checkered", "emoji-flags-symbolic"},
    {"flame.fill", "weather-clear-symbolic"},
    {"gamecontroller.fill", "input-gaming-symbolic"},
    {"globe", "web-browser-symbolic"},
    {"hand.tap", "input-touchpad-symbolic"},
    {"info.circle", "dialog-information-symbolic"},
    {"info.circle.fill", "dialog-information-symbolic"},
    {"line.3.horizontal.decrease", "view-list-symbolic"},
    {"link", "insert-link-symbolic"},
    {"list.bullet.rectangle", "view-list-symbolic"},
    {"location.fill", "mark-location-symbolic"},
    {"minus", "list-remove-symbolic"},
    {"number.circle", "input-dialpad-symbolic"},
    {"pause.circle", "media-playback-pause-symbolic"},
    {"pause.circle.fill", "media-playback-pause-symbolic"},
    {"pause.fill", "media-playback-pause-symbolic"},
    {"photo", "image-x-generic-symbolic"},
    {"play.circle.fill", "media-playback-start-symbolic"},
    {"play.fill", "media-playback-start-symbolic"},
    {"plus", "list-add-symbolic"},
    {"rectangle.stack", "view-paged-symbolic"},
    {"rectangle.stack.badge.minus", "view-paged-symbolic"},
    {"scope", "find-location-symbolic"},
    {"shield.fill", "security-medium-symbolic"},
    {"shield.lefthalf.filled", "security-medium-symbolic"},
    {"slider.horizontal.3", "preferences-system-symbolic"},
    {"sparkles", "starred-symbolic"},
    {"speedometer", "power-profile-balanced-symbolic"},
    {"square.grid.3x3.fill", "view-app-grid-symbolic"},
    {"stairs", "view-sort-ascending-symbolic"},
    {"star.fill", "starred-symbolic"},
    {"stop.fill", "media-playback-stop-symbolic"},
    {"suit.club.fill", "applications-games-symbolic"},
    {"suit.spade.fill", "applications-games-symbolic"},
    {"sum", "list-add-symbolic"},
    {"target", "mark-location-symbolic"},
    {"ticket.fill", "mail-attachment-symbolic"},
    {"viewfinder", "camera-web-symbolic"},
    {"waveform.path", "network-cellular-signal-excellent-symbolic"},
    {"xmark", "window-close-symbolic"},
}};

}  // namespace

// A linear scan that does not depend on the row order, so a row added out of order is still found;
// entries() still returns the rows in table order.
std::optional<std::string_view> JixSymbolIcons::find(std::string_view symbol) {
  for (const Entry& entry : kIcons) {
    // The comparison is exact and case-sensitive: "pause.fill" gives
    // "media-playback-pause-symbolic", while "Pause.fill" or "pause.fill " gives nothing. Should
    // two rows share a symbol, the earlier one wins.
    if (entry.symbol == symbol) return entry.icon;
  }
  // No row matched; iconName substitutes kMissingIcon, and callers of find decide for themselves.
  return std::nullopt;
}

// "xmark" gives "window-close-symbolic"; a symbol with no row, such as "chevron.left", gives
// "image-missing-symbolic", so the gap shows on screen rather than leaving a blank.
std::string_view JixSymbolIcons::iconName(std::string_view symbol) { return find(symbol).value_or(kMissingIcon); }

// The array converts to a span over all 82 rows in place; nothing is copied.
std::span<const JixSymbolIcons::Entry> JixSymbolIcons::entries() { return kIcons; }

}  // namespace jix
