#pragma once
// Files handed to the application by a second launch. The first process on a library listens on
// sockets named for that library, so launches on one library meet and launches on two never do; a
// second launch sends its paths there and exits. The sockets are "<identifier>-<digest>.open" in
// the user's runtime folder and "<digest>.open" in the private fallback folder (PrivateFolders.h):
// launches with a runtime folder and launches without one (su, a container) meet there. Only a
// peer running as the same user is heard; a request is a header line and the paths, each ended
// by a NUL byte, at most 1 MiB. Which process listens is decided by the library's lock
// (LibraryLock.h), taken first.

#include <functional>
#include <string>
#include <vector>

namespace platform::foundation {

class OpenRequests {
 public:
  using Handler = std::function<void(const std::vector<std::string>& paths)>;

  // What became of a hand-over: the running process took the paths; nothing listens (no process
  // runs on the library, or the one that runs is not listening yet); or it could not be handed
  // over (no private folder for the socket, or the process there did not take it in time).
  enum class Handover { Taken, NoListener, Failed };

  // The sockets for the library (the path of its package folder), the runtime folder's first;
  // none when no private folder can hold one (logged).
  static std::vector<std::string> socket_paths(const std::string& library);

  // In a launch that may find the application running on the library: sends the paths
  // (absolute) to the first socket that answers and waits up to the timeout for the running
  // process to take them.
  static Handover send_to_running(const std::string& library, const std::vector<std::string>& paths,
                                  double timeout_seconds = 5);

  // In the first launch: listens on every socket of the library that can be made, handing each
  // request's paths to the handler on the main thread. A socket that nothing answers on (left by
  // a process that ended) is replaced; one where another process listens is left to it. False
  // when no socket could be made (logged). A request whose sender stopped waiting before it was
  // taken is dropped: that launch told its user it failed.
  static bool listen(const std::string& library, Handler handler);
  static bool is_listening();
  // Stops listening and removes the socket.
  static void stop();
};

}  // namespace platform::foundation
