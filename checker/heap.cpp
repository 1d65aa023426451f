// The checker's own heap: every replaceable global operator new and
// operator delete of the glossarin binary (plain, array, sized, aligned and
// nothrow forms), made for its one short, single-threaded run.
//
// Why. Nearly all of the run's memory is small objects that live until the
// process ends: a node of the word tree, a node of the dictionary set (64
// bytes each with std::string keys) and the buffers of long words. malloc
// adds a size field to each, so a 64-byte node takes an 80-byte chunk, three
// nodes in four straddle two cache lines, and every descent of the tree
// fetches twice the lines it reads. Here a 64-byte node takes exactly one
// line, 64-byte aligned, and nothing is spent on bookkeeping per object.
//
// How.
//   - Small requests (up to small_limit bytes) come from blocks taken from
//     the system and never handed back before the process ends. A request
//     is rounded up to a multiple of 16 bytes, no more. Sizes that are a
//     multiple of 64 (and requests aligned to more than 16) are carved from
//     the bottom of the current block upwards, on 64-byte boundaries; all
//     others from its top downwards, on 16-byte boundaries. So neither kind
//     pads the other.
//   - A freed small object goes onto a free list of its exact size and is
//     handed out again to the next request of that size (a library that
//     grows a word's buffer step by step from empty frees the same sizes
//     for every word). A free without its size (rare: the sized forms are
//     what the compiler and the library call) cannot be filed and is
//     simply dropped.
//   - Middle-sized requests go to the C library's malloc, which reuses
//     freed memory of any size: a word longer than the read buffer grows
//     through sizes that differ from word to word, and exact free lists
//     would keep none of them.
//   - Large requests (large_limit bytes and more: the word vector, a huge
//     word) and requests aligned to more than 64 bytes go straight to the
//     system and straight back when freed, so that their memory is really
//     released. Middle and large objects carry a 16-byte header just below
//     them that says where their memory came from.
//   - Blocks grow geometrically from small (min_block): each is as large as
//     all the blocks before it until they hold doubling_limit, then a
//     quarter of them. So a small run stays small, most of a large one is in
//     huge pages, and a block never reserves more than a quarter of what is
//     already in use, or doubling_limit early on.
//     When a block cannot be had, halves are tried down to what the request
//     needs, so that a memory limit is met with what is really needed; then
//     the request fails, with std::bad_alloc or a null pointer as its form
//     says, after the new-handler has had its turn, and errno says ENOMEM.
//   - Where the system has mmap, blocks and large requests are mapped
//     directly, and blocks of 2 MiB and more are aligned to 2 MiB and marked
//     for transparent huge pages: the tree of a large text is far larger
//     than the cache, and 4 KiB pages would add a translation miss to nearly
//     every node of a descent. Elsewhere blocks and large requests come
//     from malloc too.
//
// What it costs. Freed small memory is reused only by requests of the same
// size and never returned to the system; the run reads, builds its tree
// and ends, which frees almost nothing small before the end. The
// current block may reserve up to a quarter more address space than is in
// use, or 8 MiB early on (untouched, so not resident; counted under strict
// overcommit); with huge pages, up to two partly used 2 MiB pages per block
// are resident whole.
// There are no locks: the checker has one thread.
//
// The build leaves this file out (GLOSSARIN_OWN_HEAP=OFF) where another
// allocator must see every allocation: under the sanitizers and valgrind.
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>

#if __has_include(<sys/mman.h>)
#include <sys/mman.h>
#endif

