// The checker's own heap (checker/heap.cpp, the same object library that
// glossarin links, so this test runs on it too) through the forms of
// operator new and delete that callers use: alignment, distinct objects,
// reuse of what every form frees, memory that stays bounded under churn,
// how a failed request ends, growth under a memory limit, the stop on a
// free of the wrong size, and what AddressSanitizer sees of it.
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
#include <locale>
#include <new>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "address_sanitizer.h"

namespace {

// A short run's first small requests go to malloc; these tests are about
// the spans that serve all the rest, so every test process first takes
// more than any short run does, and keeps it.
class past_the_first_requests : public testing::Environment {
public:
    void SetUp() override {
        held.reserve(16 * 1024);
        for (int i = 0; i < 16 * 1024; ++i) held.push_back(::operator new(64));
    }
    void TearDown() override {
        for (void* p : held) ::operator delete(p, 64);
    }

private:
    std::vector<void*> held;
};
const testing::Environment* const first_requests = testing::AddGlobalTestEnvironment(new past_the_first_requests);

bool aligned(const void* p, std::size_t alignment) { return reinterpret_cast<std::uintptr_t>(p) % alignment == 0; }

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


TEST(Heap, EveryObjectIsAlignedAsAskedAndDistinct) {
    const std::size_t sizes[] = {0, 1, 16, 32, 48, 64, 100, 1024, 2000, 200'000};
    const std::size_t alignments[] = {__STDCPP_DEFAULT_NEW_ALIGNMENT__, 32, 64, 128, 4096};
    for (const std::size_t alignment : alignments) {
        for (const std::size_t size : sizes) {
            SCOPED_TRACE("size " + std::to_string(size) + ", alignment " + std::to_string(alignment));
            const std::align_val_t a{alignment};
            // Two at once, so that the second is carved after the first;
            // each filled, and neither overlapping the other.
            auto* const first = static_cast<char*>(::operator new(size, a));
            auto* const second = static_cast<char*>(::operator new(size, a));
            EXPECT_TRUE(aligned(first, alignment));
            EXPECT_TRUE(aligned(second, alignment));
            std::memset(first, 1, size);
            std::memset(second, 2, size);
            EXPECT_TRUE(first + std::max<std::size_t>(size, 1) <= second || second + std::max<std::size_t>(size, 1) <= first);
            EXPECT_EQ(std::count(first, first + size, 1), static_cast<std::ptrdiff_t>(size));
            ::operator delete(second, size, a);
            ::operator delete(first, size, a);
        }
    }
}

// Every form of new with its matching delete: what it allocates, how it
// frees it, and the alignment it promises.
struct allocation_form {
    const char* name;
    std::function<void*(std::size_t)> allocate;
    std::function<void(void*, std::size_t)> release;
    std::size_t alignment;
};

const std::align_val_t line{64};
const std::align_val_t wide{256};

const allocation_form allocation_forms[] = {
    {"new, sized delete", [](std::size_t n) { return ::operator new(n); },
     [](void* p, std::size_t n) { ::operator delete(p, n); }, __STDCPP_DEFAULT_NEW_ALIGNMENT__},
    {"new, unsized delete", [](std::size_t n) { return ::operator new(n); }, [](void* p, std::size_t) { ::operator delete(p); },
     __STDCPP_DEFAULT_NEW_ALIGNMENT__},
    {"new[], sized delete[]", [](std::size_t n) { return ::operator new[](n); },
     [](void* p, std::size_t n) { ::operator delete[](p, n); }, __STDCPP_DEFAULT_NEW_ALIGNMENT__},
    {"new[], unsized delete[]", [](std::size_t n) { return ::operator new[](n); },
     [](void* p, std::size_t) { ::operator delete[](p); }, __STDCPP_DEFAULT_NEW_ALIGNMENT__},
    {"nothrow new", [](std::size_t n) { return ::operator new(n, std::nothrow); },
     [](void* p, std::size_t) { ::operator delete(p, std::nothrow); }, __STDCPP_DEFAULT_NEW_ALIGNMENT__},
    {"nothrow new[]", [](std::size_t n) { return ::operator new[](n, std::nothrow); },
     [](void* p, std::size_t) { ::operator delete[](p, std::nothrow); }, __STDCPP_DEFAULT_NEW_ALIGNMENT__},
    {"aligned new, sized delete", [](std::size_t n) { return ::operator new(n, line); },
     [](void* p, std::size_t n) { ::operator delete(p, n, line); }, 64},
    {"aligned new, unsized delete", [](std::size_t n) { return ::operator new(n, wide); },
     [](void* p, std::size_t) { ::operator delete(p, wide); }, 256},
    {"aligned new[], sized delete[]", [](std::size_t n) { return ::operator new[](n, wide); },
     [](void* p, std::size_t n) { ::operator delete[](p, n, wide); }, 256},
    {"aligned nothrow new", [](std::size_t n) { return ::operator new(n, line, std::nothrow); },
     [](void* p, std::size_t) { ::operator delete(p, line, std::nothrow); }, 64},
    {"aligned nothrow new[]", [](std::size_t n) { return ::operator new[](n, wide, std::nothrow); },
     [](void* p, std::size_t) { ::operator delete[](p, wide, std::nothrow); }, 256},
};

TEST(Heap, EveryFormSucceedsAlignedAndItsDeleteHandsTheMemoryBackForReuse) {
    for (const allocation_form& form : allocation_forms) {
        for (const std::size_t size : {1, 24, 48, 64, 100, 1000}) {
            SCOPED_TRACE(std::string(form.name) + " of " + std::to_string(size));
            void* const freed = form.allocate(size);
            ASSERT_NE(freed, nullptr);
            EXPECT_TRUE(aligned(freed, form.alignment));
            static_cast<char*>(freed)[size - 1] = 1;
            form.release(freed, size);
            void* const again = form.allocate(size);
            EXPECT_EQ(again, freed);
            form.release(again, size);
        }
    }
}

// Over-aligned small objects come from the spans like any other: 4,000 of
// them take no page each (16 MiB), only what a region or two adds, and lie
// side by side, a whole number of alignments apart, with no header between
// them.
TEST(Heap, SmallOverAlignedObjectsShareSpans) {
    std::vector<void*> objects;
    objects.reserve(4000);
    const std::size_t before = address_space();
    for (int i = 0; i < 4000; ++i) objects.push_back(::operator new(128, std::align_val_t{128}));
    EXPECT_LT(address_space() - before, std::size_t{8} << 20);
    int side_by_side = 0;
    for (std::size_t i = 1; i < objects.size(); ++i) {
        const auto gap = static_cast<char*>(objects[i]) - static_cast<char*>(objects[i - 1]);
        side_by_side += gap == 128 || gap == 256;  // 256 with AddressSanitizer's redzone
    }
    EXPECT_GT(side_by_side, 3900);
    for (void* p : objects) {
        EXPECT_TRUE(aligned(p, 128));
        ::operator delete(p, 128, std::align_val_t{128});
    }
}

// What the standard library frees by every form, sized and unsized, in
// turns that each give back what they took: the heap must reuse it, so
// 200,000 turns leave it as large as a few.
TEST(Heap, ChurnThroughTheLibraryStaysBounded) {
    struct churn {
        const char* name;
        std::function<void(int)> turn;
    };
    const churn cases[] = {
        {"string growth",
         [](int i) {
             std::string s;
             for (int k = 0; k < 40 + i % 200; ++k) s += static_cast<char>('a' + k % 26);
             s.reserve(s.size() * 2);
             s.shrink_to_fit();
         }},
        {"locale", [](int) { std::locale l(std::locale::classic(), new std::numpunct<char>); }},
        {"string stream",
         [](int i) {
             std::ostringstream out;
             out << "turn " << i << ' ' << std::string(static_cast<std::size_t>(i % 300), 'x');
             (void)out.str();
         }},
        {"vector growth",
         [](int i) {
             std::vector<int> v;
             for (int k = 0; k < i % 250; ++k) v.push_back(k);
         }},
        {"array of a trivial type", [](int i) { delete[] new char[static_cast<std::size_t>(1 + i % 1000)]; }},
        {"exception message",
         [](int i) {
             try {
                 throw std::runtime_error(std::string(static_cast<std::size_t>(20 + i % 100), 'e'));
             } catch (const std::runtime_error&) {
             }
         }},
    };
    for (const churn& c : cases) {
        SCOPED_TRACE(c.name);
        for (int i = 0; i < 1000; ++i) c.turn(i);  // what a few turns take
        const std::size_t before = address_space();
        for (int i = 0; i < 200'000; ++i) c.turn(i);
        const std::size_t grown = address_space() - before;
        EXPECT_LE(grown, std::size_t{1} << 20) << grown << " bytes more after 200,000 turns";
    }
}

// A sized free must agree with its object: a wrong size stops the process
// with a message instead of filing the object under another size; so does
// freeing an object twice.
TEST(HeapDeathTest, AFreeOfTheWrongSizeOrTwiceStopsWithAMessage) {
    EXPECT_DEATH(::operator delete(::operator new(64), 256), "not the one it was allocated with");
    EXPECT_DEATH(::operator delete(::operator new(64), 64, std::align_val_t{128}), "not the one it was allocated with");
    EXPECT_DEATH(::operator delete(::operator new(2000), 3000), "not the one it was allocated with");
    EXPECT_DEATH(::operator delete(::operator new(300'000), 24), "not the one it was allocated with");
    EXPECT_DEATH(
        {
            // Held where the compiler cannot follow it, which would warn.
            void* volatile p = ::operator new(40);
            ::operator delete(p, 40);
            ::operator delete(p, 40);
        },
        "freed twice");
}

// Under AddressSanitizer the heap poisons what is not a live object, so
// that faults in the checker's memory are reported as under malloc.
TEST(HeapDeathTest, AddressSanitizerSeesFreedObjectsAndOverflows) {
    if (!address_sanitizer) GTEST_SKIP() << "needs AddressSanitizer";
    EXPECT_DEATH(
        {
            volatile char* volatile p = static_cast<char*>(::operator new(24));
            ::operator delete(const_cast<char*>(p), 24);
            (void)p[3];
        },
        "AddressSanitizer");
    // A write just outside a fresh object: past its end (32 bytes fill
    // their class but for the redzone), below it into its header, past an
    // aligned one into its padding.
    struct stray_write {
        const char* name;
        std::size_t size, alignment;
        std::ptrdiff_t at;
    };
    const stray_write writes[] = {
        {"past a small object", 32, __STDCPP_DEFAULT_NEW_ALIGNMENT__, 32},
        {"past a large object", 300'000, __STDCPP_DEFAULT_NEW_ALIGNMENT__, 300'000},
        {"below a middle object", 2000, __STDCPP_DEFAULT_NEW_ALIGNMENT__, -1},
        {"below a large object", 300'000, __STDCPP_DEFAULT_NEW_ALIGNMENT__, -1},
        {"past an aligned middle object", 2000, 64, 2000},
    };
    for (const stray_write& w : writes) {
        SCOPED_TRACE(w.name);
        // Where the compiler cannot see it, so that it does not warn of the fault.
        volatile std::ptrdiff_t at = w.at;
        EXPECT_DEATH(
            {
                auto* const p = static_cast<volatile char*>(::operator new(w.size, std::align_val_t{w.alignment}));
                p[at] = 1;
            },
            "AddressSanitizer");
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

// A new-handler that frees what the run held in reserve, once.
void* reserve = nullptr;
void free_the_reserve() {
    ::operator delete(reserve);
    reserve = nullptr;
    std::set_new_handler(nullptr);
}

// Under a limit, a request that fits only once the new-handler has freed
// memory succeeds and leaves errno as it was. Returns the child's status.
int allocate_after_the_handler_frees() {
    reserve = ::operator new(std::size_t{64} << 20);
    const rlimit limit{address_space() + (std::size_t{8} << 20), RLIM_INFINITY};
    if (setrlimit(RLIMIT_AS, &limit) != 0) return 2;
    std::set_new_handler(free_the_reserve);
    errno = 0;
    try {
        (void)::operator new(std::size_t{32} << 20);
    } catch (const std::bad_alloc&) {
        return 3;
    }
    if (reserve != nullptr) return 5;  // the handler never ran
    return errno == 0 ? 0 : 4;
}

TEST(Heap, ARequestThatSucceedsAfterTheNewHandlerLeavesErrnoAlone) {
    if (address_sanitizer) GTEST_SKIP() << "needs the plain program's address space";
    EXPECT_EXIT(std::_Exit(allocate_after_the_handler_frees()), testing::ExitedWithCode(0), "");
}

// Takes 1 KiB objects, never freed, until the heap maps a new region of a
// mebibyte or more (smaller steps are the span map's); returns how much
// address space that region took.
std::size_t take_until_a_new_region() {
    const std::size_t before = address_space();
    for (;;) {
        (void)::operator new(1024);
        const std::size_t now = address_space();
        if (now - before >= (std::size_t{1} << 20)) return now - before;
    }
}

// Whether `p` is where a span of 1 KiB objects puts one; malloc puts its
// objects 16 bytes past a boundary.
bool from_a_span(const void* p) { return aligned(p, 1024); }

// Under a limit on the address space, a region as large as the heap would
// take cannot be had, but a smaller one can: the heap takes that, so that
// the requests succeed, and leaves errno as it was. Run in a child: the
// limit and the memory taken stay there. Returns the child's exit status.
int allocate_past_a_block_under_a_limit() {
    for (int i = 0; i < 8 * 1024; ++i) (void)::operator new(1024);
    const std::size_t block = take_until_a_new_region();  // the heap's current region, all but empty
    const std::size_t headroom = block / 4;
    const rlimit limit{address_space() + headroom, RLIM_INFINITY};
    if (block < (std::size_t{1} << 20) || setrlimit(RLIMIT_AS, &limit) != 0) return 2;
    errno = 0;
    try {
        // The rest of the current region, then part of a new one.
        for (std::size_t taken = 0; taken < block + headroom / 2; taken += 1024)
            if (!from_a_span(::operator new(1024))) return 5;
    } catch (const std::bad_alloc&) {
        return 3;
    }
    return errno == 0 ? 0 : 4;
}

TEST(Heap, UnderAMemoryLimitARegionShrinksToWhatIsLeft) {
    if (address_sanitizer) GTEST_SKIP() << "needs the plain program's address space";
    EXPECT_EXIT(std::_Exit(allocate_past_a_block_under_a_limit()), testing::ExitedWithCode(0), "");
}

// Once memory has run out, what is freed, by the unsized delete that clang
// calls, serves the next requests. Returns the child's exit status.
int allocate_again_after_running_out() {
    std::vector<void*> taken;
    taken.reserve(std::size_t{1} << 20);  // never grows under the limit
    const rlimit limit{address_space() + (std::size_t{8} << 20), RLIM_INFINITY};
    if (setrlimit(RLIMIT_AS, &limit) != 0) return 2;
    while (void* const p = ::operator new(64, std::nothrow)) {
        if (taken.size() == taken.capacity()) return 5;
        taken.push_back(p);
    }
    if (taken.size() < 2000) return 6;
    for (int i = 0; i < 1000; ++i) {
        ::operator delete(taken.back());
        taken.pop_back();
    }
    // The last requests before memory ran out may have come from malloc,
    // which can keep a chunk of what it is given back for itself.
    int served = 0;
    for (int i = 0; i < 1000; ++i) served += ::operator new(64, std::nothrow) != nullptr;
    return served >= 990 ? 0 : 3;
}

TEST(Heap, AfterRunningOutFreedObjectsServeTheNextRequests) {
    if (address_sanitizer) GTEST_SKIP() << "needs the plain program's address space";
    EXPECT_EXIT(std::_Exit(allocate_again_after_running_out()), testing::ExitedWithCode(0), "");
}

// Regions grow with what the heap holds, so their number stays small
// however much the run takes: many small objects are not cut short.
// All of them from spans, and in no more address space than a region ahead
// adds.
int allocate_many_small_objects() {
    constexpr std::size_t total = std::size_t{256} << 20;
    const std::size_t before = address_space();
    try {
        for (std::size_t taken = 0; taken < total; taken += 1024)
            if (!from_a_span(::operator new(1024))) return 5;
    } catch (const std::bad_alloc&) {
        return 3;
    }
    return address_space() - before < total / 4 * 5 + (std::size_t{16} << 20) ? 0 : 4;
}

TEST(Heap, RegionsGrowWithTheHeap) {
    if (address_sanitizer) GTEST_SKIP() << "a 1 KiB object and its redzone do not fit the largest class";
    EXPECT_EXIT(std::_Exit(allocate_many_small_objects()), testing::ExitedWithCode(0), "");
}

}  // namespace
