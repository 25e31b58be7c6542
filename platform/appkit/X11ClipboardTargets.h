#pragma once
// What the owner of an X display's clipboard offers (its TARGETS), asked on an X connection of
// our own, never the toolkit's: the toolkit waits for the owner's answer on the main thread, so a
// program that is hung or busy would freeze the application for as long as the toolkit waits.

#include <string>
#include <vector>

namespace platform::appkit {

struct X11ClipboardTargets {
  enum class Outcome {
    Answered,  // the owner listed its targets
    NoOwner,   // nobody owns the clipboard
    Refused,   // the owner gave no list (an owner that knows no TARGETS offers nothing we take)
    NoAnswer,  // no answer within the limit, or the question was cancelled
    Failed,    // no display, a lost connection, an answer we cannot read
  };
  Outcome outcome = Outcome::Failed;
  std::vector<std::string> targets;  // the atoms' names, when answered

  // Whether the answer says the clipboard holds text that a paste takes.
  bool has_text() const;
};

// Asks the owner of the CLIPBOARD selection of the display (empty: the one DISPLAY names) for
// its targets, and waits for the answer at most `limit_seconds`, or until `cancel_fd` (when not
// -1) becomes readable. Blocks for as long: call it off the main thread.
X11ClipboardTargets ask_x11_clipboard_targets(const std::string& display, double limit_seconds,
                                              int cancel_fd = -1);

// Whether one of the targets is text that the toolkit's paste reads, as the toolkit itself judges
// an owner's list: UTF8_STRING, STRING, TEXT, "text/plain", and "text/uri-list" (pasted as its
// addresses); not "text/plain;charset=utf-8" alone, COMPOUND_TEXT, HTML or images.
bool targets_include_text(const std::vector<std::string>& targets);

}  // namespace platform::appkit
