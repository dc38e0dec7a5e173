/*
 * Turns the service manager's view of the daemon into the answers the app needs. registerDaemon()
 * and unregisterDaemon() first pass requireReleaseBuild() and let errors out, while status() and
 * isEnabled() turn a manager's exception into a plain answer. No status is kept, so each decision
 * rests on a new query.
 */
#include "core/privileged/HelperClient.h"

#include <sys/stat.h>

#include <exception>
#include <string>

#include "core/catalog/L.h"
#include "core/privileged/HelperClientError.h"
#include "core/privileged/HelperIdentity.h"

namespace qm {

namespace {

using Status = HelperDaemonManaging::Status;

}  // namespace

std::string HelperClient::unitsFolder(const std::string& bundlePath) {
    return bundlePath + "/Contents/Library/LaunchDaemons";
}

void HelperClient::requireReleaseBuild() const {
    // An empty optional compares unequal to any string, so an app without a bundle identifier is
    // refused too.
    if (bundleIdentifier_ != std::string(HelperIdentity::appBundleID)) {
        throw HelperClientError(HelperClientError::NotReleaseBuild{});
    }
}

bool HelperClient::registerDaemon() const {
    requireReleaseBuild();
    // A daemon already enabled or awaiting approval is not registered a second time.
    switch (daemon_->status()) {
        case Status::enabled:
            return false;
        case Status::requiresApproval:
            return true;
        default:
            break;
    }
    try {
        daemon_->registerDaemon();
    } catch (const std::exception&) {
        // The registration may have taken effect all the same.
        const auto after = daemon_->status();
        if (after == Status::enabled) return false;
        if (after == Status::requiresApproval) return true;
        // Rethrows the manager's registration error; if the status query above throws instead,
        // that newer error is the one that leaves.
        throw;
    }
    // A registration that returns normally is not taken as proof; the status decides.
    switch (daemon_->status()) {
        case Status::enabled:
            return false;
        case Status::requiresApproval:
            return true;
        default:
            throw HelperClientError(HelperClientError::RegistrationIncomplete{});
    }
}

void HelperClient::unregisterDaemon() const {
    requireReleaseBuild();
    daemon_->unregisterDaemon();
}

LocalizedMessage HelperClient::status() const {
    Status status = Status::unknown;
    try {
        status = daemon_->status();
    } catch (const std::exception&) {
        return L::settings::valueUnknown();
    }
    switch (status) {
        case Status::enabled:
            return L::helper::statusApproved();
        case Status::requiresApproval:
            return L::helper::statusAwaitingApproval();
        case Status::notFound:
            // The same manager status has two causes, told apart by looking for the socket unit on
            // disk.
            return isDaemonBundled() ? L::helper::statusNotInstalled() : L::helper::statusMissingFromBundle();
        case Status::notRegistered:
            return L::helper::statusNotInstalled();
        case Status::unknown:
            break;
    }
    return L::settings::valueUnknown();
}

bool HelperClient::isEnabled() const {
    try {
        return daemon_->status() == Status::enabled;
    } catch (const std::exception&) {
        return false;
    }
}

bool HelperClient::isDaemonBundled() const {
    struct stat unit {};
    const auto path = unitsFolder(bundlePath_) + "/" + std::string(HelperIdentity::socketUnitName);
    // stat follows symbolic links, so a link to a regular file counts, while a missing path or a
    // folder gives false.
    return ::stat(path.c_str(), &unit) == 0 && S_ISREG(unit.st_mode);
}

}  // namespace qm
