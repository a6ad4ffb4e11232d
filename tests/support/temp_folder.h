#pragma once
// A folder of the test's own under the system's temporary folder, removed with all it holds
// however the test ends (an ASSERT that returns early included).
#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace plotvane::test {

class TTempFolder {
public:
    explicit TTempFolder(const std::string& prefix = "plotvane") {
        Path = std::filesystem::temp_directory_path() /
               (prefix + "-" + std::to_string(::getpid()) + "-" + std::to_string(++Count));
        std::filesystem::create_directories(Path);
    }
    ~TTempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(Path, ignored);
    }
    TTempFolder(const TTempFolder&) = delete;
    TTempFolder& operator=(const TTempFolder&) = delete;

    // The path of a file in the folder.
    std::string operator/(const std::string& name) const { return (Path / name).string(); }
    // The names of the files in it.
    std::vector<std::string> Files() const {
        std::vector<std::string> out;
        for (const auto& e : std::filesystem::directory_iterator(Path)) out.push_back(e.path().filename().string());
        return out;
    }

    std::filesystem::path Path;

private:
    static inline int Count = 0;
};

}  // namespace plotvane::test
