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
//   - A run's first small requests, up to spans_from bytes, go to malloc
//     (below), so that a short run keeps no partly used span per class.
//   - Small requests (up to small_limit bytes, aligned to at most that) are
//     rounded up to a size class: a multiple of 16 bytes and of their
//     alignment. Each class is carved, upwards and in order, from spans of
//     span_bytes that hold that class alone and are aligned to their size,
//     so every object of a class is aligned to the largest power of two
//     dividing the class (64 for a tree node).
//   - The span map says, for any address, which class its span holds, or
//     that it is not in a span. So a free needs no size: every free of an
//     object in a span, sized or not, puts it on its class's free list, and
//     the next request of that class takes it back. A sized free whose size does not
//     belong to that class is a caller's fault; it stops the process with a
//     message instead of filing the object under another size. So does a
//     second free of the span object freed last in its class (of any freed
//     span object, under AddressSanitizer).
//   - Spans are cut in order from regions, taken from malloc while small
//     and from the system after, and never handed back before the process
//     ends. Regions grow with the heap: each
//     is as large as all before it until they hold doubling_limit, then a
//     quarter of them; when one cannot be had, halves are tried down to a
//     single span, so that a memory limit is met with what is really
//     needed. Nothing in the heap is bounded in number.
//   - Middle-sized requests go to the C library's malloc, which reuses freed
//     memory of any size: a word longer than the read buffer grows through
//     sizes that differ from word to word, which exact classes would keep
//     apart. So does a small request when the system has no span left to
//     give: malloc may still hold memory the system would no longer give.
//     Large requests (large_limit bytes and more: the word vector, a
//     huge word) and those aligned to more than small_limit go straight to
//     the system and straight back when freed. Both carry a header just
//     below the object that says where its memory came from.
//   - A failed request lets the new-handler free memory and tries again;
//     then it fails as its form says, std::bad_alloc or a null pointer
//     (the nothrow forms never throw), with errno ENOMEM. A request that
//     succeeds leaves errno alone.
//   - Huge pages, where the system has them, only once the spans hold
//     huge_from, and only while they pay: the heap times the first touch
//     of fresh spans, and asks for a huge page only while the huge pages so
//     far have cost less than the small faults they replaced. A
//     huge page is resident whole, so before huge_from the newest would
//     be mostly empty; and when the kernel must compact or reclaim memory
//     to find one, or on a virtual machine the host must back it afresh,
//     one fault can cost more than all the small ones it saves.
//   - Under AddressSanitizer every byte that is not part of a live object
//     (the unused rest of a span or region, a freed object, a redzone after
//     each small object, the header and padding around any other) is
//     poisoned, so a use after free, a double free or
//     an overflow is reported as under malloc; the regions are roots for
//     the leak checker, since the objects in them point at malloc's.
//
// What it costs. Freed small memory is reused only by requests of the same
// class and never returned to the system; the run reads, builds its tree
// and ends, which frees almost nothing small before the end. Each class
// holds one partly carved span, of which only the pages reached are
// resident; a region reserves address space ahead of use (untouched, so not
// resident; counted under a limit on the address space). A free looks its
// object up in the span map; the spans that are timed cost two reads of
// the clock each. Pages are taken to be 4 KiB.
// There are no locks: the checker has one thread.
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <chrono>
#include <new>

#if __has_include(<sys/mman.h>)
#include <sys/mman.h>
#endif

#if defined(__SANITIZE_ADDRESS__)
#define GLOSSARIN_HEAP_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define GLOSSARIN_HEAP_ASAN 1
#endif
#endif
#if defined(GLOSSARIN_HEAP_ASAN)
#include <sanitizer/asan_interface.h>
#include <sanitizer/common_interface_defs.h>
#include <sanitizer/lsan_interface.h>
#endif

