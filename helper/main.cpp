#include <memory>

#include "helper/HelperMain.h"
#include "helper/PolkitAuthority.h"

// The installed helper: it serves only the installed app and asks polkit before every change.
int main(int argc, char** argv) {
    return qm::runHelper(argc, argv,
                         {QUILLMOOR_INSTALLED_APP_BINARY,
                          std::make_shared<qm::PolkitAuthority>(),
                          {},
                          {},
                          QUILLMOOR_HELPER_STATE_DIRECTORY "/removal-records"});
}
