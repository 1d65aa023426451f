// Runs a program as a child process and collects what it printed and how it
// ended, for end-to-end tests.
#ifndef GLOSSARIN_TESTS_RUN_PROGRAM_H
#define GLOSSARIN_TESTS_RUN_PROGRAM_H

#include <functional>
#include <string>
#include <vector>

struct run_options {
    // Where standard output goes; empty means it is captured.
    std::string stdout_path;
    // Runs in the child just before exec: limits, user changes.
    std::function<void()> in_child;
    // The child is killed by SIGALRM after this many seconds.
    unsigned timeout_seconds = 120;
};

struct run_result {
    std::string out;  // captured standard output
    std::string err;  // captured standard error
    int status;       // exit status, or 128 + signal number
    // Peak resident memory in KiB: the child's own, or the caller's at the
    // fork when that was larger (the kernel counts the forked copy too).
    long peak_kb = 0;
};

// Runs `program` with exactly `argv` (argv[0] included; it may be empty),
// standard input from /dev/null.
run_result run_program(const std::string& program, const std::vector<std::string>& argv,
                       const run_options& options = {});

#endif
