#pragma once

#include <string>

namespace qm {

// Where the app's start-up and window lines go. Lines hold public values only: a value the
// system log would keep private is never handed to a sink.
class LogSink {
public:
    enum class Level { standard, error };

    virtual ~LogSink() = default;
    virtual void write(Level level, const std::string& line) = 0;
};

}  // namespace qm
