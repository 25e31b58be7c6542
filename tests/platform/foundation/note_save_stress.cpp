// A child for the crash tests: saves a note in place again and again, with contents of different
// lengths, until it is killed.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/foundation/BuildMode.h"
#include "platform/foundation/FileWriter.h"

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  platform::foundation::BuildMode::set("test");
  const std::string path = argv[1];
  const std::string variants[] = {std::string(100000, 'a'), std::string(150000, 'b') + "\n",
                                  std::string(50000, 'c')};
  std::puts("ready");
  std::fflush(stdout);
  for (unsigned long i = 0;; ++i) {
    auto r = platform::foundation::FileWriter::save_note_in_place(path, variants[i % 3]);
    if (!r) {
      std::fprintf(stderr, "%s\n", r.error.c_str());
      return 1;
    }
  }
}
