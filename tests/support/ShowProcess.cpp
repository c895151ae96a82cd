/*
 * Starts programs in child processes with standard output on a pipe and collects them, and runs a
 * private Xvfb server for tests that need a display. After startChild the caller either drains the
 * pipe with finishChild, which reads to end of file before waitpid, or polls with running or
 * waitForChild. Statuses 126 and 127 from a child mean its folder change or its exec failed.
 * PrivateDisplay learns the server's display number through a pipe passed by -displayfd.
 */
#include "ShowProcess.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace testsupport {

// Each colon-separated PATH entry joined with program is tested for execute permission; start <=
// size lets the text after the last colon be tried too.
bool onPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "";
    size_t start = 0;
    while (start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos) {
            end = dirs.size();
        }
        const std::string candidate = dirs.substr(start, end - start) + "/" + program;
        if (access(candidate.c_str(), X_OK) == 0) {
            return true;
        }
        start = end + 1;
    }
    return false;
}

Child startChild(const std::vector<std::string>& argv, const std::string& dir,
                 const std::string& display) {
    int fds[2];
    if (pipe(fds) != 0) {
        ADD_FAILURE() << "pipe failed";
        return {};
    }
    const pid_t pid = fork();
    if (pid == 0) {
        // The write end becomes standard output and both original descriptors close, leaving
        // stdout as the child's only end of the pipe.
        dup2(fds[1], STDOUT_FILENO);
        close(fds[0]);
        close(fds[1]);
        if (!display.empty()) {
            setenv("DISPLAY", display.c_str(), 1);
            // Dropping the tests' forced driver lets SDL pick its own, which can use the DISPLAY
            // just set.
            unsetenv("SDL_VIDEODRIVER");
        }
        if (!dir.empty() && chdir(dir.c_str()) != 0) {
            _exit(126);
        }
        std::vector<char*> args;
        for (const std::string& a : argv) {
            args.push_back(const_cast<char*>(a.c_str()));
        }
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    // The parent must close its write end, or reading child.out would never reach end of file.
    close(fds[1]);
    return Child{pid, fds[0]};
}

int finishChild(Child& child, std::string* out) {
    std::string text;
    char buffer[256];
    ssize_t n;
    // Draining before waitpid keeps a child that writes more than the pipe holds from blocking on
    // it forever.
    while ((n = read(child.out, buffer, sizeof buffer)) > 0) {
        text.append(buffer, size_t(n));
    }
    close(child.out);
    int status = 0;
    waitpid(child.pid, &status, 0);
    if (out) {
        *out = text;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool running(const Child& child) {
    int status = 0;
    // WNOHANG gives 0 while the child runs; once it has ended this call reaps it, so its status is
    // gone for a later wait.
    return waitpid(child.pid, &status, WNOHANG) == 0;
}

std::optional<int> waitForChild(const Child& child, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
        int status = 0;
        if (waitpid(child.pid, &status, WNOHANG) == child.pid) {
            return status;
        }
        if (std::chrono::steady_clock::now() >= end) {
            return std::nullopt;
        }
        // Polls every 5 ms, so a 100 ms limit allows about twenty checks.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

int runOn(const std::string& display, const std::vector<std::string>& argv) {
    Child c = startChild(argv, "", display);
    return finishChild(c);
}

PrivateDisplay::PrivateDisplay(int width, int height) {
    int fds[2];
    if (pipe(fds) != 0) {
        return;
    }
    pid_ = fork();
    if (pid_ == 0) {
        close(fds[0]);
        // Xvfb's standard streams go to /dev/null; the pipe's write end stays open across exec so
        // -displayfd can use it by number.
        const int devnull = open("/dev/null", O_RDWR);
        dup2(devnull, STDIN_FILENO);
        dup2(devnull, STDOUT_FILENO);
        dup2(devnull, STDERR_FILENO);
        const std::string fd = std::to_string(fds[1]);
        const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
        // timeout ends the server after 300 seconds even if the destructor never runs.
        execlp("timeout", "timeout", "300", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0",
               screen.c_str(), "-nolisten", "tcp", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    // Xvfb writes its display number once it accepts clients; one that says nothing for ten
    // seconds counts as not started.
    std::string number;
    char c;
    pollfd ready{fds[0], POLLIN, 0};
    // One byte at a time up to the newline; each read may wait 10000 ms, and silence or end of
    // file stops with what has arrived.
    while (poll(&ready, 1, 10000) == 1 && read(fds[0], &c, 1) == 1 && c != '\n') {
        number += c;
    }
    close(fds[0]);
    if (!number.empty()) {
        name_ = ":" + number;
    }
}

PrivateDisplay::~PrivateDisplay() {
    // pid_ stays -1 when the pipe could not be made, so nothing is signalled then.
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
}

} // namespace testsupport
