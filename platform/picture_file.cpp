#include "platform/picture_file.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace plotvane {
namespace {

std::string Parent(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// True when a link on the way from `path` to its file lies in a process's descriptor folder
// (/dev/stdout is /proc/self/fd/1, /dev/fd/1 lies in it): the name stands for a descriptor the
// caller holds, and a file put in its place would replace a system link, not the picture.
bool ThroughDescriptorLink(std::string path) {
    for (int hop = 0; hop < 40; ++hop) {
        struct stat st {};
        if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return false;
        if (char* folder = realpath(Parent(path).c_str(), nullptr)) {
            const std::string f = folder;
            std::free(folder);
            if (f.starts_with("/proc/") && f.ends_with("/fd")) return true;
        }
        char target[PATH_MAX];
        const ssize_t n = readlink(path.c_str(), target, sizeof target - 1);
        if (n < 0) return false;
        const std::string next(target, std::size_t(n));
        path = next.starts_with("/") ? next : Parent(path) + "/" + next;
    }
    return false;
}

}  // namespace

TPictureFile::TPictureFile(const std::string& path) : FTarget(path) {
    auto refuse = [&](const std::string& why) {
        throw EPictureFileError("cannot write \"" + path + "\": " + why);
    };
    struct stat st {};
    bool inPlace = false;
    if (lstat(path.c_str(), &st) == 0) {
        if (S_ISLNK(st.st_mode) && stat(path.c_str(), &st) != 0)
            refuse(std::string("it is a link to nothing that can be written (") + std::strerror(errno) + ")");
        if (S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode)) inPlace = true;
        else if (!S_ISREG(st.st_mode)) refuse(S_ISDIR(st.st_mode) ? "it is a folder" : "it is neither a file, a pipe nor a character device");
        else inPlace = ThroughDescriptorLink(path);
    } else if (errno != ENOENT) {
        Fail(errno);
    }
    if (inPlace) {
        FFd = open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | (S_ISREG(st.st_mode) ? O_TRUNC : 0));
        if (FFd < 0) Fail(errno);
        FRegular = S_ISREG(st.st_mode);
        return;
    }
    // A name of our own beside the picture: the rename stays within one file system.
    static std::atomic<unsigned> serial{0};
    for (int attempt = 0; FFd < 0; ++attempt) {
        FTemp = path + ".tmp" + std::to_string(getpid()) + "-" + std::to_string(serial++);
        FFd = open(FTemp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (FFd < 0 && (errno != EEXIST || attempt == 100)) {
            FTemp.clear();
            Fail(errno);
        }
    }
    FRegular = true;
}

TPictureFile::~TPictureFile() {
    if (FFd >= 0) close(FFd);
    if (!FTemp.empty()) unlink(FTemp.c_str());
}

bool TPictureFile::Write(const void* data, std::size_t size) {
    const char* p = static_cast<const char*>(data);
    for (std::size_t done = 0; done < size && !FError;) {
        const ssize_t n = write(FFd, p + done, size - done);
        if (n > 0) done += std::size_t(n);
        else if (n == 0) FError = EIO;
        else if (errno != EINTR) FError = errno;
    }
    return !FError;
}

void TPictureFile::Commit() {
    // A full disk may show only here: the file system takes its blocks at the flush.
    if (!FError && FRegular && fsync(FFd) != 0) FError = errno;
    const int fd = FFd;
    FFd = -1;
    if (close(fd) != 0 && !FError) FError = errno;
    if (FError) Fail(FError);
    if (!FTemp.empty()) {
        if (rename(FTemp.c_str(), FTarget.c_str()) != 0) Fail(errno);
        FTemp.clear();
    }
}

void TPictureFile::Fail(int error) {
    throw EPictureFileError("cannot write \"" + FTarget + "\": " + std::strerror(error));
}

}  // namespace plotvane