namespace {

using std::size_t;
using std::uintptr_t;

// The sizes below were chosen, and checked against glossarin_malloc, on a
// 15-core AMD EPYC virtual machine (32 MiB L3, 24 GiB, transparent huge
// pages in madvise mode) with
// `bash bench/run.sh small 10 100 perturb huge-after-4096`; re-tune them
// with the same command.
//
// Up to here, the blocks: tree and set nodes and the buffers of ordinary
// words. Above it a word is rare, and its buffer's size differs from its
// neighbours', which exact free lists cannot reuse.
constexpr size_t small_limit = 1024;
// From here, the system: a mapping per object is then cheap beside the
// object itself (the default threshold of glibc's malloc, for the same
// reason).
constexpr size_t large_limit = size_t{128} << 10;
constexpr size_t granule = 16;
constexpr size_t line = 64;
// The first block, and the size up to which blocks double: a run that only
// prints its usage touches a few pages of it; a run on a short text against
// a large word list (the `small` case) reaches the quarter growth, and the
// huge pages, within its first tenth.
constexpr size_t min_block = size_t{256} << 10;
constexpr size_t doubling_limit = size_t{8} << 20;
constexpr size_t huge_page = size_t{2} << 20;
// Blocks grow by a quarter at least, so this many would reach far beyond
// any address space.
constexpr size_t max_blocks = 512;

constexpr uintptr_t align_up(uintptr_t value, size_t alignment) { return (value + alignment - 1) & ~(alignment - 1); }
constexpr uintptr_t align_down(uintptr_t value, size_t alignment) { return value & ~(alignment - 1); }

// ---- The system's memory: the one place that differs by platform. -------

#if defined(MAP_ANONYMOUS)

constexpr size_t system_page = 4096;

void* map(size_t bytes) {
    void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return p == MAP_FAILED ? nullptr : p;
}

void unmap(void* p, size_t bytes) { munmap(p, bytes); }

// A mapping of `bytes` (a multiple of huge_page) that starts on a huge page
// boundary, marked for huge pages; null when the room to align it cannot
// be had, since a limit must not be spent on alignment.
void* map_huge(size_t bytes) {
    char* const wide = static_cast<char*>(map(bytes + huge_page));
    if (wide == nullptr) return nullptr;
    char* const start = reinterpret_cast<char*>(align_up(reinterpret_cast<uintptr_t>(wide), huge_page));
    const auto head = static_cast<size_t>(start - wide);
    if (head > 0) unmap(wide, head);
    unmap(start + bytes, huge_page - head);  // never empty: the head is less than a huge page
#if defined(MADV_HUGEPAGE)
    madvise(start, bytes, MADV_HUGEPAGE);
#endif
    return start;
}

#else

constexpr size_t system_page = 16;

void* map(size_t bytes) { return std::malloc(bytes); }
void unmap(void* p, size_t) { std::free(p); }
void* map_huge(size_t) { return nullptr; }

#endif

// Memory from the system, errno untouched unless it fails.
void* system_memory(size_t bytes, bool huge) {
    const int saved_errno = errno;
    void* p = huge ? map_huge(bytes) : nullptr;
    if (p == nullptr) p = map(bytes);
    if (p != nullptr) errno = saved_errno;
    else errno = ENOMEM;
    return p;
}

// ---- Middle and large requests: malloc, or the system. -----------------

// Just below every middle or large object: where its memory starts, and
// the length of its mapping (0 when it came from malloc).
struct outside_header {
    void* base;
    size_t mapped_length;
};

void* allocate_outside(size_t size, size_t alignment) {
    const bool mapped = size >= large_limit || alignment > line;
    if (alignment < (mapped ? line : granule)) alignment = mapped ? line : granule;
    // Room for the header and for moving the object up to its alignment.
    const size_t extra = sizeof(outside_header) + (alignment > granule ? alignment : 0);
    if (size > SIZE_MAX - extra - system_page) return errno = ENOMEM, nullptr;
    const size_t length = mapped ? align_up(size + extra, system_page) : size + extra;
    char* const base = static_cast<char*>(mapped ? system_memory(length, false) : std::malloc(length));
    if (base == nullptr) return errno = ENOMEM, nullptr;
    char* const object =
        reinterpret_cast<char*>(align_up(reinterpret_cast<uintptr_t>(base) + sizeof(outside_header), alignment));
    *reinterpret_cast<outside_header*>(object - sizeof(outside_header)) = {base, mapped ? length : 0};
    return object;
}

void free_outside(void* object) {
    const outside_header header =
        *reinterpret_cast<outside_header*>(static_cast<char*>(object) - sizeof(outside_header));
    const int saved_errno = errno;
    if (header.mapped_length == 0)
        std::free(header.base);
    else
        unmap(header.base, header.mapped_length);
    errno = saved_errno;
}

// ---- Small requests: blocks, carved from both ends, and free lists. ------

struct block {
    uintptr_t begin, end;
};

struct free_object {
    free_object* next;
};

struct small_heap {
    block blocks[max_blocks];
    size_t block_count;
    size_t reserved;           // the bytes of every block so far
    uintptr_t bottom, top;     // the free middle of the current block
    free_object* free_lists[small_limit / granule + 1];
};

constinit small_heap heap{};

// Takes a new block with room for `bytes` from the bottom (64-byte
// aligned) and from the top alike. The block before is given up, with
// whatever was left in its middle. errno is untouched unless it fails:
// the sizes tried before the one that fits each set it.
bool grow(size_t bytes) {
    if (heap.block_count == max_blocks) return errno = ENOMEM, false;
    const size_t needed = align_up(bytes + line, system_page);
    size_t size = heap.reserved < doubling_limit ? heap.reserved : heap.reserved / 4;
    if (size < min_block) size = min_block;
    if (size >= huge_page) size = align_down(size, huge_page);
    const int saved_errno = errno;
    for (;;) {
        if (size < needed) size = needed;
        void* const p = system_memory(size, size >= huge_page && size % huge_page == 0);
        if (p != nullptr) {
            errno = saved_errno;
            const auto begin = reinterpret_cast<uintptr_t>(p);
            heap.blocks[heap.block_count++] = {begin, begin + size};
            heap.reserved += size;
            heap.bottom = align_up(begin, line);
            heap.top = align_down(begin + size, granule);
            return true;
        }
        if (size == needed) return false;
        size /= 2;
    }
}

// What a small request takes: its size rounded to 16 bytes, or to 64 when
// it asks for more than 16-byte alignment. The free, which gets the same
// size and alignment, files the object under the same size.
size_t small_size(size_t size, size_t alignment) {
    const size_t rounded = align_up(size == 0 ? 1 : size, granule);
    return alignment > granule ? align_up(rounded, line) : rounded;
}

void* allocate_small(size_t size, size_t alignment) {
    const size_t rounded = small_size(size, alignment);
    free_object*& list = heap.free_lists[rounded / granule];
    if (list != nullptr) {
        free_object* const reused = list;
        list = reused->next;
        return reused;
    }
    if (heap.top - heap.bottom < rounded && !grow(rounded)) return nullptr;
    // Multiples of 64, the over-aligned requests among them, from the bottom.
    if (rounded % line == 0) {
        const uintptr_t p = heap.bottom;
        heap.bottom += rounded;
        return reinterpret_cast<void*>(p);
    }
    heap.top -= rounded;
    return reinterpret_cast<void*>(heap.top);
}

void free_small(void* object, size_t size, size_t alignment) {
    free_object*& list = heap.free_lists[small_size(size, alignment) / granule];
    auto* const freed = static_cast<free_object*>(object);
    freed->next = list;
    list = freed;
}

bool in_blocks(const void* object) {
    const auto address = reinterpret_cast<uintptr_t>(object);
    for (size_t i = heap.block_count; i-- > 0;)
        if (address >= heap.blocks[i].begin && address < heap.blocks[i].end) return true;
    return false;
}

// ---- The forms of operator new and delete. -------------------------------

bool is_small(size_t size, size_t alignment) { return size <= small_limit && alignment <= line; }

void* try_allocate(size_t size, size_t alignment) {
    return is_small(size, alignment) ? allocate_small(size, alignment) : allocate_outside(size, alignment);
}

// What every throwing form does: try, let the new-handler free memory, and
// try again, or throw when there is no handler.
void* allocate(size_t size, size_t alignment) {
    for (;;) {
        if (void* p = try_allocate(size, alignment)) return p;
        const std::new_handler handler = std::get_new_handler();
        if (handler == nullptr) throw std::bad_alloc();
        handler();
    }
}

void* allocate_or_null(size_t size, size_t alignment) noexcept {
    try {
        return allocate(size, alignment);
    } catch (...) {
        return nullptr;
    }
}

void release_sized(void* object, size_t size, size_t alignment) noexcept {
    if (object == nullptr) return;
    if (is_small(size, alignment))
        free_small(object, size, alignment);
    else
        free_outside(object);
}

// Without its size a small object cannot be filed: it is dropped.
void release_unsized(void* object, size_t alignment) noexcept {
    if (object == nullptr) return;
    if (alignment > line || !in_blocks(object)) free_outside(object);
}

constexpr size_t plain = __STDCPP_DEFAULT_NEW_ALIGNMENT__;

size_t alignment_of(std::align_val_t alignment) { return static_cast<size_t>(alignment); }

}  // namespace

