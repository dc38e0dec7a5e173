// A plain parallel walker, the yardstick of the measurer's parallel walk: THREADS threads share one
// stack of folder paths; each takes a folder, lists it, examines every entry without following
// links (fstatat), adds up entries and allocated bytes, and puts the subfolders on the same volume
// back on the stack. No order, no digest, no verdicts: what a walk costs on so many threads.
//   bench-plain-walk [-j THREADS] FOLDER     (prints the entries and the allocated bytes)
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

class PlainWalk {
public:
    PlainWalk(std::string root, dev_t device) : device_(device) { folders_.push_back(std::move(root)); }

    void work() {
        std::vector<std::string> found;
        while (true) {
            std::string folder;
            {
                std::unique_lock lock(mutex_);
                changed_.wait(lock, [&] { return !folders_.empty() || busy_ == 0; });
                if (folders_.empty()) return;
                folder = std::move(folders_.back());
                folders_.pop_back();
                ++busy_;
            }
            list(folder, found);
            std::lock_guard lock(mutex_);
            for (std::string& path : found) folders_.push_back(std::move(path));
            found.clear();
            if (--busy_ == 0 || !folders_.empty()) changed_.notify_all();
        }
    }

    std::uint64_t entries() const { return entries_; }
    std::uint64_t allocated() const { return allocated_; }

private:
    void list(const std::string& folder, std::vector<std::string>& found) {
        const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) return;
        DIR* stream = ::fdopendir(fd);
        if (stream == nullptr) {
            ::close(fd);
            return;
        }
        std::uint64_t entries = 0;
        std::uint64_t allocated = 0;
        while (const dirent* entry = ::readdir(stream)) {
            if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
            struct stat status {};
            if (::fstatat(fd, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0) continue;
            ++entries;
            allocated += static_cast<std::uint64_t>(status.st_blocks) * 512;
            if (S_ISDIR(status.st_mode) && status.st_dev == device_) found.push_back(folder + "/" + entry->d_name);
        }
        ::closedir(stream);
        entries_ += entries;
        allocated_ += allocated;
    }

    const dev_t device_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> folders_;
    int busy_ = 0;
    std::atomic<std::uint64_t> entries_ = 0;
    std::atomic<std::uint64_t> allocated_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    int threads = 1;
    int next = 1;
    if (argc > 2 && std::strcmp(argv[1], "-j") == 0) {
        threads = std::max(std::atoi(argv[2]), 1);
        next = 3;
    }
    if (next + 1 != argc) {
        std::fprintf(stderr, "usage: bench-plain-walk [-j THREADS] FOLDER\n");
        return 2;
    }
    struct stat root {};
    if (::lstat(argv[next], &root) != 0 || !S_ISDIR(root.st_mode)) {
        std::fprintf(stderr, "not a folder: %s\n", argv[next]);
        return 1;
    }
    PlainWalk walk(argv[next], root.st_dev);
    std::vector<std::thread> workers;
    for (int index = 1; index < threads; ++index) workers.emplace_back([&] { walk.work(); });
    walk.work();
    for (std::thread& worker : workers) worker.join();
    std::printf("entries %llu\nallocated %llu\n", static_cast<unsigned long long>(walk.entries() + 1),
                static_cast<unsigned long long>(walk.allocated() + static_cast<std::uint64_t>(root.st_blocks) * 512));
    return 0;
}
