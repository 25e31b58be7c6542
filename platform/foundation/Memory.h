#pragma once
// The process's memory as the system sees it.

#include <cstdint>

namespace platform::foundation::Memory {

// Hands the memory the allocator holds free back to the system (the allocator keeps freed
// memory for reuse; after a large piece of work that is memory the process no longer needs).
void release_free_memory();

// The process's resident memory now and at its highest so far, in bytes (0 where it cannot be
// read).
int64_t resident_bytes();
int64_t peak_resident_bytes();

}  // namespace platform::foundation::Memory