void* operator new(size_t size) { return allocate(size, plain); }
void* operator new[](size_t size) { return allocate(size, plain); }
void* operator new(size_t size, const std::nothrow_t&) noexcept { return allocate_or_null(size, plain); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return allocate_or_null(size, plain); }
void* operator new(size_t size, std::align_val_t a) { return allocate(size, alignment_of(a)); }
void* operator new[](size_t size, std::align_val_t a) { return allocate(size, alignment_of(a)); }
void* operator new(size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
    return allocate_or_null(size, alignment_of(a));
}
void* operator new[](size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
    return allocate_or_null(size, alignment_of(a));
}

void operator delete(void* p) noexcept { release_unsized(p, plain); }
void operator delete[](void* p) noexcept { release_unsized(p, plain); }
void operator delete(void* p, size_t size) noexcept { release_sized(p, size, plain); }
void operator delete[](void* p, size_t size) noexcept { release_sized(p, size, plain); }
void operator delete(void* p, const std::nothrow_t&) noexcept { release_unsized(p, plain); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { release_unsized(p, plain); }
void operator delete(void* p, std::align_val_t a) noexcept { release_unsized(p, alignment_of(a)); }
void operator delete[](void* p, std::align_val_t a) noexcept { release_unsized(p, alignment_of(a)); }
void operator delete(void* p, size_t size, std::align_val_t a) noexcept { release_sized(p, size, alignment_of(a)); }
void operator delete[](void* p, size_t size, std::align_val_t a) noexcept { release_sized(p, size, alignment_of(a)); }
void operator delete(void* p, std::align_val_t a, const std::nothrow_t&) noexcept {
    release_unsized(p, alignment_of(a));
}
void operator delete[](void* p, std::align_val_t a, const std::nothrow_t&) noexcept {
    release_unsized(p, alignment_of(a));
}
