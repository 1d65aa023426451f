// Closed standard descriptors at start-up. A process started with 0, 1 or 2
// closed would have the next file it opens land there: /dev/stdin would
// then name the dictionary, and the report would be written into whatever
// file took descriptor 1. Careful Unix tools hold each closed one with
// /dev/null, opened the wrong way round for its use, so that every use
// fails as it would on the closed descriptor: reading standard input fails
// (/dev/null is open for writing only), writing standard output or error
// fails with EBADF (it is open for reading only).
#ifndef GLOSSARIN_CHECKER_STANDARD_DESCRIPTORS_H
#define GLOSSARIN_CHECKER_STANDARD_DESCRIPTORS_H

#if defined(_WIN32)

// Holds every closed standard descriptor with /dev/null: on Windows a no-op,
// costing nothing. There is no /dev/null there, and no path that, like
// /dev/stdin, names a standard stream by its descriptor's number.
inline void hold_closed_standard_descriptors() noexcept {}

#else

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

// Holds every closed standard descriptor with /dev/null (see above), before
// anything else opens a file; costs three fcntl calls when all three are
// open. Where /dev/null cannot be opened the process ends with status 1, as
// a run that could mistake a file of its own for a standard stream cannot
// be trusted.
inline void hold_closed_standard_descriptors() noexcept {
    for (int standard = 0; standard <= 2; ++standard) {
        if (fcntl(standard, F_GETFD) != -1 || errno != EBADF) continue;
        // The lowest free descriptor, this one, as those below it are open.
        const int held = open("/dev/null", standard == 0 ? O_WRONLY : O_RDONLY);
        if (held == standard) continue;
        if (held < 0 || dup2(held, standard) != standard) std::_Exit(1);
        close(held);
    }
}

#endif

#endif
