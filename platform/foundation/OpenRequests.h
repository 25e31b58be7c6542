#pragma once
// Files handed to the application by a second launch. The first process listens on a socket in
// the user's runtime folder (XDG_RUNTIME_DIR, which must be the user's own and closed to others);
// a second launch sends its paths there and exits. Only a peer running as the same user is
// heard; a request is a header line and the paths, each ended by a NUL byte, at most 1 MiB.

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace platform::foundation {

class OpenRequests {
 public:
  using Handler = std::function<void(const std::vector<std::string>& paths)>;

  // The socket's path, or nothing when there is no usable runtime folder.
  static std::optional<std::string> socket_path();

  // In a launch that finds the application running: sends the paths (absolute) and answers true
  // once the running process took them. False when nothing listens (this launch is the first).
  static bool send_to_running(const std::vector<std::string>& paths, double timeout_seconds = 5);

  // In the first launch: listens, handing each request's paths to the handler on the main thread.
  // False when another process listens already or the socket cannot be made (logged).
  static bool listen(Handler handler);
  static bool is_listening();
  // Stops listening and removes the socket.
  static void stop();
};

}  // namespace platform::foundation
