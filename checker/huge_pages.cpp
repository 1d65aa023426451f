#include "huge_pages.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#if defined(__linux__) && defined(__GLIBC__)
#include <malloc.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>
#define GLOSSARIN_HUGE_PAGES 1
#endif

namespace {

// Below this a range gains too few huge pages to be worth a system call.
constexpr std::size_t worth_huge_pages = std::size_t{32} << 20;

#ifdef GLOSSARIN_HUGE_PAGES

constexpr std::uintptr_t page_bytes = 4096;

// Marks the whole pages inside [begin, end) for huge pages. Pages touched
// already keep their size; untouched ones get 2 MiB pages when faulted in.
void advise_huge_pages(const void* begin, const void* end) {
    const auto first = (reinterpret_cast<std::uintptr_t>(begin) + page_bytes - 1) & ~(page_bytes - 1);
    const auto last = reinterpret_cast<std::uintptr_t>(end) & ~(page_bytes - 1);
    if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
}

// The heap's free end normally grows by a little at a time, each step a new
// memory area with small pages. Here one request of `bytes`, with mmap
// switched off, makes it grow at once; the new area is marked, and the
// request is handed back. While it is handed back, malloc is told to keep
// that much free space at the end, or it would trim the space away again.
// Setting these parameters also ends malloc's own tuning of its mmap
// threshold for the rest of the run; it stays where the reading left it.
void grow_heap_with_huge_pages(std::size_t bytes) {
    constexpr int default_top_pad = 128 * 1024;
    constexpr int default_mmap_max = 65536;
    void* const old_end = sbrk(0);
    mallopt(M_MMAP_MAX, 0);
    mallopt(M_TOP_PAD, 0);
    // volatile: the compiler would drop an allocation that is only freed.
    void* volatile probe = std::malloc(bytes);
    void* const new_end = sbrk(0);
    mallopt(M_TOP_PAD, static_cast<int>(bytes));
    std::free(probe);
    mallopt(M_TOP_PAD, default_top_pad);
    mallopt(M_MMAP_MAX, default_mmap_max);
    if (new_end > old_end) advise_huge_pages(old_end, new_end);
}

#endif

}  // namespace

bool memory_is_limited() {
#ifdef GLOSSARIN_HUGE_PAGES
    for (const int resource : {RLIMIT_AS, RLIMIT_DATA}) {
        rlimit limit{};
        if (getrlimit(resource, &limit) != 0 || limit.rlim_cur != RLIM_INFINITY) return true;
    }
#endif
    return false;
}

void use_huge_pages(void* block, std::size_t block_bytes, std::size_t heap_bytes) {
#ifdef GLOSSARIN_HUGE_PAGES
    if (block_bytes >= worth_huge_pages) advise_huge_pages(block, static_cast<char*>(block) + block_bytes);
    // malloc takes the padding as an int; a larger heap grows on from there.
    if (heap_bytes >= worth_huge_pages) grow_heap_with_huge_pages(std::min(heap_bytes, std::size_t{1} << 30));
#else
    (void)block;
    (void)block_bytes;
    (void)heap_bytes;
#endif
}
