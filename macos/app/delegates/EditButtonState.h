#pragma once
// The states of the editing flow that the preview and the editor report to the toolbar, by the
// names they pass: "show_document", "document_clean", "document_dirty", "start_editing",
// "stop_editing" and "disable".

#include <optional>
#include <string>

enum class EditButtonState {
  ShowDocument,
  DocumentClean,
  DocumentDirty,
  StartEditing,
  StopEditing,
  Disable,
};

// The state of a name; nothing for a name outside the six (letter case counts).
std::optional<EditButtonState> parse_edit_button_state(const std::string& name);
std::string edit_button_state_name(EditButtonState state);
