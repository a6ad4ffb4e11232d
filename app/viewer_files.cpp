#include "app/viewer_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/window_system.h"

namespace plotvane {

// NAME-k.EXT in the current folder with the first k whose file does not exist, created empty here
// so that no other file of that name is ever written over; write(path) fills it.
std::string TViewerFiles::SaveAs(const std::string& ext, const std::function<void(const std::string&)>& write) {
    const std::string stem = std::filesystem::path(FFileName).stem().string();
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::current_path(error);
    if (error) throw Exception("the current folder cannot be found (" + error.message() + ")");
    for (int k = 1; k < 100000; ++k) {
        const std::string path = (folder / (stem + "-" + std::to_string(k) + ext)).string();
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            throw Exception("cannot create " + path + ": " + std::strerror(errno));
        }
        close(fd);
        try {
            write(path);
        } catch (...) {
            std::filesystem::remove(path, error);
            throw;
        }
        FSay("saved " + path);
        return path;
    }
    throw Exception("no free name " + stem + "-N" + ext + " in the current folder");
}

std::string TViewerFiles::SaveView() {
    TBitmap picture;
    ComposeWindowPicture(FForm, picture);
    return SaveAs(".png", [&](const std::string& path) { picture.SavePngFile(path); });
}

std::string TViewerFiles::PrintView() {
    return SaveAs(".pdf", [&](const std::string& path) {
        FChart.SaveImage(path, {efPdf, kA4LandscapeWidth, kA4LandscapeHeight, kPrintPpi});
    });
}

void TViewerFiles::SaveOrSay(bool print) {
    try {
        if (print) PrintView();
        else SaveView();
    } catch (const std::exception& e) {
        // The viewer goes on whatever the file system says (a folder deleted, a disk full).
        FSay(std::string("not saved: ") + e.what());
    }
}

}  // namespace plotvane
