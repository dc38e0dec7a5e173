#pragma once

#include <stdlib.h>

#include <string>

#include "support/FileContents.h"
#include "support/LoopbackHttpServer.h"

// The loopback server set up as the brake's HTTPS tests use it: the certificate authority the
// test run made (tests/support/tls), and no proxy between the client and 127.0.0.1.
namespace qm::braketls {

inline std::string directory() { return QM_TEST_TLS_DIR; }

inline testing::LoopbackHttpServer::Tls serverFiles() {
    return {directory() + "/server.pem", directory() + "/server-key.pem"};
}

inline std::string authorityPem() { return testing::contentsOf(directory() + "/ca.pem"); }

inline void clearProxies() {
    for (const char* name : {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"}) {
        ::unsetenv(name);
    }
}

}  // namespace qm::braketls
