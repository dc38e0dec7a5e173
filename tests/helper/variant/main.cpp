#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "helper/HelperMain.h"
#include "tests/helper/variant/FakeAuthority.h"

// The helper as the tests run it: never installed. It serves the test binary instead of the app,
// answers every authorization as its options say, may take a fixture home folder for every user
// and shorter idle times. Its own options come first; the rest go to the helper:
//   --authorization granted|cancelled|denied|failed:STATUS   --prompt-log FILE
//   --home PATH   --idle-limit SECONDS   --idle-poll SECONDS   --receive-seconds SECONDS
//   --first-bytes-seconds SECONDS   --send-seconds SECONDS   --wait-seconds SECONDS   --max-connections COUNT
//   --max-connections-per-user COUNT   --removal-records PATH
int main(int argc, char** argv) {
    using Outcome = qm::Authorizing::Outcome;
    Outcome outcome{Outcome::Kind::granted, 0};
    std::string promptLog;
    qm::HelperProgram program{QM_TEST_CLIENT_BINARY, nullptr, {}, {}};
    std::vector<char*> rest{argv[0]};
    for (int index = 1; index < argc; ++index) {
        const std::string_view option = argv[index];
        const bool hasValue = index + 1 < argc;
        if (option == "--authorization" && hasValue) {
            const std::string_view value = argv[++index];
            if (value == "cancelled") outcome = {Outcome::Kind::cancelled, 0};
            if (value == "denied") outcome = {Outcome::Kind::denied, 0};
            if (value.starts_with("failed:")) {
                outcome = {Outcome::Kind::failed, static_cast<std::int32_t>(std::stol(std::string(value.substr(7))))};
            }
        } else if (option == "--prompt-log" && hasValue) {
            promptLog = argv[++index];
        } else if (option == "--home" && hasValue) {
            program.homeDirectory = [home = std::string(argv[++index])](std::uint32_t) { return home; };
        } else if (option == "--idle-limit" && hasValue) {
            program.limits.idleLimit = std::stod(argv[++index]);
        } else if (option == "--idle-poll" && hasValue) {
            program.limits.idlePoll = std::stod(argv[++index]);
        } else if (option == "--receive-seconds" && hasValue) {
            program.limits.receiveSeconds = std::stod(argv[++index]);
        } else if (option == "--send-seconds" && hasValue) {
            program.limits.sendSeconds = std::stod(argv[++index]);
        } else if (option == "--first-bytes-seconds" && hasValue) {
            program.limits.firstBytesSeconds = std::stod(argv[++index]);
        } else if (option == "--wait-seconds" && hasValue) {
            program.limits.waitSeconds = std::stod(argv[++index]);
        } else if (option == "--max-connections" && hasValue) {
            program.limits.maxConnections = std::stoul(argv[++index]);
        } else if (option == "--removal-records" && hasValue) {
            program.removalRecords = argv[++index];
        } else if (option == "--max-connections-per-user" && hasValue) {
            program.limits.maxConnectionsPerUser = std::stoul(argv[++index]);
        } else {
            rest.push_back(argv[index]);
        }
    }
    program.authority = std::make_shared<qm::testing::FakeAuthority>(outcome, promptLog);
    return qm::runHelper(static_cast<int>(rest.size()), rest.data(), program);
}
