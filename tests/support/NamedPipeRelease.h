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
// write end is opened once, which lets that open return, and the result is dropped. So a test of
// "a named pipe is refused at once" fails instead of hanging when the refusal is missing.
// Gives the reader's result, or nothing when it blocked.
template <class Result>
std::optional<Result> resultUnlessBlockedOn(const std::filesystem::path& pipe, const std::function<Result()>& reader,
                                            std::chrono::seconds limit = std::chrono::seconds(5)) {
    auto running = std::async(std::launch::async, reader);
    if (running.wait_for(limit) == std::future_status::ready) return running.get();
    // A reader blocked in open() counts as a reader, so a non-blocking writer's open succeeds
    // and wakes it.
    const FileDescriptor writer(::open(pipe.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC));
    running.wait();
    return std::nullopt;
}

}  // namespace qm::testing
