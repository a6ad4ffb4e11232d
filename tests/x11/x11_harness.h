#pragma once
// A private X server and the application under test, for tests that drive a real window.
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace plotvane::test {

inline std::string FindProgram(const char* name) {
    for (const char* dir : {"/usr/bin", "/usr/local/bin", "/bin"}) {
        const std::string p = std::string(dir) + "/" + name;
        if (access(p.c_str(), X_OK) == 0) return p;
    }
    return "";
}

inline pid_t Spawn(const std::vector<std::string>& argv, const std::string& display) {
    const pid_t pid = fork();
    if (pid == 0) {
        if (!display.empty()) setenv("DISPLAY", display.c_str(), 1);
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

// Xvfb on a display number of its own, at 120 pixels per inch like the main window's design.
class TXvfb {
public:
    TXvfb() {
        const std::string xvfb = FindProgram("Xvfb");
        if (xvfb.empty()) return;
        for (int n = 70 + getpid() % 100; n < 400; ++n) {
            if (std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(n)) ||
                std::filesystem::exists("/tmp/.X" + std::to_string(n) + "-lock"))
                continue;
            Display = ":" + std::to_string(n);
            FPid = Spawn({xvfb, Display, "-screen", "0", "1280x1024x24", "-dpi", "120", "-nolisten", "tcp"}, "");
            for (int i = 0; i < 200; ++i) {
                if (std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(n))) return;
                std::this_thread::sleep_for(std::chrono::milliseconds(25));
            }
            kill(FPid, SIGTERM);
            WaitFor(FPid, std::chrono::seconds(2));
            FPid = 0;
        }
        Display.clear();
    }
    ~TXvfb() {
        if (FPid > 0) {
            kill(FPid, SIGTERM);
            WaitFor(FPid, std::chrono::seconds(5));
        }
    }
    bool Running() const { return FPid > 0; }
    std::string Display;

private:
    pid_t FPid = 0;
};

}  // namespace plotvane::test
