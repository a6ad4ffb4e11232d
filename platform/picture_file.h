#pragma once
// A picture file being written, whatever writes it (PNG, BMP, SVG, PDF): a new file, a regular one
// or a link to one is written under a name of its own beside the target and renamed over it at
// the end, so that a reader never sees half a picture, a link named like the picture is replaced
// rather than followed, and a failure leaves the old file as it was. A FIFO or a character device
// (a pipe, /dev/stdout, a terminal) cannot be replaced and is written in place, as is a file that a
// descriptor link names (/dev/stdout, /dev/fd/N redirected to a file); anything else is refused.
#include <cstddef>
#include <string>

#include "platform/exception.h"

namespace plotvane {

// A picture file that cannot be opened, written or put in place.
class EPictureFileError : public Exception { using Exception::Exception; };

class TPictureFile {
public:
    // Opens the file to write; raises EPictureFileError.
    explicit TPictureFile(const std::string& path);
    // Unless committed, the temporary file goes and the target stays as it was.
    ~TPictureFile();
    TPictureFile(const TPictureFile&) = delete;
    TPictureFile& operator=(const TPictureFile&) = delete;

    // Writes all of the bytes, or keeps the first error for Commit and gives false.
    bool Write(const void* data, std::size_t size);
    bool Failed() const { return FError != 0; }
    // Every byte on its way to the disk (fsync and close checked), then the file in place;
    // raises EPictureFileError with the first error of any write, and leaves the target alone.
    void Commit();
    const std::string& Target() const { return FTarget; }

private:
    [[noreturn]] void Fail(int error);

    std::string FTarget, FTemp;  // FTemp empty: written in place
    int FFd = -1;
    int FError = 0;
    bool FRegular = false;
};

}  // namespace plotvane
