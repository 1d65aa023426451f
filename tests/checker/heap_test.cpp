// The checker's own heap (checker/heap.cpp, the same object library that
// glossarin links, so this test runs on it too) through the forms of operator new and delete that callers
// use: alignment, distinct objects, reuse of freed small objects, how a
// failed request ends, and growth under a memory limit.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <new>
#include <vector>

namespace {

bool aligned(const void* p, std::size_t alignment) { return reinterpret_cast<std::uintptr_t>(p) % alignment == 0; }

TEST(Heap, EveryObjectIsAlignedAsAskedAndDistinct) {
    const std::size_t sizes[] = {0, 1, 16, 32, 48, 64, 100, 1024, 2000, 200'000};
    const std::size_t alignments[] = {__STDCPP_DEFAULT_NEW_ALIGNMENT__, 32, 64, 128, 4096};
    for (const std::size_t alignment : alignments) {
        for (const std::size_t size : sizes) {
            SCOPED_TRACE("size " + std::to_string(size) + ", alignment " + std::to_string(alignment));
            const std::align_val_t a{alignment};
            // Two at once, so that the second is carved after the first.
            void* const first = ::operator new(size, a);
            void* const second = ::operator new(size, a);
            EXPECT_TRUE(aligned(first, alignment));
            EXPECT_TRUE(aligned(second, alignment));
            EXPECT_NE(first, second);
            ::operator delete(second, size, a);
            ::operator delete(first, size, a);
        }
    }
}

TEST(Heap, AFreedSmallObjectServesTheNextRequestOfItsSize) {
    for (const std::size_t size : {1, 24, 48, 64, 1000}) {
        SCOPED_TRACE("size " + std::to_string(size));
        void* const freed = ::operator new(size);
        ::operator delete(freed, size);
        void* const again = ::operator new(size);
        EXPECT_EQ(again, freed);
        ::operator delete(again, size);
    }
}

int handler_calls = 0;

// A new-handler that cannot free anything: it gives up, so that the next
// failure ends the request.
void give_up() {
    ++handler_calls;
    std::set_new_handler(nullptr);
}

TEST(Heap, AFailedRequestCallsTheNewHandlerThenFailsAsItsFormSays) {
    // No system can map half the address space; the largest sizes do not
    // even fit with the heap's header.
    const std::size_t too_large[] = {SIZE_MAX / 2, SIZE_MAX - 8};
    const std::align_val_t line{64};
    struct form {
        const char* name;
        std::function<void*(std::size_t)> allocate;
        bool nothrow;
    };
    const form forms[] = {
        {"new", [](std::size_t n) { return ::operator new(n); }, false},
        {"new[]", [](std::size_t n) { return ::operator new[](n); }, false},
        {"aligned new", [&](std::size_t n) { return ::operator new(n, line); }, false},
        {"new nothrow", [](std::size_t n) { return ::operator new(n, std::nothrow); }, true},
        {"new[] nothrow", [](std::size_t n) { return ::operator new[](n, std::nothrow); }, true},
        {"aligned new nothrow", [&](std::size_t n) { return ::operator new(n, line, std::nothrow); }, true},
    };
    for (const std::size_t size : too_large) {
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

// Takes 1 KiB objects, never freed, until the heap maps a new block;
// returns how much address space that block took.
std::size_t take_until_a_new_block() {
    const std::size_t before = address_space();
    for (;;) {
        (void)::operator new(1024);
        const std::size_t now = address_space();
        if (now != before) return now - before;
    }
}

// Under a limit on the address space, a block as large as the heap would
// take cannot be had, but a smaller one can: the heap takes that, so that
// the requests succeed, and leaves errno as it was. Run in a child: the
// limit and the memory taken stay there. Returns the child's exit status.
int allocate_past_a_block_under_a_limit() {
    for (int i = 0; i < 8 * 1024; ++i) (void)::operator new(1024);
    const std::size_t block = take_until_a_new_block();  // the heap's current block, all but empty
    const std::size_t headroom = block / 4;
    const rlimit limit{address_space() + headroom, RLIM_INFINITY};
    if (block < (std::size_t{1} << 20) || setrlimit(RLIMIT_AS, &limit) != 0) return 2;
    errno = 0;
    try {
        // The rest of the current block, then part of a new one.
        for (std::size_t taken = 0; taken < block + headroom / 2; taken += 1024) (void)::operator new(1024);
    } catch (const std::bad_alloc&) {
        return 3;
    }
    return errno == 0 ? 0 : 4;
}

TEST(Heap, UnderAMemoryLimitABlockShrinksToWhatIsLeft) {
    EXPECT_EXIT(std::_Exit(allocate_past_a_block_under_a_limit()), testing::ExitedWithCode(0), "");
}

// Blocks grow with what the heap holds, so their number stays small however
// much the run takes: many small objects are not cut short by a cap on the
// number of blocks.
int allocate_many_small_objects() {
    try {
        for (std::size_t taken = 0; taken < (std::size_t{256} << 20); taken += 1024) (void)::operator new(1024);
    } catch (const std::bad_alloc&) {
        return 3;
    }
    return 0;
}

TEST(Heap, BlocksGrowWithTheHeap) {
    EXPECT_EXIT(std::_Exit(allocate_many_small_objects()), testing::ExitedWithCode(0), "");
}

}  // namespace
