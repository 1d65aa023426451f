// fragment_memory MIB SECONDS: leaves the machine's free memory in single
// pages. It maps MIB mebibytes of anonymous memory, writes once to each of
// its pages so that the kernel hands it that many pages, then gives every
// other page back (MADV_DONTNEED). The pages it keeps sit between the ones
// it freed, so that most free pages have no free neighbour to merge with
// into a larger block, a huge page above all, until the kernel compacts
// memory. It then prints one line and holds the rest for SECONDS, or until
// SIGTERM or SIGINT, or until its parent ends, and exits 0.
//
// With SECONDS 0 it exits as soon as it has printed: the machine is then as
// right after a process that used and freed MIB of memory.
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>
#include <string>

namespace {

int usage() {
    std::fputs("usage: fragment_memory MIB SECONDS\n"
               "  maps MIB mebibytes (1 or more), writes to each page, frees every other page\n"
               "  and holds the rest for SECONDS (0 or more) or until SIGTERM\n",
               stderr);
    return 2;
}

// A whole decimal number of at most `limit`, digits only; false otherwise.
bool parse(const char* text, std::uint64_t limit, std::uint64_t& value) {
    if (*text == '\0') return false;
    value = 0;
    for (const char* c = text; *c != '\0'; ++c) {
        if (*c < '0' || *c > '9') return false;
        const auto digit = static_cast<std::uint64_t>(*c - '0');
        if (value > (limit - digit) / 10) return false;
        value = value * 10 + digit;
    }
    return true;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc != 3) return usage();
    // The mapping's length in bytes must fit a size_t; the hold, a time_t.
    std::uint64_t mib = 0, seconds = 0;
    if (!parse(argv[1], std::numeric_limits<std::size_t>::max() >> 20, mib) || mib == 0) return usage();
    if (!parse(argv[2], static_cast<std::uint64_t>(std::numeric_limits<std::time_t>::max()), seconds))
        return usage();

    const pid_t parent = getppid();
    const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    const std::size_t length = static_cast<std::size_t>(mib) << 20;
    void* mapped = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) {
        std::fprintf(stderr, "fragment_memory: cannot map %llu MiB: %s\n", static_cast<unsigned long long>(mib),
                     std::strerror(errno));
        return 1;
    }
    auto* const bytes = static_cast<unsigned char*>(mapped);
#ifdef MADV_NOHUGEPAGE
    // Where transparent huge pages are always on, a write could bring a
    // whole huge page, and freeing half of its small pages would only split
    // it, without handing them back until the kernel gets round to it.
    madvise(mapped, length, MADV_NOHUGEPAGE);
#endif
    // One write per page: each brings in a page of its own (a read would map
    // the shared zero page).
    for (std::size_t at = 0; at < length; at += page) *static_cast<volatile unsigned char*>(bytes + at) = 1;
    // Freed one page at a time, each a call of its own: unmapping them
    // instead would split the mapping into more areas than the kernel allows
    // a process.
    for (std::size_t at = page; at < length; at += 2 * page) {
        if (madvise(bytes + at, page, MADV_DONTNEED) != 0) {
            std::fprintf(stderr, "fragment_memory: cannot free a page: %s\n", std::strerror(errno));
            return 1;
        }
    }

    // Until here a SIGTERM or SIGINT ends the program at once, as by
    // default; from here on it ends the hold, with status 0. Blocked before
    // the line is printed, so that none sent once it is read is lost.
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTERM);
    sigaddset(&stop, SIGINT);
    sigprocmask(SIG_BLOCK, &stop, nullptr);

    std::printf("fragment_memory: holding %llu MiB in %zu KiB pages, every other page freed\n",
                static_cast<unsigned long long>((length / page + 1) / 2 * page >> 20), page >> 10);
    // The line tells a script waiting for it that the memory is held; it
    // must reach a pipe or a file now, not when the buffer fills.
    std::fflush(stdout);

    // The hold, a second at a time, so that it ends with the parent even
    // when the parent is killed before it can stop this one.
    const timespec second{1, 0};
    for (std::uint64_t left = seconds; left > 0 && getppid() == parent;) {
        if (sigtimedwait(&stop, nullptr, &second) >= 0) break;
        if (errno == EAGAIN) --left;
    }
    return 0;
}
