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

}  // namespace qm::bench
