/*
 * Runs a shell line that first changes to the given folder, and turns a non-zero status into an
 * exception.
 */
#include "support/ShellCommand.h"

#include <cstdlib>
#include <stdexcept>

namespace qm::testing {

void runShell(const std::filesystem::path& where, const std::string& command) {
    std::string quoted = "'";
    for (const char character : where.string()) {
        // A single quote closes the quoting, adds an escaped quote and reopens it: it's becomes
        // 'it'\''s'.
        quoted += character == '\'' ? std::string("'\\''") : std::string(1, character);
    }
    quoted += "'";
    const std::string line = "cd " + quoted + " && " + command;
    if (std::system(line.c_str()) != 0) {
        throw std::runtime_error("fixture command failed: " + command);
    }
}

}  // namespace qm::testing
