// Backing the big word containers with transparent huge pages.
//
// The word tree of a large text is far larger than the cache, and its
// nodes lie all over the heap: with 4 KiB pages nearly every node of a
// descent also misses the address translation cache. With 2 MiB pages the
// translations of the whole tree fit that cache, and each page fault
// brings in 512 times as much memory. Where the system offers neither, or
// the program is not on Linux with the GNU C library, these calls do
// nothing.
#ifndef GLOSSARIN_CHECKER_HUGE_PAGES_H
#define GLOSSARIN_CHECKER_HUGE_PAGES_H

#include <cstddef>

// True when a limit on the process's address space or data size is in
// force. Sizing containers ahead of need then risks a failure that growing
// them on demand would not meet, so the callers keep to plain growth.
bool memory_is_limited();

// Asks for huge pages for the first `block_bytes` of `block`, and grows the
// heap's free end by `heap_bytes` at once, with huge pages, for the small
// allocations about to come. Both sizes should be what will surely be
// used: a huge page becomes resident as a whole when any byte of it is
// touched. Requests too small to gain much are left alone.
void use_huge_pages(void* block, std::size_t block_bytes, std::size_t heap_bytes);

#endif
