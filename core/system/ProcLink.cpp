#include "core/system/ProcLink.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <string_view>

namespace qm {
namespace {

constexpr std::string_view kDeletedMark = " (deleted)";

}  // namespace

ProcAnswer<std::string> readProcLink(int folderFd, const char* name) {
    // Most links fit a buffer on the stack; a longer one is read again into a growing one.
    std::array<char, 1024> onStack;
    std::string grown;
    char* buffer = onStack.data();
    std::size_t size = onStack.size();
    while (true) {
        const ssize_t length = ::readlinkat(folderFd, name, buffer, size);
        if (length < 0) return ProcAnswer<std::string>::failure(errno);
        if (static_cast<std::size_t>(length) < size) {
            std::string target(buffer, static_cast<std::size_t>(length));
            if (target.ends_with(kDeletedMark)) target.resize(target.size() - kDeletedMark.size());
            return {std::move(target), 0};
        }
        grown.resize(size * 2);
        buffer = grown.data();
        size = grown.size();
    }
}

}  // namespace qm
