#pragma once

#include <string>

namespace qm::bench {

// The folder a benchmark makes its data in: fresh under `parent`, and removed with everything it
// holds when the benchmark ends, on a failure too.
class WorkFolder {
public:
    explicit WorkFolder(const std::string& parent);
    ~WorkFolder();
    WorkFolder(const WorkFolder&) = delete;
    WorkFolder& operator=(const WorkFolder&) = delete;

    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// The tree a benchmark walks: `given` when it is not empty, otherwise a new home tree of `files`
// file entries, made in `work` by the project's generator (`generator`, run by `python`).
std::string givenOrNewHomeTree(const WorkFolder& work, const std::string& given, const std::string& python,
                               const std::string& generator, const std::string& files);

}  // namespace qm::bench
