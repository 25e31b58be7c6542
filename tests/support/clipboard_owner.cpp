// Another program that owns the X clipboard, for the tests of what the application asks of it.
//
//   clipboard_owner [--offer TARGET TEXT]... [--deaf | --hold | --delay SECONDS]
//
// Takes the CLIPBOARD selection of the display that DISPLAY names, offers the given targets (and
// TARGETS, which lists them), and says on standard output "owner" once it owns the selection, then
// "request <target> <property>" for every request it receives (the property the requestor asked
// the answer to be put in), "answered <target>" for every answer it gives, and "lost" when another
// client takes the selection (it then ends). It ends when standard input ends.
//   --deaf     never answers (a hung program);
//   --hold     answers nothing until a line "answer" arrives on standard input, then answers what
//              it holds and every later request at once (a busy program whose answer comes when
//              the test says so);
//   --delay S  answers each request S seconds after it came (a slow program).
// A target it does not offer is refused, as owners do.
#include <poll.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

xcb_atom_t intern(xcb_connection_t* c, const std::string& name) {
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
      c, xcb_intern_atom(c, 0, static_cast<uint16_t>(name.size()), name.c_str()), nullptr);
  const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
  std::free(reply);
  return atom;
}

std::string atom_name(xcb_connection_t* c, xcb_atom_t atom) {
  if (atom == XCB_ATOM_NONE) return "None";
  xcb_get_atom_name_reply_t* reply =
      xcb_get_atom_name_reply(c, xcb_get_atom_name(c, atom), nullptr);
  std::string name = reply ? std::string(xcb_get_atom_name_name(reply),
                                         static_cast<size_t>(xcb_get_atom_name_name_length(reply)))
                           : "?";
  std::free(reply);
  return name;
}

void say(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

struct Held {
  xcb_selection_request_event_t request;
  Clock::time_point due;
};

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::pair<std::string, std::string>> offers;
  enum class Mode { Answer, Deaf, Hold, Delay } mode = Mode::Answer;
  double delay = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--offer" && i + 2 < argc) {
      offers.emplace_back(argv[i + 1], argv[i + 2]);
      i += 2;
    } else if (arg == "--deaf") {
      mode = Mode::Deaf;
    } else if (arg == "--hold") {
      mode = Mode::Hold;
    } else if (arg == "--delay" && i + 1 < argc) {
      mode = Mode::Delay;
      delay = std::atof(argv[++i]);
    } else {
      std::fprintf(stderr,
                   "usage: clipboard_owner [--offer TARGET TEXT]... "
                   "[--deaf | --hold | --delay SECONDS]\n");
      return 2;
    }
  }
  int screen_number = 0;
  xcb_connection_t* c = xcb_connect(nullptr, &screen_number);
  if (xcb_connection_has_error(c)) {
    std::fprintf(stderr, "clipboard_owner: no X display\n");
    return 1;
  }
  xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(c));
  for (int i = 0; i < screen_number; ++i)
    xcb_screen_next(&screens);
  const xcb_window_t root = screens.data->root;
  const xcb_window_t window = xcb_generate_id(c);
  xcb_create_window(c, XCB_COPY_FROM_PARENT, window, root, 0, 0, 1, 1, 0,
                    XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
  const xcb_atom_t clipboard = intern(c, "CLIPBOARD");
  const xcb_atom_t targets = intern(c, "TARGETS");
  std::map<xcb_atom_t, std::string> offered;
  std::vector<xcb_atom_t> listed{targets};
  for (const auto& [name, text] : offers) {
    const xcb_atom_t atom = intern(c, name);
    offered[atom] = text;
    listed.push_back(atom);
  }
  xcb_set_selection_owner(c, window, clipboard, XCB_CURRENT_TIME);
  xcb_get_selection_owner_reply_t* owner =
      xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, clipboard), nullptr);
  const bool owns = owner && owner->owner == window;
  std::free(owner);
  if (!owns) {
    std::fprintf(stderr, "clipboard_owner: could not take the clipboard\n");
    return 1;
  }
  say("owner");

  const auto answer = [&](const xcb_selection_request_event_t& r) {
    // Old clients name no property: the answer then goes into one named after the target.
    const xcb_atom_t property = r.property == XCB_ATOM_NONE ? r.target : r.property;
    bool given = true;
    if (r.target == targets) {
      xcb_change_property(c, XCB_PROP_MODE_REPLACE, r.requestor, property, XCB_ATOM_ATOM, 32,
                          static_cast<uint32_t>(listed.size()), listed.data());
    } else if (auto it = offered.find(r.target); it != offered.end()) {
      xcb_change_property(c, XCB_PROP_MODE_REPLACE, r.requestor, property, r.target, 8,
                          static_cast<uint32_t>(it->second.size()), it->second.data());
    } else {
      given = false;
    }
    xcb_selection_notify_event_t notify{};
    notify.response_type = XCB_SELECTION_NOTIFY;
    notify.time = r.time;
    notify.requestor = r.requestor;
    notify.selection = r.selection;
    notify.target = r.target;
    notify.property = given ? property : xcb_atom_t{XCB_ATOM_NONE};
    xcb_send_event(c, 0, r.requestor, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char*>(&notify));
    xcb_flush(c);
    say((given ? "answered " : "refused ") + atom_name(c, r.target));
  };

  std::deque<Held> held;
  bool released = mode != Mode::Hold;
  std::string input;
  for (;;) {
    // Before the events are read: answering asks the server for a name, and what comes while it
    // waits for the reply is queued inside the connection, where poll() below cannot see it.
    while (released && !held.empty() && held.front().due <= Clock::now()) {
      answer(held.front().request);
      held.pop_front();
    }
    while (xcb_generic_event_t* e = xcb_poll_for_event(c)) {
      const uint8_t type = e->response_type & 0x7f;
      if (type == XCB_SELECTION_REQUEST) {
        const auto& r = *reinterpret_cast<xcb_selection_request_event_t*>(e);
        say("request " + atom_name(c, r.target) + " " + atom_name(c, r.property));
        if (mode == Mode::Deaf) {
        } else if (!released || mode == Mode::Delay) {
          held.push_back(Held{r, Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                                    std::chrono::duration<double>(delay))});
        } else {
          answer(r);
        }
      } else if (type == XCB_SELECTION_CLEAR) {
        say("lost");
        std::free(e);
        xcb_disconnect(c);
        return 0;
      }
      std::free(e);
    }
    if (xcb_connection_has_error(c)) return 1;
    int wait_ms = -1;
    if (released && !held.empty())
      wait_ms = std::max(0, static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                 held.front().due - Clock::now())
                                                 .count()) +
                                1);
    pollfd fds[2] = {{xcb_get_file_descriptor(c), POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
    if (::poll(fds, 2, wait_ms) < 0) continue;
    if (fds[1].revents & (POLLIN | POLLHUP)) {
      char buffer[256];
      const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
      if (n <= 0) break;
      input.append(buffer, static_cast<size_t>(n));
      for (size_t end; (end = input.find('\n')) != std::string::npos; input.erase(0, end + 1))
        if (input.compare(0, end, "answer") == 0) {
          released = true;
          for (Held& h : held)
            h.due = Clock::now();
        }
    }
  }
  xcb_disconnect(c);
  return 0;
}