namespace {

using std::size_t;
using std::uintptr_t;

static_assert(sizeof(void*) == 8, "the span map covers a 64-bit address space of 48 bits");

// Up to here, spans: tree and set nodes and the buffers of ordinary words.
// Above it a word is rare, and its buffer's size differs from its
// neighbours', which exact classes cannot reuse.
constexpr size_t small_limit = 1024;
// From here, the system: a mapping per object is then cheap beside the
// object itself (the default threshold of glibc's malloc, for the same
// reason).
constexpr size_t large_limit = size_t{128} << 10;
constexpr size_t granule = 16;
constexpr size_t class_count = small_limit / granule + 1;  // class 0: not small
// Large enough that a class's leftover at the end of a span (less than one
// object) is small beside it; small enough that the classes of a short run
// share one small region.
constexpr size_t span_bytes = size_t{16} << 10;
// The first region, and the size up to which regions double.
constexpr size_t min_region = size_t{64} << 10;
constexpr size_t doubling_limit = size_t{8} << 20;
// Small requests go to malloc until they have asked for this much: a
// short run then has no partly used span for each class it uses, and its
// few objects pay malloc's header and the heap's instead. Re-tune with
// `bash bench/peak_sweep.sh`, whose short texts show a short run's peak.
constexpr size_t spans_from = size_t{128} << 10;
// Huge pages, once this much is in spans. A huge page is resident whole
// from its first byte on, so the newest one is mostly empty for a while:
// from here that costs less than what the spans save on malloc's headers.
// Re-tune with `bash bench/peak_sweep.sh`, which fails where the peak
// passes the textbook checker's by more than its LIMIT.
constexpr size_t huge_page = size_t{2} << 20;
constexpr size_t huge_from = size_t{16} << 20;

constexpr uintptr_t align_up(uintptr_t value, size_t alignment) { return (value + alignment - 1) & ~(alignment - 1); }
constexpr uintptr_t align_down(uintptr_t value, size_t alignment) { return value & ~(alignment - 1); }
// A zero-size object still takes a byte, so that it lies inside its
// memory and never at the start of someone else's, and a live one is
// never taken for a freed one.
constexpr size_t bytes_of(size_t size) { return size == 0 ? 1 : size; }

// ---- The sanitizer's view of the heap. ----------------------------------

#if defined(GLOSSARIN_HEAP_ASAN)
// Room after each small object that stays poisoned, so that an overflow
// meets it before the next object.
constexpr size_t redzone = granule;
void poison(const void* p, size_t bytes) { ASAN_POISON_MEMORY_REGION(p, bytes); }
void unpoison(const void* p, size_t bytes) { ASAN_UNPOISON_MEMORY_REGION(p, bytes); }
bool is_poisoned(const void* p) { return __asan_address_is_poisoned(p) != 0; }
void add_leak_roots(const void* p, size_t bytes) { __lsan_register_root_region(p, bytes); }
// Memory from malloc that the heap keeps to the end without a pointer to
// its start. Not a const pointer, in either branch: g++ takes passing one
// for a read of the block malloc left uninitialised.
void keep_from_malloc(void* p) { __lsan_ignore_object(p); }
void remove_leak_roots(const void* p, size_t bytes) { __lsan_unregister_root_region(p, bytes); }
void print_stack() { __sanitizer_print_stack_trace(); }
#else
constexpr size_t redzone = 0;
void poison(const void*, size_t) {}
void unpoison(const void*, size_t) {}
bool is_poisoned(const void*) { return false; }
void add_leak_roots(const void*, size_t) {}
void keep_from_malloc(void*) {}
void remove_leak_roots(const void*, size_t) {}
void print_stack() {}
#endif

// A caller's fault that would corrupt the heap: stop here, saying so.
[[noreturn]] void misuse(const char* what, const void* object, size_t size) {
    std::fprintf(stderr, "glossarin heap: operator delete(%p): %s (size %zu)\n", object, what, size);
    print_stack();
    std::abort();
}

// ---- The system's memory: the one place that differs by platform. -------

#if defined(MAP_ANONYMOUS)

constexpr size_t system_page = 4096;

void* map(size_t bytes) {
    void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return p == MAP_FAILED ? nullptr : p;
}

void unmap(void* p, size_t bytes) { munmap(p, bytes); }
// Hands back what a mapping of `length` holds beyond its first `used` bytes.
void unmap_tail(char* p, size_t used, size_t length) {
    if (used < length) munmap(p + used, length - used);
}

// `bytes` (a multiple of span_bytes) starting on a span boundary. The
// system places a new mapping next to the last, which is aligned already
// when all before were multiples of span_bytes; only otherwise is room
// taken to align it, and the rest handed back at once.
void* map_span_aligned(size_t bytes) {
    char* const p = static_cast<char*>(map(bytes));
    if (p == nullptr || reinterpret_cast<uintptr_t>(p) % span_bytes == 0) return p;
    unmap(p, bytes);
    char* const wide = static_cast<char*>(map(bytes + span_bytes - system_page));
    if (wide == nullptr) return nullptr;
    char* const start = reinterpret_cast<char*>(align_up(reinterpret_cast<uintptr_t>(wide), span_bytes));
    const auto head = static_cast<size_t>(start - wide);
    if (head > 0) unmap(wide, head);
    if (head < span_bytes - system_page) unmap(start + bytes, span_bytes - system_page - head);
    return start;
}

#if defined(MADV_HUGEPAGE) && !defined(GLOSSARIN_HEAP_ASAN)
constexpr bool huge_pages_exist = true;
// Asks for a huge page at `start` (aligned, huge_page bytes of one mapping).
void mark_huge(void* start) { madvise(start, huge_page, MADV_HUGEPAGE); }
#else
// Under AddressSanitizer the first byte of a span is poisoned, and the
// heap must not touch it.
constexpr bool huge_pages_exist = false;
void mark_huge(void*) {}
#endif

#else

constexpr size_t system_page = 16;
constexpr bool huge_pages_exist = false;
void mark_huge(void*) {}

void* map(size_t bytes) { return std::malloc(bytes); }
void unmap(void* p, size_t) { std::free(p); }
void unmap_tail(char*, size_t, size_t) {}
void* malloc_span_aligned(size_t bytes);
void* map_span_aligned(size_t bytes) { return malloc_span_aligned(bytes); }

#endif

// What is small comes from malloc even where the system maps memory: a
// short run then takes from the system no more than malloc does anyway,
// and touches no more of the C library. Never handed back, so the start of
// the block need not be kept.
void* malloc_span_aligned(size_t bytes) {
    void* const p = std::malloc(bytes + span_bytes - alignof(std::max_align_t));
    if (p == nullptr) return nullptr;
    keep_from_malloc(p);
    return reinterpret_cast<void*>(align_up(reinterpret_cast<uintptr_t>(p), span_bytes));
}
void* malloc_zeroed(size_t bytes) { return std::calloc(1, bytes); }

// ---- The span map. -------------------------------------------------------

// The class of every span in the address space, 0 where there is no span:
// a tree of three levels over the span's number, its nodes made when the
// first span below them is, since most of the address space is never used.
// Only the root is static, and small, so that the program starts under a
// tight limit on its data.
constexpr unsigned address_bits = 48;
constexpr unsigned span_shift = 14;
static_assert(span_bytes == size_t{1} << span_shift);
constexpr unsigned leaf_bits = 12, middle_bits = 11;
constexpr unsigned root_bits = address_bits - span_shift - leaf_bits - middle_bits;
constexpr uintptr_t leaf_mask = (uintptr_t{1} << leaf_bits) - 1;
constexpr uintptr_t middle_mask = (uintptr_t{1} << middle_bits) - 1;

struct span_leaf {
    unsigned char classes[size_t{1} << leaf_bits];
};
struct span_middle {
    span_leaf* leaves[size_t{1} << middle_bits];
};

constinit span_middle* span_map[size_t{1} << root_bits]{};

size_t class_of_object(const void* object) {
    const uintptr_t span = reinterpret_cast<uintptr_t>(object) >> span_shift;
    if (span >> (leaf_bits + middle_bits + root_bits) != 0) return 0;
    const span_middle* const middle = span_map[span >> (leaf_bits + middle_bits)];
    if (middle == nullptr) return 0;
    const span_leaf* const leaf = middle->leaves[(span >> leaf_bits) & middle_mask];
    return leaf == nullptr ? 0 : leaf->classes[span & leaf_mask];
}

// Records that the span at `start` holds `size_class`; false when a node
// of the map cannot be had, or the span lies beyond the map.
bool record_span(uintptr_t start, size_t size_class) {
    const uintptr_t span = start >> span_shift;
    if (span >> (leaf_bits + middle_bits + root_bits) != 0) return false;
    span_middle*& middle = span_map[span >> (leaf_bits + middle_bits)];
    if (middle == nullptr) middle = static_cast<span_middle*>(malloc_zeroed(sizeof(span_middle)));
    if (middle == nullptr) return false;
    span_leaf*& leaf = middle->leaves[(span >> leaf_bits) & middle_mask];
    if (leaf == nullptr) leaf = static_cast<span_leaf*>(malloc_zeroed(sizeof(span_leaf)));
    if (leaf == nullptr) return false;
    leaf->classes[span & leaf_mask] = static_cast<unsigned char>(size_class);
    return true;
}

// ---- Small requests: classes carved from spans, and free lists. ----------

struct free_object {
    free_object* next;
};

struct carving {
    uintptr_t next, end;  // the uncarved rest of the class's current span
};

// What the first touch of fresh memory has cost: of a small page, summed
// over the spans that began on one, and what the huge pages have saved
// beside as many small faults (less than nothing once they have cost more).
struct fault_costs {
    std::chrono::steady_clock::duration small_total;
    size_t small_count;
    std::chrono::steady_clock::duration huge_saved;
};

struct small_heap {
    uintptr_t region_next, region_end;  // the spans not yet handed to a class
    size_t reserved;                    // the bytes of every region so far
    size_t in_spans;                    // the bytes of every span so far
    size_t before_spans;                // what small requests took from malloc
    fault_costs faults;
    carving carvings[class_count];
    free_object* free_lists[class_count];
};

constinit small_heap heap{};

// The class of a request, or 0 when it is not small: its size, with the
// redzone, rounded up to 16 bytes and to its alignment.
size_t class_of_request(size_t size, size_t alignment) {
    if (size > small_limit || alignment > small_limit) return 0;
    const size_t rounded = align_up(bytes_of(size) + redzone, alignment > granule ? alignment : granule);
    return rounded <= small_limit ? rounded / granule : 0;
}

// Takes a new region from the system for the spans to come.
bool grow_region() {
    size_t size = heap.reserved < doubling_limit ? heap.reserved : heap.reserved / 4;
    size = align_down(size < min_region ? min_region : size, span_bytes);
    for (;;) {
        if (void* const p = size < large_limit ? malloc_span_aligned(size) : map_span_aligned(size)) {
            poison(p, size);
            add_leak_roots(p, size);
            heap.region_next = reinterpret_cast<uintptr_t>(p);
            heap.region_end = heap.region_next + size;
            heap.reserved += size;
            return true;
        }
        if (size == span_bytes) return false;
        size = align_down(size / 2, span_bytes);
        if (size < span_bytes) size = span_bytes;
    }
}

// How long a write to the byte at `p` takes: a fault's time when its page
// is fresh.
std::chrono::steady_clock::duration timed_touch(char* p) {
    const auto before = std::chrono::steady_clock::now();
    *static_cast<volatile char*>(p) = 0;
    return std::chrono::steady_clock::now() - before;
}

// Times the first touch of fresh spans, which their classes are about to
// use: of small pages while the spans grow from half of huge_from, then of
// each huge page asked for where one begins. A huge page pays when its
// fault costs less than the small faults it saves; when the kernel has to
// find one by compacting or reclaiming memory, or on a virtual machine the
// host has to back it afresh, it may cost more than them all. So huge pages
// are asked for while, summed over all of them, they have cost less than
// the small faults would have: the kernel's state can cost a run one slow
// fault.
void fault_in(uintptr_t start) {
    if (!huge_pages_exist || heap.in_spans < huge_from / 2) return;
    fault_costs& f = heap.faults;
    const bool sampling = heap.in_spans < huge_from;
    const bool huge = !sampling && start % huge_page == 0 && heap.region_end - start >= huge_page &&
                      f.small_count > 0 && f.huge_saved.count() >= 0;
    if (!sampling && !huge) return;
    auto* const first = reinterpret_cast<char*>(start);
    if (huge) mark_huge(first);
    const auto took = timed_touch(first);
    if (huge) {
        const auto small_fault = f.small_total / static_cast<long long>(f.small_count);
        // A huge page came only if the rest of it is in place now: its last
        // small page then costs no fault. Otherwise none is to be had.
        if (timed_touch(first + huge_page - system_page) * 4 > small_fault) {
            f.huge_saved = -small_fault;
            return;
        }
        f.huge_saved += small_fault * static_cast<long long>(huge_page / system_page) - took;
    } else {
        f.small_total += took;
        ++f.small_count;
    }
}

// Gives `size_class` a fresh span to carve.
bool new_span(size_t size_class) {
    if (heap.region_end - heap.region_next < span_bytes && !grow_region()) return false;
    const uintptr_t start = heap.region_next;
    if (!record_span(start, size_class)) return false;
    heap.region_next += span_bytes;
    heap.in_spans += span_bytes;
    fault_in(start);
    const size_t object = size_class * granule;
    heap.carvings[size_class] = {start, start + span_bytes - span_bytes % object};
    return true;
}

void* allocate_small(size_t size, size_t size_class) {
    const size_t object = size_class * granule;
    void* p;
    free_object*& list = heap.free_lists[size_class];
    if (list != nullptr) {
        free_object* const reused = list;
        unpoison(reused, sizeof(free_object));
        list = reused->next;
        p = reused;
    } else {
        carving& c = heap.carvings[size_class];
        if (c.end - c.next < object && !new_span(size_class)) return nullptr;
        p = reinterpret_cast<void*>(c.next);
        c.next += object;
    }
    const size_t usable = bytes_of(size);
    unpoison(p, usable);
    poison(static_cast<char*>(p) + usable, object - usable);
    return p;
}

void free_small(void* object, size_t size_class) {
    free_object*& list = heap.free_lists[size_class];
    // The cheap half of the check for a double free; the sanitizer, which
    // has poisoned every freed object, does the whole of it.
    if (object == list || is_poisoned(object)) misuse("freed twice", object, size_class * granule);
    unpoison(object, sizeof(free_object));
    auto* const freed = static_cast<free_object*>(object);
    freed->next = list;
    list = freed;
    poison(object, size_class * granule);
}

// ---- Middle and large requests: malloc, or the system. -----------------

// No size known: the free of an unsized form.
constexpr size_t unknown_size = SIZE_MAX;

// Just below every object from outside the spans: where its memory
// starts, with 1 added when it is a mapping of its own, and the size asked
// for. A mapping ends on the first page boundary after its object.
struct outside_header {
    uintptr_t base;
    size_t size;
};
static_assert(sizeof(outside_header) % alignof(std::max_align_t) == 0);

constexpr uintptr_t mapped_mark = 1;

size_t mapping_length(const char* base, const char* object, size_t size) {
    return align_up(static_cast<size_t>(object - base) + bytes_of(size), system_page);
}

void* allocate_outside(size_t size, size_t alignment) {
    const bool mapped = size >= large_limit || alignment > small_limit;
    // Room for the header and for moving the object up to its alignment,
    // beyond what malloc and the system align to of their own.
    const size_t extra = sizeof(outside_header) + (alignment > alignof(std::max_align_t) ? alignment : 0);
    if (size > SIZE_MAX - extra - system_page) return nullptr;
    const size_t length = mapped ? align_up(bytes_of(size) + extra, system_page) : bytes_of(size) + extra;
    char* const base = static_cast<char*>(mapped ? map(length) : std::malloc(length));
    if (base == nullptr) return nullptr;
    char* const object =
        reinterpret_cast<char*>(align_up(reinterpret_cast<uintptr_t>(base) + sizeof(outside_header), alignment));
    *reinterpret_cast<outside_header*>(object - sizeof(outside_header)) = {
        reinterpret_cast<uintptr_t>(base) + (mapped ? mapped_mark : 0), size};
    const size_t used = mapped ? mapping_length(base, object, size) : length;
    if (mapped) {
        unmap_tail(base, used, length);
        add_leak_roots(base, used);
    }
    // The header and the room around the object.
    poison(base, static_cast<size_t>(object - base));
    poison(object + size, used - static_cast<size_t>(object - base) - size);
    return object;
}

// `size`: what the free says the object holds, or unknown_size.
void free_outside(void* object, size_t size) {
    const auto* const at = reinterpret_cast<const outside_header*>(static_cast<char*>(object) - sizeof(outside_header));
    unpoison(at, sizeof(outside_header));
    const outside_header header = *at;
    if (size != unknown_size && size != header.size)
        misuse("the size given is not the one it was allocated with", object, size);
    const int saved_errno = errno;
    auto* const base = reinterpret_cast<char*>(header.base & ~mapped_mark);
    if ((header.base & mapped_mark) == 0) {
        std::free(base);
    } else {
        const size_t length = mapping_length(base, static_cast<char*>(object), header.size);
        remove_leak_roots(base, length);
        unpoison(base, length);
        unmap(base, length);
    }
    errno = saved_errno;
}

// ---- The forms of operator new and delete. -------------------------------

// One attempt. A small request that finds no span left goes to malloc,
// which may still hold memory that the system would no longer give.
void* try_allocate(size_t size, size_t alignment) {
    const size_t size_class = class_of_request(size, alignment);
    void* p = nullptr;
    if (size_class != 0 && heap.before_spans < spans_from)
        heap.before_spans += size_class * granule;
    else if (size_class != 0)
        p = allocate_small(size, size_class);
    if (p == nullptr) p = allocate_outside(size, alignment);
    return p;
}

// Tries, lets the new-handler free memory, and tries again; without a
// handler the request fails, by std::bad_alloc or, for the nothrow forms,
// with a null pointer.
// errno is left as it was when the request succeeds, though the system
// may have refused what was tried on the way, and says ENOMEM when it
// fails.
template <bool nothrow>
void* allocate(size_t size, size_t alignment) noexcept(nothrow) {
    const int saved_errno = errno;
    for (;;) {
        if (void* p = try_allocate(size, alignment)) {
            errno = saved_errno;
            return p;
        }
        errno = ENOMEM;
        const std::new_handler handler = std::get_new_handler();
        if (handler == nullptr) {
            if constexpr (nothrow) return nullptr;
            else throw std::bad_alloc();
        }
        if constexpr (nothrow) {
            try {
                handler();
            } catch (const std::bad_alloc&) {
                return nullptr;
            }
        } else {
            handler();
        }
    }
}

// The span map, not the caller, says what the object is; a size given
// must agree with it.
void release(void* object, size_t size, size_t alignment) noexcept {
    if (object == nullptr) return;
    const size_t size_class = class_of_object(object);
    if (size_class == 0) return free_outside(object, size);
    if (size != unknown_size && class_of_request(size, alignment) != size_class)
        misuse("the size or alignment given is not the one it was allocated with", object, size);
    free_small(object, size_class);
}

constexpr size_t plain = __STDCPP_DEFAULT_NEW_ALIGNMENT__;

size_t alignment_of(std::align_val_t alignment) { return static_cast<size_t>(alignment); }

}  // namespace

