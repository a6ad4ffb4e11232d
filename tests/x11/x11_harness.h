#pragma once
// A private X server and the application under test, for tests that drive a real window.
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace plotvane::test {

// CI sets PLOTVANE_REQUIRE_REAL_WINDOW=1: there a real-window test that cannot run is a failure,
// so that a green run means the real window was tested.
inline bool RealWindowRequired() {
    const char* v = std::getenv("PLOTVANE_REQUIRE_REAL_WINDOW");
    return v && *v && std::string(v) != "0";
}

// Ends the test when its X server or tools are missing: skipped on a user's machine, failed in CI.
#define PLOTVANE_NEED_REAL_WINDOW(ready, why)                              \
    do {                                                                  \
        if (!(ready)) {                                                   \
            if (::plotvane::test::RealWindowRequired()) FAIL() << (why);  \
            GTEST_SKIP() << (why);                                        \
        }                                                                 \
    } while (0)

inline std::string FindProgram(const char* name) {
    for (const char* dir : {"/usr/bin", "/usr/local/bin", "/bin"}) {
        const std::string p = std::string(dir) + "/" + name;
        if (access(p.c_str(), X_OK) == 0) return p;
    }
    return "";
}

// The program in argv[0] on the display, in the folder `cwd` when one is given.
inline pid_t Spawn(const std::vector<std::string>& argv, const std::string& display, const std::string& cwd = "") {
    const pid_t pid = fork();
    if (pid == 0) {
        if (!display.empty()) setenv("DISPLAY", display.c_str(), 1);
        if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(126);
        std::vector<char*> args;
        for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(127);
    }
    return pid;
}

// Exit status of a child, or nothing when it has not ended within the time.
inline std::optional<int> WaitFor(pid_t pid, std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < end) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return std::nullopt;
}

// xdotool with the given arguments on the display (several commands may be chained), waited for;
// one that hangs is killed.
inline void XdoTool(const std::string& display, std::vector<std::string> args) {
    args.insert(args.begin(), FindProgram("xdotool"));
    const pid_t p = Spawn(args, display);
    if (!WaitFor(p, std::chrono::seconds(10))) kill(p, SIGKILL);
}

// Xvfb on a display number it chooses itself (so parallel tests never share a server), at 120
// pixels per inch like the main window's design.
class TXvfb {
public:
    TXvfb() {
        const std::string xvfb = FindProgram("Xvfb");
        if (xvfb.empty()) return;
        int fds[2];
        if (pipe(fds) != 0) return;
        FPid = Spawn({xvfb, "-displayfd", std::to_string(fds[1]), "-screen", "0", "1280x1024x24", "-dpi", "120",
                      "-nolisten", "tcp"},
                     "");
        close(fds[1]);
        // The server writes its display number when it is ready.
        std::string number;
        pollfd p{fds[0], POLLIN, 0};
        char c = 0;
        while (poll(&p, 1, 10000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        close(fds[0]);
        if (number.empty()) {
            if (FPid > 0) kill(FPid, SIGTERM);
            WaitFor(FPid, std::chrono::seconds(2));
            FPid = 0;
            return;
        }
        Display = ":" + number;
    }
    ~TXvfb() {
        if (FPid > 0) {
            kill(FPid, SIGTERM);
            WaitFor(FPid, std::chrono::seconds(5));
        }
    }
    bool Running() const { return FPid > 0 && !Display.empty(); }
    std::string Display;

private:
    pid_t FPid = 0;
};

}  // namespace plotvane::test
