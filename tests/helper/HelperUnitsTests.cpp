#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "core/privileged/HelperIdentity.h"

namespace qm {
namespace {

std::string unit(std::string_view name) {
    std::ifstream file(std::string(QM_HELPER_UNITS_DIR) + "/" + std::string(name));
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// The app and the installed units must agree on the socket, and systemd must hand the helper the
// listening socket itself (one helper for every connection), not one process per connection,
// with room for as many waiting connections as the helper's own socket has.
TEST(HelperUnitsTests, SocketUnitListensWhereTheAppConnectsAndStartsTheService) {
    const auto socket = unit(HelperIdentity::socketUnitName);
    EXPECT_NE(socket.find("\nListenStream=" + std::string(HelperIdentity::socketPath) + "\n"), std::string::npos);
    EXPECT_NE(socket.find("\nAccept=no\n"), std::string::npos);
    EXPECT_NE(socket.find("\nBacklog=" + std::to_string(HelperIdentity::listenBacklog) + "\n"), std::string::npos);
    EXPECT_NE(socket.find("\nService=" + std::string(HelperIdentity::serviceUnitName) + "\n"), std::string::npos);
    EXPECT_NE(unit(HelperIdentity::serviceUnitName).find("\nExecStart=/"), std::string::npos);
}

// The helper keeps the records of removals in progress in a root-only folder of its own.
TEST(HelperUnitsTests, TheServiceHasARootOnlyStateFolder) {
    const auto service = unit(HelperIdentity::serviceUnitName);
    EXPECT_NE(service.find("\nStateDirectory=dev.norvale.Quillmoor.Helper\n"), std::string::npos);
    EXPECT_NE(service.find("\nStateDirectoryMode=0700\n"), std::string::npos);
}

}  // namespace
}  // namespace qm
