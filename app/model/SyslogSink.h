#pragma once

#include <string>

#include "app/model/LogSink.h"

namespace qm {

// The system log: syslog under the bundle's identifier, each line marked with its category.
class SyslogSink final : public LogSink {
public:
    // `subsystem` names the program in the log; `category` prefixes each line ("launch: ...").
    SyslogSink(std::string subsystem, std::string category);
    ~SyslogSink() override;
    SyslogSink(const SyslogSink&) = delete;
    SyslogSink& operator=(const SyslogSink&) = delete;

    void write(Level level, const std::string& line) override;

private:
    std::string subsystem_;  // syslog keeps the pointer, so the text lives as long as the sink
    std::string category_;
};

}  // namespace qm
