#pragma once
// Whether the clipboard holds text, answered at once for the validation of Paste (menus,
// toolbars, keys), never by waiting on another program.
//
// On X11 the clipboard is another program's whenever that program copied last, and the toolkit
// learns what it holds by asking that program and waiting for the answer, for seconds when the
// program is hung or busy: every validation of Paste froze the whole application (a menu opened
// ten seconds late and nothing was drawn meanwhile), again after every key the bar validates for.
// So the question goes to the owner on an X connection and a thread of our own
// (`ask_x11_clipboard_targets`), at the first need and again whenever the clipboard changes hands
// (the toolkit's change notice carries no data and fetches none); the answer is kept until the
// next change, and the observers hear of it when it comes. While the question is open, and after
// an owner that never answered, the clipboard counts as holding no text; the next validation then
// asks again. Where this process owns the clipboard, and on platforms whose toolkit knows what the
// clipboard holds without asking its owner (offscreen, Wayland), the toolkit's own data answers.
// Pasting itself, the user's command, reads the clipboard through the toolkit as ever.

#include <cstdint>
#include <functional>

class QObject;

namespace platform::appkit {

class ClipboardState {
 public:
  // How long the owner's list is awaited: as long as the toolkit awaits an owner's data when
  // pasting, so that an owner whose text a paste would get is known to hold it.
  static constexpr double kOwnerAnswerSeconds = 5.0;

  static bool has_text();

  // Runs the handler on the main thread whenever `has_text` may answer otherwise than before (the
  // clipboard changed hands, the owner's answer came), until the context is destroyed or the
  // observer removed.
  static uint64_t add_observer(QObject* context, std::function<void()> handler);
  static void remove_observer(uint64_t token);

  // Forgets the owner's answer and ignores the one still awaited (one test's clipboard owner is
  // not the next one's), and awaits answers for kOwnerAnswerSeconds again.
  static void reset_for_testing();
  static void set_owner_answer_seconds_for_testing(double seconds);
  // Whether a question to the clipboard's owner is open.
  static bool is_asking_for_testing();
};

}  // namespace platform::appkit
