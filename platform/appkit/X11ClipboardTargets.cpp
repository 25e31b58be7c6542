/*
 * Asks the clipboard owner for its target list over a short-lived xcb connection and returns the
 * names with an outcome. The question goes from a selection request, through a wait bounded by the
 * deadline and the cancel descriptor, to reading the property the owner filled. The outcome starts
 * as Failed, so an early return that sets nothing reports a failure, and Answered is set last,
 * once the names are collected.
 */
#include "platform/appkit/X11ClipboardTargets.h"

#include <poll.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>

namespace platform::appkit {

namespace {

using Clock = std::chrono::steady_clock;
using Outcome = X11ClipboardTargets::Outcome;

struct Connection {
  xcb_connection_t* c = nullptr;
  ~Connection() {
    if (c) xcb_disconnect(c);
  }
};

// xcb hands out replies and events allocated with malloc, so they are released with free rather
// than delete.
template <typename Reply>
using Owned = std::unique_ptr<Reply, decltype(&std::free)>;

template <typename Reply>
Owned<Reply> own(Reply* reply) {
  return Owned<Reply>(reply, &std::free);
}

// The 0 asks the server to create the atom if it does not exist yet. Reading the reply waits for a
// round trip, and a failed one yields XCB_ATOM_NONE.
xcb_atom_t intern(xcb_connection_t* c, const char* name) {
  auto reply = own(xcb_intern_atom_reply(
      c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::char_traits<char>::length(name)), name),
      nullptr));
  return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

// Waits for the owner's SelectionNotify to our window; answers the property it names (None for a
// refusal), or nothing when the time ran out, the question was cancelled or the connection broke.
std::optional<xcb_atom_t> await_notify(xcb_connection_t* c, xcb_window_t window,
                                       Clock::time_point deadline, int cancel_fd) {
  for (;;) {
    while (xcb_generic_event_t* e = xcb_poll_for_event(c)) {
      const auto event = own(e);
      // The top bit marks an event sent by another client, as a selection owner's answer is. The
      // mask drops it: 159 & 127 gives 31, the code of SelectionNotify.
      if ((e->response_type & 0x7f) != XCB_SELECTION_NOTIFY) continue;
      const auto* notify = reinterpret_cast<const xcb_selection_notify_event_t*>(e);
      if (notify->requestor == window) return notify->property;
    }
    if (xcb_connection_has_error(c)) return std::nullopt;
    // Recomputed on each pass, so unrelated events or an interrupted poll cannot extend the limit.
    // The cast truncates: with 0.6 ms left the result is 0 and the wait ends.
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return std::nullopt;
    pollfd fds[2] = {{xcb_get_file_descriptor(c), POLLIN, 0}, {cancel_fd, POLLIN, 0}};
    const int ready = ::poll(fds, cancel_fd >= 0 ? 2 : 1, static_cast<int>(left));
    if (ready > 0 && cancel_fd >= 0 && (fds[1].revents & (POLLIN | POLLHUP | POLLERR)))
      return std::nullopt;
  }
}

}  // namespace

bool targets_include_text(const std::vector<std::string>& targets) {
  return std::any_of(targets.begin(), targets.end(), [](const std::string& t) {
    return t == "UTF8_STRING" || t == "STRING" || t == "TEXT" || t == "text/plain" ||
           t == "text/uri-list";
  });
}

bool X11ClipboardTargets::has_text() const {
  return outcome == Outcome::Answered && targets_include_text(targets);
}

X11ClipboardTargets ask_x11_clipboard_targets(const std::string& display, double limit_seconds,
                                              int cancel_fd) {
  const Clock::time_point deadline =
      Clock::now() +
      std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(limit_seconds));
  X11ClipboardTargets out;
  if (cancel_fd >= 0) {
    pollfd cancelled{cancel_fd, POLLIN, 0};
    // A zero timeout only looks at the descriptor, so a question cancelled beforehand ends without
    // opening a connection.
    if (::poll(&cancelled, 1, 0) > 0) {
      out.outcome = Outcome::NoAnswer;
      return out;
    }
  }
  int screen_number = 0;
  Connection connection{xcb_connect(display.empty() ? nullptr : display.c_str(), &screen_number)};
  xcb_connection_t* c = connection.c;
  // xcb_connect returns a connection object even on failure, so the error state is tested instead
  // of null, and the object still needs the disconnect its holder performs.
  if (xcb_connection_has_error(c)) return out;
  xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(c));
  for (int i = 0; i < screen_number && screens.rem; ++i)
    xcb_screen_next(&screens);
  if (!screens.rem) return out;

  const xcb_atom_t clipboard = intern(c, "CLIPBOARD");
  const xcb_atom_t targets = intern(c, "TARGETS");
  const xcb_atom_t incr = intern(c, "INCR");
  // The property of our own window the owner is asked to put its list in.
  const xcb_atom_t property = intern(c, "RADODORA_CLIPBOARD_TARGETS");
  if (clipboard == XCB_ATOM_NONE || targets == XCB_ATOM_NONE || property == XCB_ATOM_NONE)
    return out;
  auto owner =
      own(xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, clipboard), nullptr));
  if (!owner) return out;
  if (owner->owner == XCB_WINDOW_NONE) {
    out.outcome = Outcome::NoOwner;
    return out;
  }

  // The window is never mapped; it exists to receive the notification and hold the property, and
  // the server destroys it when the connection closes.
  const xcb_window_t window = xcb_generate_id(c);
  xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screens.data->root, 0, 0, 1, 1, 0,
                    XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
  xcb_convert_selection(c, window, clipboard, targets, property, XCB_CURRENT_TIME);
  // xcb buffers requests, so without the flush the owner might never be asked while the wait below
  // runs out.
  xcb_flush(c);
  const std::optional<xcb_atom_t> answer = await_notify(c, window, deadline, cancel_fd);
  if (!answer) {
    out.outcome = xcb_connection_has_error(c) ? Outcome::Failed : Outcome::NoAnswer;
    return out;
  }
  if (*answer == XCB_ATOM_NONE) {
    out.outcome = Outcome::Refused;
    return out;
  }
  // A list of targets is a few dozen atoms; one of many thousands would be no list.
  auto reply = own(xcb_get_property_reply(
      c, xcb_get_property(c, 1, window, *answer, XCB_GET_PROPERTY_TYPE_ANY, 0, 16384), nullptr));
  // An INCR reply announces a transfer in pieces, which is not followed here. Atoms are 32-bit
  // items, so another format is no atom list.
  if (!reply || reply->type == incr || reply->format != 32) return out;
  const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
  // The length is in bytes: 40 bytes make 10 atoms.
  const int count = xcb_get_property_value_length(reply.get()) / 4;
  std::vector<xcb_get_atom_name_cookie_t> cookies;
  cookies.reserve(static_cast<size_t>(count));
  // All the name requests go out before the first reply is read, which avoids a round trip per
  // atom. An atom whose name cannot be fetched is left out of the list.
  for (int i = 0; i < count; ++i)
    cookies.push_back(xcb_get_atom_name(c, atoms[i]));
  for (const auto& cookie : cookies)
    if (auto name = own(xcb_get_atom_name_reply(c, cookie, nullptr)))
      out.targets.emplace_back(xcb_get_atom_name_name(name.get()),
                               static_cast<size_t>(xcb_get_atom_name_name_length(name.get())));
  out.outcome = Outcome::Answered;
  return out;
}

}  // namespace platform::appkit
