// A child for the crash test: writes a note through the file helpers again and again, with
// contents of different lengths, until it is killed.
#include <cstdio>
#include <string>

#include "common/vezodazi_zazivu/helpers/FileSystem.h"
#include "platform/foundation/BuildMode.h"

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  platform::foundation::BuildMode::set("test");
  const std::string path = argv[1];
  const std::string variants[] = {std::string(120000, 'n') + "\n", std::string(30000, 'm'),
                                  std::string(200000, 'w')};
  std::puts("ready");
  std::fflush(stdout);
  for (unsigned long i = 0;; ++i) {
    if (!FileSystem::write_file(path, std::string_view(variants[i % 3]))) return 1;
  }
}
