#pragma once

// What the targets that work on files share: a folder of their own for the fuzzer's run, and the
// check that stops the run at a broken promise.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

namespace qm::fuzz {

inline void require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

// A new folder in the temporary folder, named after `prefix`, removed with all it holds when the
// fuzzer ends.
struct FuzzFolder {
    std::filesystem::path path;

    explicit FuzzFolder(std::string_view prefix) {
        std::string pattern = (std::filesystem::temp_directory_path() / (std::string(prefix) + ".XXXXXX")).string();
        require(::mkdtemp(pattern.data()) != nullptr);
        path = pattern;
    }
    ~FuzzFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    FuzzFolder(const FuzzFolder&) = delete;
    FuzzFolder& operator=(const FuzzFolder&) = delete;
};

}  // namespace qm::fuzz
