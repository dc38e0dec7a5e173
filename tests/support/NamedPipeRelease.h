#pragma once

#include <fcntl.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <optional>

#include "core/base/FileDescriptor.h"

namespace qm::testing {

// Runs `reader`, which opens the named pipe at `pipe` somewhere inside, on a thread of its own.
// When it has not returned within `limit` it is taken to be stuck in a blocking open: the pipe's
// other end (`otherEnd`: the write end for a reader, O_RDONLY for code that writes) is opened
// once, which lets that open return, and the result is dropped. So a test of "a named pipe is
// refused at once" fails instead of hanging when the refusal is missing. Gives the result, or
// nothing when it blocked.
template <class Result>
std::optional<Result> resultUnlessBlockedOn(const std::filesystem::path& pipe, const std::function<Result()>& reader,
                                            std::chrono::seconds limit = std::chrono::seconds(30),
                                            int otherEnd = O_WRONLY) {
    auto running = std::async(std::launch::async, reader);
    if (running.wait_for(limit) == std::future_status::ready) return running.get();
    // An opener blocked in open() counts as the pipe's one end, so a non-blocking open of the
    // other end succeeds and wakes it.
    const FileDescriptor other(::open(pipe.c_str(), otherEnd | O_NONBLOCK | O_CLOEXEC));
    running.wait();
    return std::nullopt;
}

}  // namespace qm::testing
