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
        {"new nothrow", [](std::size_t n) { return ::operator new(n, std::nothrow); }, true},
        {"new[] nothrow", [](std::size_t n) { return ::operator new[](n, std::nothrow); }, true},
        {"aligned new nothrow", [](std::size_t n) { return ::operator new(n, line, std::nothrow); }, true},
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
