/*
 * Identifier checks reuse the pending-action reference rule, and intent ids come from a random
 * UUID.
 */
#include "automation/automation_text.hpp"

#include <algorithm>

#include "automation/jix_pending_action.hpp"
#include "platform/uuid.hpp"

namespace jix::automation {

namespace automation_text {

bool within(std::string_view text, std::size_t maxBytes) { return !text.empty() && text.size() <= maxBytes; }

bool isIdentifier(std::string_view text, std::size_t maxBytes) {
  return pending_action_text::isReferenceText(text, maxBytes);
}

std::string newIntentID() {
  std::string text = platform::Uuid::random().lowercase();
  // Removing the four hyphens from the 36-character UUID text leaves 32 digits.
  std::erase(text, '-');
  return text;
}

}  // namespace automation_text

}  // namespace jix::automation
