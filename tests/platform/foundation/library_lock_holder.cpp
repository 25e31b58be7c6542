// A launch's claim on a library, alone: waits for a line on standard input (so that several start
// together), takes the library's lock, says on standard output what became of it ("held <pid>",
// "held-by-another <pid>" or "failed <pid>", then one line per place where it holds the lock),
// and holds it until standard input ends.
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <string>

#include "platform/foundation/LibraryLock.h"

int main(int argc, char** argv) {
  namespace pf = platform::foundation;
  if (argc != 2) {
    std::fprintf(stderr, "usage: library_lock_holder <library>\n");
    return 2;
  }
  std::string line;
  std::getline(std::cin, line);
  const pf::LibraryLock lock = pf::LibraryLock::take(argv[1]);
  const char* state = lock.state() == pf::LibraryLock::State::Held            ? "held"
                      : lock.state() == pf::LibraryLock::State::HeldByAnother ? "held-by-another"
                                                                              : "failed";
  std::printf("%s %lld\n", state,
              static_cast<long long>(lock.is_held() ? ::getpid() : lock.holder()));
  for (const auto& place : lock.places())
    std::printf("place %s\n", place.c_str());
  std::printf("end\n");
  std::fflush(stdout);
  while (std::getline(std::cin, line)) {
  }
  return 0;
}
