// The checker's operator new and delete (checker/mimalloc_new.cpp, the
// object library glossarin links): every form with its matching delete,
// and how a failed request ends.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <new>
#include <string>
#include <vector>

namespace {

bool aligned(const void* p, std::size_t alignment) { return reinterpret_cast<std::uintptr_t>(p) % alignment == 0; }

// What a form promises for `size` bytes: an aligned form, its alignment; a
// plain one, the alignment of any object of that size, which is at most
// the largest power of two dividing it.
std::size_t promised_alignment(std::size_t form_alignment, std::size_t size, bool aligned_form) {
    if (aligned_form || size == 0) return aligned_form ? form_alignment : 1;
    return std::min(form_alignment, size & (~size + 1));
}

// Every form of new with its matching delete, and the alignment it promises.
struct allocation_form {
    const char* name;
    std::function<void*(std::size_t)> allocate;
    std::function<void(void*, std::size_t)> release;
    std::size_t alignment;
    bool aligned_form;
};

// The address space this process holds.
std::size_t address_space() {
    std::FILE* statm = std::fopen("/proc/self/statm", "r");
    unsigned long pages = 0;
    if (statm != nullptr) {
        if (std::fscanf(statm, "%lu", &pages) != 1) pages = 0;
        std::fclose(statm);
    }
    return pages * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

const std::align_val_t line{64};
const std::align_val_t page{4096};
constexpr std::size_t plain = __STDCPP_DEFAULT_NEW_ALIGNMENT__;

const allocation_form allocation_forms[] = {
    {"new, sized delete", [](std::size_t n) { return ::operator new(n); },
     [](void* p, std::size_t n) { ::operator delete(p, n); }, plain, false},
    {"new, unsized delete", [](std::size_t n) { return ::operator new(n); },
     [](void* p, std::size_t) { ::operator delete(p); }, plain, false},
    {"new[], sized delete[]", [](std::size_t n) { return ::operator new[](n); },
     [](void* p, std::size_t n) { ::operator delete[](p, n); }, plain, false},
    {"new[], unsized delete[]", [](std::size_t n) { return ::operator new[](n); },
     [](void* p, std::size_t) { ::operator delete[](p); }, plain, false},
    {"nothrow new", [](std::size_t n) { return ::operator new(n, std::nothrow); },
     [](void* p, std::size_t) { ::operator delete(p, std::nothrow); }, plain, false},
    {"nothrow new[]", [](std::size_t n) { return ::operator new[](n, std::nothrow); },
     [](void* p, std::size_t) { ::operator delete[](p, std::nothrow); }, plain, false},
    {"aligned new, sized delete", [](std::size_t n) { return ::operator new(n, line); },
     [](void* p, std::size_t n) { ::operator delete(p, n, line); }, 64, true},
    {"aligned new, unsized delete", [](std::size_t n) { return ::operator new(n, page); },
     [](void* p, std::size_t) { ::operator delete(p, page); }, 4096, true},
    {"aligned new[], sized delete[]", [](std::size_t n) { return ::operator new[](n, page); },
     [](void* p, std::size_t n) { ::operator delete[](p, n, page); }, 4096, true},
    {"aligned new[], unsized delete[]", [](std::size_t n) { return ::operator new[](n, line); },
     [](void* p, std::size_t) { ::operator delete[](p, line); }, 64, true},
    {"aligned nothrow new", [](std::size_t n) { return ::operator new(n, line, std::nothrow); },
     [](void* p, std::size_t) { ::operator delete(p, line, std::nothrow); }, 64, true},
    {"aligned nothrow new[]", [](std::size_t n) { return ::operator new[](n, page, std::nothrow); },
     [](void* p, std::size_t) { ::operator delete[](p, page, std::nothrow); }, 4096, true},
};

}  // namespace

// Two objects at once of each form and size: each aligned as promised,
// writable whole, and apart from the other.
TEST(Allocator, EveryFormGivesDistinctAlignedObjectsAndTakesThemBack) {
    for (const allocation_form& form : allocation_forms) {
        for (const std::size_t size : {0, 1, 24, 64, 100, 1000, 200'000}) {
            SCOPED_TRACE(std::string(form.name) + " of " + std::to_string(size));
            auto* const first = static_cast<char*>(form.allocate(size));
            auto* const second = static_cast<char*>(form.allocate(size));
            ASSERT_NE(first, nullptr);
            ASSERT_NE(second, nullptr);
            const std::size_t alignment = promised_alignment(form.alignment, size, form.aligned_form);
            EXPECT_TRUE(aligned(first, alignment));
            EXPECT_TRUE(aligned(second, alignment));
            std::memset(first, 1, size);
            std::memset(second, 2, size);
            const std::size_t extent = size == 0 ? 1 : size;
            EXPECT_TRUE(first + extent <= second || second + extent <= first);
            EXPECT_TRUE(size == 0 || (first[0] == 1 && first[size - 1] == 1));
            form.release(second, size);
            form.release(first, size);
        }
    }
}

namespace {

// Every form with its matching delete, at any alignment: a plain form
// ignores the one asked for and promises an object's.
struct form_at_any_alignment {
    const char* name;
    void* (*allocate)(std::size_t size, std::align_val_t alignment);
    void (*release)(void* p, std::size_t size, std::align_val_t alignment);
    bool aligned_form;
};

const form_at_any_alignment forms_at_any_alignment[] = {
    {"new, sized delete", [](std::size_t n, std::align_val_t) { return ::operator new(n); },
     [](void* p, std::size_t n, std::align_val_t) { ::operator delete(p, n); }, false},
    {"new, unsized delete", [](std::size_t n, std::align_val_t) { return ::operator new(n); },
     [](void* p, std::size_t, std::align_val_t) { ::operator delete(p); }, false},
    {"new[], sized delete[]", [](std::size_t n, std::align_val_t) { return ::operator new[](n); },
     [](void* p, std::size_t n, std::align_val_t) { ::operator delete[](p, n); }, false},
    {"new[], unsized delete[]", [](std::size_t n, std::align_val_t) { return ::operator new[](n); },
     [](void* p, std::size_t, std::align_val_t) { ::operator delete[](p); }, false},
    {"nothrow new", [](std::size_t n, std::align_val_t) { return ::operator new(n, std::nothrow); },
     [](void* p, std::size_t, std::align_val_t) { ::operator delete(p, std::nothrow); }, false},
    {"nothrow new[]", [](std::size_t n, std::align_val_t) { return ::operator new[](n, std::nothrow); },
     [](void* p, std::size_t, std::align_val_t) { ::operator delete[](p, std::nothrow); }, false},
    {"aligned new, sized delete", [](std::size_t n, std::align_val_t a) { return ::operator new(n, a); },
     [](void* p, std::size_t n, std::align_val_t a) { ::operator delete(p, n, a); }, true},
    {"aligned new, unsized delete", [](std::size_t n, std::align_val_t a) { return ::operator new(n, a); },
     [](void* p, std::size_t, std::align_val_t a) { ::operator delete(p, a); }, true},
    {"aligned new[], sized delete[]", [](std::size_t n, std::align_val_t a) { return ::operator new[](n, a); },
     [](void* p, std::size_t n, std::align_val_t a) { ::operator delete[](p, n, a); }, true},
    {"aligned new[], unsized delete[]", [](std::size_t n, std::align_val_t a) { return ::operator new[](n, a); },
     [](void* p, std::size_t, std::align_val_t a) { ::operator delete[](p, a); }, true},
    {"aligned nothrow new", [](std::size_t n, std::align_val_t a) { return ::operator new(n, a, std::nothrow); },
     [](void* p, std::size_t, std::align_val_t a) { ::operator delete(p, a, std::nothrow); }, true},
    {"aligned nothrow new[]",
     [](std::size_t n, std::align_val_t a) { return ::operator new[](n, a, std::nothrow); },
     [](void* p, std::size_t, std::align_val_t a) { ::operator delete[](p, a, std::nothrow); }, true},
};

constexpr std::size_t largest_alignment = std::size_t{2} << 20, largest_size = std::size_t{3} << 20;

// Every size up to 300, and those near each power of two and each three
// times one up to largest_size: where an allocator changes how it serves a
// size, and the multiples of each alignment.
std::vector<std::size_t> sampled_sizes() {
    std::vector<std::size_t> sizes;
    for (std::size_t n = 0; n <= 300; ++n) sizes.push_back(n);
    for (std::size_t power = 1; power <= largest_size; power *= 2) {
        for (const std::size_t base : {power, 3 * power}) {
            for (const std::size_t delta : {0, 1, 8, 16}) {
                if (base + delta <= largest_size) sizes.push_back(base + delta);
                if (base > delta) sizes.push_back(base - delta);
            }
        }
    }
    std::sort(sizes.begin(), sizes.end());
    sizes.erase(std::unique(sizes.begin(), sizes.end()), sizes.end());
    return sizes;
}

}  // namespace

// Three objects at once of each form, sampled size and alignment from 1 to
// 2 MiB: each aligned as promised, its first and last bytes writable.
TEST(Allocator, EveryFormKeepsItsAlignmentOverSizesAndAlignments) {
    const std::vector<std::size_t> sizes = sampled_sizes();
    for (const form_at_any_alignment& form : forms_at_any_alignment) {
        // A plain form ignores the alignment asked: one pass is enough.
        const std::size_t last_alignment = form.aligned_form ? largest_alignment : plain;
        for (std::size_t alignment = form.aligned_form ? 1 : plain; alignment <= last_alignment; alignment *= 2) {
            const std::align_val_t asked{alignment};
            std::size_t misaligned = 0, first_misaligned_size = 0;
            for (const std::size_t size : sizes) {
                const std::size_t promised = promised_alignment(alignment, size, form.aligned_form);
                char* objects[3];
                for (char*& p : objects) {
                    p = static_cast<char*>(form.allocate(size, asked));
                    ASSERT_NE(p, nullptr) << form.name << " of " << size << " at " << alignment;
                    if (!aligned(p, promised) && misaligned++ == 0) first_misaligned_size = size;
                    if (size != 0) p[0] = p[size - 1] = 1;
                }
                for (char* p : objects) form.release(p, size, asked);
            }
            EXPECT_EQ(misaligned, 0u) << form.name << " at " << alignment << ", first at size "
                                      << first_misaligned_size;
        }
    }
}

// Whatever path made a block, its delete gives it back: objects of up to
// 3 MiB at up to 2 MiB, made and deleted many times over, leave the
// address space about as it was.
TEST(Allocator, EveryDeleteGivesItsBlockBack) {
    constexpr int rounds = 64;
    for (const form_at_any_alignment& form : forms_at_any_alignment) {
        for (const std::size_t alignment : {std::size_t{256}, largest_alignment}) {
            for (const std::size_t size : {std::size_t{256}, std::size_t{1} << 20, largest_size}) {
                SCOPED_TRACE(std::string(form.name) + " of " + std::to_string(size) + " at " +
                             std::to_string(alignment));
                const std::align_val_t asked{alignment};
                form.release(form.allocate(size, asked), size, asked);
                const std::size_t before = address_space();
                for (int round = 0; round < rounds; ++round) {
                    void* p = form.allocate(size, asked);
                    ASSERT_NE(p, nullptr);
                    form.release(p, size, asked);
                }
                // A leak of each block would hold rounds times its size.
                EXPECT_LT(address_space(), before + std::max<std::size_t>(size * rounds / 4, 1 << 20));
            }
        }
    }
}

namespace {

int handler_calls = 0;
void give_up() {
    ++handler_calls;
    std::set_new_handler(nullptr);
}

}  // namespace

// No system can give half the address space: each form calls the
// new-handler, then fails as it says, with errno ENOMEM.
TEST(Allocator, AFailedRequestCallsTheNewHandlerThenFailsAsItsFormSays) {
    struct form {
        const char* name;
        std::function<void*(std::size_t)> allocate;
        bool nothrow;
    };
    const form forms[] = {
        {"new", [](std::size_t n) { return ::operator new(n); }, false},
        {"new[]", [](std::size_t n) { return ::operator new[](n); }, false},
        {"aligned new", [](std::size_t n) { return ::operator new(n, line); }, false},
        {"aligned new[]", [](std::size_t n) { return ::operator new[](n, page); }, false},
        {"new nothrow", [](std::size_t n) { return ::operator new(n, std::nothrow); }, true},
        {"new[] nothrow", [](std::size_t n) { return ::operator new[](n, std::nothrow); }, true},
        {"aligned new nothrow", [](std::size_t n) { return ::operator new(n, line, std::nothrow); }, true},
        {"aligned new[] nothrow", [](std::size_t n) { return ::operator new[](n, page, std::nothrow); }, true},
    };
    for (const std::size_t size : {SIZE_MAX / 2, SIZE_MAX - 8}) {
        for (const form& f : forms) {
            SCOPED_TRACE(std::string(f.name) + " of " + std::to_string(size));
            handler_calls = 0;
            std::set_new_handler(give_up);
            errno = 0;
            if (f.nothrow) {
                EXPECT_EQ(f.allocate(size), nullptr);
            } else {
                EXPECT_THROW(f.allocate(size), std::bad_alloc);
            }
            const int error = errno;
            EXPECT_EQ(handler_calls, 1);
            EXPECT_EQ(error, ENOMEM);
            std::set_new_handler(nullptr);
        }
    }
}

namespace {

int throwing_handler_calls = 0;
void throw_bad_alloc() {
    ++throwing_handler_calls;
    throw std::bad_alloc();
}

}  // namespace

// A new-handler may end a failed request by throwing std::bad_alloc; a
// nothrow form then gives a null pointer, and nothing escapes it.
TEST(Allocator, ANothrowFormGivesNullWhenTheNewHandlerThrows) {
    struct form {
        const char* name;
        std::function<void*(std::size_t)> allocate;
    };
    const form forms[] = {
        {"new nothrow", [](std::size_t n) { return ::operator new(n, std::nothrow); }},
        {"new[] nothrow", [](std::size_t n) { return ::operator new[](n, std::nothrow); }},
        {"aligned new nothrow", [](std::size_t n) { return ::operator new(n, line, std::nothrow); }},
        {"aligned new[] nothrow", [](std::size_t n) { return ::operator new[](n, page, std::nothrow); }},
    };
    for (const form& f : forms) {
        SCOPED_TRACE(f.name);
        throwing_handler_calls = 0;
        std::set_new_handler(throw_bad_alloc);
        errno = 0;
        void* p = &throwing_handler_calls;
        EXPECT_NO_THROW(p = f.allocate(SIZE_MAX / 2));
        const int error = errno;
        std::set_new_handler(nullptr);
        EXPECT_EQ(p, nullptr);
        EXPECT_EQ(throwing_handler_calls, 1);
        EXPECT_EQ(error, ENOMEM);
    }
}

namespace {

// A new-handler that frees what the run held in reserve, once.
void* reserve = nullptr;
void free_the_reserve() {
    ::operator delete(reserve);
    reserve = nullptr;
    std::set_new_handler(nullptr);
}

// Under a limit, a request that fits only once the new-handler has freed
// memory succeeds. Returns the child's status.
int allocate_after_the_handler_frees() {
    reserve = ::operator new(std::size_t{64} << 20);
    const rlimit limit{address_space() + (std::size_t{8} << 20), RLIM_INFINITY};
    if (setrlimit(RLIMIT_AS, &limit) != 0) return 2;
    std::set_new_handler(free_the_reserve);
    try {
        (void)::operator new(std::size_t{32} << 20);
    } catch (const std::bad_alloc&) {
        return 3;
    }
    return reserve == nullptr ? 0 : 4;  // 4: the handler never ran
}

}  // namespace

TEST(Allocator, ARequestSucceedsOnceTheNewHandlerHasFreedMemory) {
    EXPECT_EXIT(std::_Exit(allocate_after_the_handler_frees()), testing::ExitedWithCode(0), "");
}
