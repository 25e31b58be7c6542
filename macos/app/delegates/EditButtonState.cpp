/*
 * Maps the editing states to and from their text names through one table, so both directions
 * agree.
 */
#include "macos/app/delegates/EditButtonState.h"

#include <array>
#include <utility>

namespace {

// Built on first use, then shared. A new state needs its own row and a larger array size in both
// places.
const std::array<std::pair<EditButtonState, const char*>, 6>& names() {
  static const std::array<std::pair<EditButtonState, const char*>, 6> all{{
      {EditButtonState::ShowDocument, "show_document"},
      {EditButtonState::DocumentClean, "document_clean"},
      {EditButtonState::DocumentDirty, "document_dirty"},
      {EditButtonState::StartEditing, "start_editing"},
      {EditButtonState::StopEditing, "stop_editing"},
      {EditButtonState::Disable, "disable"},
  }};
  return all;
}

}  // namespace

std::optional<EditButtonState> parse_edit_button_state(const std::string& name) {
  for (const auto& [state, text] : names())
    if (name == text) return state;
  return std::nullopt;
}

std::string edit_button_state_name(EditButtonState state) {
  for (const auto& [s, text] : names())
    if (s == state) return text;
  // Reached only for a value without a row.
  return {};
}
