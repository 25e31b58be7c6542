#include "platform/foundation/Memory.h"

#include <malloc.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>

// The allocator the application links (tcmalloc) answers this; under the C library's allocator it
// is absent (null), and malloc_trim does the same work.
extern "C" void MallocExtension_ReleaseFreeMemory() __attribute__((weak));

namespace platform::foundation::Memory {

void release_free_memory() {
  if (MallocExtension_ReleaseFreeMemory)
    MallocExtension_ReleaseFreeMemory();
  else
    ::malloc_trim(0);
}

namespace {

// A "<name>: <n> kB" line of /proc/self/status.
int64_t status_bytes(std::string_view name) {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.size() > name.size() && line.compare(0, name.size(), name) == 0 &&
        line[name.size()] == ':')
      return std::strtoll(line.c_str() + name.size() + 1, nullptr, 10) * 1024;
  return 0;
}

}  // namespace

int64_t resident_bytes() {
  return status_bytes("VmRSS");
}

int64_t peak_resident_bytes() {
  return status_bytes("VmHWM");
}

}  // namespace platform::foundation::Memory