void* operator new(size_t size) { return allocate<false>(size, plain); }
void* operator new[](size_t size) { return allocate<false>(size, plain); }
void* operator new(size_t size, const std::nothrow_t&) noexcept { return allocate<true>(size, plain); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return allocate<true>(size, plain); }
void* operator new(size_t size, std::align_val_t a) { return allocate<false>(size, alignment_of(a)); }
void* operator new[](size_t size, std::align_val_t a) { return allocate<false>(size, alignment_of(a)); }
void* operator new(size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
    return allocate<true>(size, alignment_of(a));
}
void* operator new[](size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
    return allocate<true>(size, alignment_of(a));
}

void operator delete(void* p) noexcept { release(p, unknown_size, plain); }
void operator delete[](void* p) noexcept { release(p, unknown_size, plain); }
void operator delete(void* p, size_t size) noexcept { release(p, size, plain); }
void operator delete[](void* p, size_t size) noexcept { release(p, size, plain); }
void operator delete(void* p, const std::nothrow_t&) noexcept { release(p, unknown_size, plain); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { release(p, unknown_size, plain); }
void operator delete(void* p, std::align_val_t a) noexcept { release(p, unknown_size, alignment_of(a)); }
void operator delete[](void* p, std::align_val_t a) noexcept { release(p, unknown_size, alignment_of(a)); }
void operator delete(void* p, size_t size, std::align_val_t a) noexcept { release(p, size, alignment_of(a)); }
void operator delete[](void* p, size_t size, std::align_val_t a) noexcept { release(p, size, alignment_of(a)); }
void operator delete(void* p, std::align_val_t a, const std::nothrow_t&) noexcept {
    release(p, unknown_size, alignment_of(a));
}
void operator delete[](void* p, std::align_val_t a, const std::nothrow_t&) noexcept {
    release(p, unknown_size, alignment_of(a));
}
