/*
 * Finds and runs outside programs with their output sent to a log file. Windows and POSIX each get
 * their own `findProgramOnPath` and `runQuietly`. Callers look a program up first and pass the
 * path they get as `args[0]`. `runQuietly` gives the child an empty standard input, sends both its
 * output streams into one file, blocks until it ends, and returns its exit status, or -1 with a
 * message in `error`.
 */
#include "ExternalProgram.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>

#ifdef _WIN32
#include "platform/WindowsFiles.h"

#include <windows.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// posix_spawnp needs the environment as an array, so the child gets this process's environment
// unchanged.
extern char** environ;
#endif

namespace art {

#ifdef _WIN32

namespace {

// One argument as CommandLineToArgvW and the C runtime read it back: in double quotes, with the
// backslashes before a quote (or before the closing quote) doubled.
std::string quoted(const std::string& arg) {
    // A plain word needs no quotes. An empty argument is still quoted as "" so that it is not
    // lost.
    if (!arg.empty() && arg.find_first_of(" \t\"") == std::string::npos) {
        return arg;
    }
    std::string out = "\"";
    size_t backslashes = 0;
    for (char c : arg) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        // Backslashes count only before a quote. `a\"b` becomes `a\\\"b` inside the quotes: two
        // backslashes for the one given, plus one to escape the quote.
        out.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
        backslashes = 0;
        out += c;
    }
    // Trailing backslashes are doubled so the closing quote stays a quote: `C:\my dir\` becomes
    // `"C:\my dir\\"`.
    out.append(backslashes * 2, '\\');
    return out + "\"";
}

} // namespace

std::string findProgramOnPath(const std::string& name) {
    const std::string exe = name + ".exe";
    const std::string beside = programFolder() + exe;
    // A copy next to the running program comes before anything on PATH.
    if (!programFolder().empty() && GetFileAttributesA(beside.c_str()) != INVALID_FILE_ATTRIBUTES) {
        return beside;
    }
    char found[MAX_PATH];
    DWORD n = SearchPathA(nullptr, exe.c_str(), nullptr, MAX_PATH, found, nullptr);
    // A result of MAX_PATH or more is the size SearchPathA needs, not a path it wrote, so it
    // counts as not found.
    return n > 0 && n < MAX_PATH ? std::string(found, n) : std::string();
}

int runQuietly(const std::vector<std::string>& args, const std::string& logPath,
               std::string& error) {
    std::string commandLine;
    for (const std::string& arg : args) {
        commandLine += (commandLine.empty() ? "" : " ") + quoted(arg);
    }
    // Both handles must be inheritable, or the child cannot use them as its standard handles.
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE log = CreateFileA(logPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit,
                             CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    HANDLE nothing = CreateFileA("NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (log == INVALID_HANDLE_VALUE || nothing == INVALID_HANDLE_VALUE) {
        if (log != INVALID_HANDLE_VALUE) {
            CloseHandle(log);
        }
        if (nothing != INVALID_HANDLE_VALUE) {
            CloseHandle(nothing);
        }
        error = "cannot make the file " + logPath;
        return -1;
    }
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = nothing;
    startup.hStdOutput = log;
    startup.hStdError = log;
    PROCESS_INFORMATION process{};
    // CreateProcessA takes the command line as a writable buffer, so it is copied into one that
    // ends in a NUL.
    std::vector<char> line(commandLine.begin(), commandLine.end());
    line.push_back('\0');
    const BOOL started = CreateProcessA(args[0].c_str(), line.data(), nullptr, nullptr, TRUE,
                                        CREATE_NO_WINDOW, nullptr, nullptr, &startup, &process);
    // The child has its own copies of these handles once it has started, so this process closes
    // its copies either way.
    CloseHandle(log);
    CloseHandle(nothing);
    if (!started) {
        error =
            "cannot start " + args[0] + " (Windows error " + std::to_string(GetLastError()) + ")";
        return -1;
    }
    WaitForSingleObject(process.hProcess, INFINITE);
    // Starts at 1 so that a failed GetExitCodeProcess reads as a failure, not as success.
    DWORD status = 1;
    GetExitCodeProcess(process.hProcess, &status);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return int(status);
}

#else

std::string findProgramOnPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    const std::string dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
    size_t begin = 0;
    // `<=` lets an empty last entry through: with "/bin:", the second pass looks in ".".
    while (begin <= dirs.size()) {
        size_t end = dirs.find(':', begin);
        if (end == std::string::npos) {
            end = dirs.size();
        }
        const std::string dir = dirs.substr(begin, end - begin);
        const std::string candidate = (dir.empty() ? "." : dir) + "/" + name;
        struct stat st {};
        if (stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
            access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
        begin = end + 1;
    }
    return "";
}

int runQuietly(const std::vector<std::string>& args, const std::string& logPath,
               std::string& error) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, logPath.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // The dup2 runs after the open, so standard error joins standard output in the log file.
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    std::vector<char*> argv;
    for (const std::string& a : args) {
        argv.push_back(const_cast<char*>(a.c_str()));
    }
    argv.push_back(nullptr);
    pid_t pid = -1;
    // posix_spawnp returns its error number itself, not through errno.
    const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        error = "cannot start " + args[0] + ": " + std::strerror(rc);
        return -1;
    }
    int status = 0;
    // Waits again when a signal interrupts the wait, and gives up on any other error.
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            error = std::string("lost ") + args[0] + ": " + std::strerror(errno);
            return -1;
        }
    }
    if (WIFEXITED(status)) {
        return WEXITSTATUS(status);
    }
    // A child killed by a signal returns 128 plus its number, the way shells report it: SIGKILL
    // (9) gives 137.
    return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
}

#endif

} // namespace art
