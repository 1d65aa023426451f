// Every replaceable global operator new and delete of the glossarin binary,
// over mimalloc. The checker's memory is nearly all small nodes that live
// until the process ends; mimalloc packs them without a header each and
// with fewer cache misses than the C library's malloc.
//
// Freed pages go back to the system at once rather than after mimalloc's
// usual delay: a word that outgrows its buffer frees the old one while it
// grows, and with the delay the old buffers would count in the peak.
//
// A failed request lets the new-handler free memory and tries again; then
// it fails as its form says, std::bad_alloc or a null pointer, with errno
// ENOMEM, so that the checker's failure message can describe it.
#include <cerrno>
#include <cstddef>
#include <new>

#include <mimalloc.h>

namespace {

using std::size_t;

template <bool nothrow>
void* allocate(size_t size, size_t alignment) noexcept(nothrow) {
    for (;;) {
        void* p = alignment <= __STDCPP_DEFAULT_NEW_ALIGNMENT__ ? mi_malloc(size) : mi_malloc_aligned(size, alignment);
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

// mimalloc finds an object's size and alignment from its address, so every
// form of delete is the same free.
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
