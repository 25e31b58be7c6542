#pragma once
// One key press as a text view's key hook sees it: the characters it types, the character of the
// key itself, and the modifier keys held.
//
// Modifiers follow the platform's key equivalents: Command is Ctrl, Option is Alt, Control is
// Meta. `characters` is what the press types (on X11 Ctrl+[ types ESC, so a key combination is
// matched by `characters_ignoring_modifiers`, the key's own character: "[" for Ctrl+[).

#include <string>

namespace platform::appkit {

// The platform's modifier flag bits.
enum ModifierFlags : unsigned {
  kShiftKeyMask = 1u << 17,
  kControlKeyMask = 1u << 18,
  kAlternateKeyMask = 1u << 19,
  kCommandKeyMask = 1u << 20,
};

struct KeyEvent {
  std::u16string characters;
  std::u16string characters_ignoring_modifiers;
  unsigned modifier_flags = 0;
  bool has(ModifierFlags flag) const { return (modifier_flags & flag) != 0; }
};

}  // namespace platform::appkit
