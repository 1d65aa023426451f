// Every replaceable global operator new and delete of the glossarin binary,
// over mimalloc. The checker's memory is nearly all small nodes that live
// until the process ends; mimalloc packs them without a header each and
// with fewer cache misses than the C library's malloc.
//
// Freed pages go back to the system at once rather than after mimalloc's
// usual delay: a word that outgrows its buffer frees the old one while it
// grows, and with the delay the old buffers would count in the peak.
//
// Every form returns what it promises whatever mimalloc is installed: a
// plain form, storage aligned for any object of its size; an aligned form,
// at least the asked alignment. Each block is checked, and a misaligned one
// is given back and asked for again by a second path: some mimalloc
// releases align a few sizes near their alignment wrongly by one call and
// rightly by another. A block no path aligns counts as a failed request.
//
// A failed request lets the new-handler free memory and tries again; then
// it fails as its form says, std::bad_alloc or a null pointer, with errno
// ENOMEM, so that the checker's failure message can describe it. Under a
// nothrow form, a new-handler that throws std::bad_alloc fails the request
// with a null pointer.
#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <new>

#include <mimalloc.h>

namespace {

using std::size_t;

constexpr size_t plain = __STDCPP_DEFAULT_NEW_ALIGNMENT__;

bool aligned(const void* p, size_t alignment) { return (reinterpret_cast<std::uintptr_t>(p) & (alignment - 1)) == 0; }

// A block of `size` bytes at a multiple of `alignment` (a power of two), or
// nullptr. mi_malloc_aligned_at with offset 0 is the second path: where
// mi_malloc_aligned takes a short cut that misaligns, it does not; it is
// also tried where the first refuses, as a release may limit the first's
// alignments.
void* aligned_block(size_t size, size_t alignment) noexcept {
    void* p = mi_malloc_aligned(size, alignment);
    if (p != nullptr && aligned(p, alignment)) return p;
    mi_free(p);
    p = mi_malloc_aligned_at(size, alignment, 0);
    if (p != nullptr && aligned(p, alignment)) return p;
    mi_free(p);
    return nullptr;
}

// The alignment any object of `size` bytes may need: the largest power of
// two dividing its size, at most the default (any, for size 0).
size_t object_alignment(size_t size) noexcept { return size == 0 ? 1 : std::min(plain, size & (~size + 1)); }

// A block for a plain form: mi_malloc's, which one test of the low bits
// shows to be aligned enough, else an aligned block.
void* plain_block(size_t size) noexcept {
    void* p = mi_malloc(size);
    const size_t alignment = object_alignment(size);
    if (p == nullptr || aligned(p, alignment)) return p;
    mi_free(p);
    return aligned_block(size, alignment);
}

// `alignment` 0 for a plain form.
template <bool nothrow>
void* allocate(size_t size, size_t alignment) noexcept(nothrow) {
    for (;;) {
        void* p = alignment == 0 ? plain_block(size) : aligned_block(size, alignment);
        if (p != nullptr) return p;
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
                errno = ENOMEM;
                return nullptr;
            }
        } else {
            handler();
        }
    }
}

const bool decommit_at_once = [] {
    mi_option_set(mi_option_decommit_delay, 0);
    return true;
}();

size_t alignment_of(std::align_val_t alignment) { return static_cast<size_t>(alignment); }

}  // namespace

void* operator new(size_t size) { return allocate<false>(size, 0); }
void* operator new[](size_t size) { return allocate<false>(size, 0); }
void* operator new(size_t size, const std::nothrow_t&) noexcept { return allocate<true>(size, 0); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return allocate<true>(size, 0); }
void* operator new(size_t size, std::align_val_t a) { return allocate<false>(size, alignment_of(a)); }
void* operator new[](size_t size, std::align_val_t a) { return allocate<false>(size, alignment_of(a)); }
void* operator new(size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
    return allocate<true>(size, alignment_of(a));
}
void* operator new[](size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
    return allocate<true>(size, alignment_of(a));
}

// mimalloc finds an object's size and alignment from its address, whichever
// of its calls made it, so every form of delete is the same free.
void operator delete(void* p) noexcept { mi_free(p); }
void operator delete[](void* p) noexcept { mi_free(p); }
void operator delete(void* p, size_t) noexcept { mi_free(p); }
void operator delete[](void* p, size_t) noexcept { mi_free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { mi_free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { mi_free(p); }
void operator delete(void* p, std::align_val_t) noexcept { mi_free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { mi_free(p); }
void operator delete(void* p, size_t, std::align_val_t) noexcept { mi_free(p); }
void operator delete[](void* p, size_t, std::align_val_t) noexcept { mi_free(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { mi_free(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { mi_free(p); }
