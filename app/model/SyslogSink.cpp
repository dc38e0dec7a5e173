/*
 * Holds the process's syslog connection for its lifetime and maps error lines to LOG_ERR, others
 * to LOG_NOTICE.
 */
#include "app/model/SyslogSink.h"

#include <syslog.h>

namespace qm {

SyslogSink::SyslogSink(std::string subsystem, std::string category)
    : subsystem_(std::move(subsystem)), category_(std::move(category)) {
    openlog(subsystem_.c_str(), LOG_PID, LOG_USER);
}

SyslogSink::~SyslogSink() { closelog(); }

void SyslogSink::write(Level level, const std::string& line) {
    // Passed as arguments, so a percent sign in the line is not read as a format.
    syslog(level == Level::error ? LOG_ERR : LOG_NOTICE, "%s: %s", category_.c_str(), line.c_str());
}

}  // namespace qm
