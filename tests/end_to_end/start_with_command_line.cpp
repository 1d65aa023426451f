// start_with_command_line PROGRAM COMMAND_LINE (Windows only): runs PROGRAM
// with exactly COMMAND_LINE as its command line, argv[0] included, and ends
// with its exit status. Under wine a program's argv[0] is always the full
// path it was found at; the end-to-end tests start glossarin.exe through
// this to give it an argv[0] of their own, such as one ending in a
// backslash.
#include <windows.h>

#include <string>

int wmain(int argc, wchar_t* argv[]) {
    if (argc != 3) return 125;
    // CreateProcessW may write into the command line it is given.
    std::wstring command_line = argv[2];
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(argv[1], command_line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                        &process))
        return 126;
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = 126;
    GetExitCodeProcess(process.hProcess, &status);
    return static_cast<int>(status);
}
