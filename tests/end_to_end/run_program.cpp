/*
 * Forks a child that points its standard streams at files and then becomes the program, while the
 * parent waits and reads those files back. Going through files rather than pipes means a child
 * with much output never blocks on a parent that is still waiting. Exit statuses 125 and 126
 * report a failed redirection and a failed exec.
 */
#include "run_program.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace {

std::string make_temp_file() {
    char name[] = "/tmp/glossarin-run-XXXXXX";
    const int fd = mkstemp(name);
    if (fd < 0) throw std::runtime_error("mkstemp failed");
    close(fd);
    return name;
}

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream contents;
    contents << in.rdbuf();
    return contents.str();
}

[[noreturn]] void redirect_and_exec(const std::string& program, const std::vector<std::string>& argv,
                                    const std::string& out_path, const std::string& err_path,
                                    const run_options& options) {
    const int in = open("/dev/null", O_RDONLY);
    // There is no O_CREAT, so a caller's stdout_path must already exist; mkstemp has created the
    // temporary ones.
    const int out = open(out_path.c_str(), O_WRONLY | O_TRUNC);
    const int err = open(err_path.c_str(), O_WRONLY | O_TRUNC);
    if (in < 0 || out < 0 || err < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) _exit(125);
    close(in), close(out), close(err);
    // A pending alarm survives execve, so the time limit carries over to the program.
    alarm(options.timeout_seconds);
    if (options.in_child) options.in_child();

    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execve(program.c_str(), args.data(), environ);
    _exit(126);
}

}  // namespace

run_result run_program(const std::string& program, const std::vector<std::string>& argv,
                       const run_options& options) {
    const std::string out_path = options.stdout_path.empty() ? make_temp_file() : options.stdout_path;
    const std::string err_path = make_temp_file();

    // Empties the stdio buffers first, so that the child inherits no pending output that could be
    // written twice.
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child < 0) throw std::runtime_error("fork failed");
    if (child == 0) redirect_and_exec(program, argv, out_path, err_path, options);

    int wait_status = 0;
    rusage usage{};
    if (wait4(child, &wait_status, 0, &usage) != child) throw std::runtime_error("wait4 failed");

    run_result result;
    result.peak_kb = usage.ru_maxrss;
    // A timeout, for example, gives 128 + 14 = 142.
    result.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status);
    // With a caller's stdout_path, out stays empty and the file is kept.
    if (options.stdout_path.empty()) {
        result.out = slurp(out_path);
        std::remove(out_path.c_str());
    }
    result.err = slurp(err_path);
    std::remove(err_path.c_str());
    return result;
}
