// Freed memory goes back to the system when asked, and the process's resident memory is read.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "platform/foundation/Memory.h"

namespace memory = platform::foundation::Memory;

TEST(Memory, FreedMemoryGoesBackToTheSystemWhenAsked) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer's allocator keeps freed memory in quarantine";
#endif
  // 64 blocks of 1 MiB make 64 MiB. Resident memory must grow by at least 32 MiB while they live
  // and end less than 16 MiB above the start, which leaves room for other allocations.
  constexpr size_t kBlock = 1 << 20, kBlocks = 64;
  // Gives back what earlier tests freed; otherwise the blocks could reuse it and the growth would
  // look too small.
  memory::release_free_memory();
  const int64_t before = memory::resident_bytes();
  ASSERT_GT(before, 0);
  {
    std::vector<std::unique_ptr<char[]>> blocks;
    for (size_t i = 0; i < kBlocks; ++i) {
      blocks.emplace_back(new char[kBlock]);
      std::memset(blocks.back().get(), 1, kBlock);  // touched, so resident
    }
    EXPECT_GE(memory::resident_bytes(), before + static_cast<int64_t>(kBlocks * kBlock) / 2);
    EXPECT_GE(memory::peak_resident_bytes(), memory::resident_bytes());
  }
  memory::release_free_memory();
  EXPECT_LT(memory::resident_bytes(), before + static_cast<int64_t>(kBlocks * kBlock) / 4);
}
