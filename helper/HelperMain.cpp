/*
 * Brings the helper up in a fixed order: get a listening socket, settle the removals an earlier
 * run left, build what the connections share, then hand the thread to HelperListener until the
 * idle exit. The socket comes first, so clients that connect during the recovery wait in its queue
 * instead of being refused. Failures travel as exceptions to runHelper, which prints them and
 * turns them into the exit status.
 */
#include "helper/HelperMain.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <systemd/sd-daemon.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <exception>
#include <string_view>

#include "core/base/FileDescriptor.h"
#include "core/fs/FileSystemError.h"
#include "core/fs/VolumeLayout.h"
#include "core/privileged/HelperIdentity.h"
#include "core/privileged/IdleMonitor.h"
#include "core/privileged/UnixSocket.h"
#include "core/removal/RemovalRecord.h"
#include "core/removal/RemovalRecovery.h"
#include "core/scan/VerifiedPluginRules.h"
#include "core/system/IOPolicy.h"
#include "core/system/ToolRunner.h"
#include "core/system/UserEnvironment.h"
#include "helper/HelperListener.h"

namespace qm {

namespace {

// A socket of our own at `path`, listening before it appears there, so a client never meets it
// half made. A socket left there by an earlier run is replaced; anything else is kept and refused.
FileDescriptor listenAt(const std::string& path) {
    // lstat judges the entry itself: a symbolic link is refused even when it leads to a socket.
    // When nothing is there the call fails and the start goes on.
    struct stat existing {};
    if (::lstat(path.c_str(), &existing) == 0 && !S_ISSOCK(existing.st_mode)) {
        throw std::runtime_error("not a socket: " + path);
    }
    // The temporary name is in the same folder, so the rename stays within one file system and
    // swaps the socket in as one step. A leftover of that name goes first, because binding to an
    // existing path fails.
    const std::string building = path + ".new";
    ::unlink(building.c_str());
    auto fd = UnixSocket::listen(building, 0666, HelperIdentity::listenBacklog);
    if (::rename(building.c_str(), path.c_str()) != 0) {
        throw std::system_error(errno, std::generic_category(), "listening at " + path);
    }
    // The descriptor stays bound to the renamed socket, as a rename changes only the name.
    return fd;
}

// A closed descriptor means wrong arguments, which runHelper answers with the usage and status 2;
// a socket that cannot be had throws instead.
FileDescriptor listeningSocket(int argc, char** argv) {
    if (argc == 3 && std::string_view(argv[1]) == "--listen") return listenAt(argv[2]);
    if (argc != 1) return {};
    // The 1 removes systemd's variables from the environment, so that child processes don't take
    // the descriptors for theirs. Started by hand without arguments, the count is 0 and the check
    // below throws.
    const int count = sd_listen_fds(1);
    if (count != 1 || sd_is_socket_unix(SD_LISTEN_FDS_START, SOCK_STREAM, 1, nullptr, 0) <= 0) {
        throw std::runtime_error("expected one listening Unix stream socket from systemd");
    }
    return FileDescriptor(SD_LISTEN_FDS_START);
}

std::shared_ptr<const HelperService::Context> serviceContext(const HelperProgram& program) {
    HelperRequestValidator validator(
        [] {
            // Read anew at each call, so a volume mounted after the start is included.
            std::vector<std::string> paths;
            for (const auto& volume : VolumeLayout::mountedVolumes()) paths.push_back(volume.mountPoint);
            return paths;
        },
        program.homeDirectory ? program.homeDirectory : HelperRequestValidator::HomeDirectory([](std::uint32_t uid) {
            return UserEnvironment::identity(uid).homeDirectory;
        }),
        std::make_shared<VerifiedPluginRules>());
    // One constant context serves all connections, on several threads at once.
    return std::make_shared<const HelperService::Context>(
        HelperService::Context{std::move(validator), std::make_shared<ToolRunner>(), program.authority});
}

// Keeps the records of removals in progress and finishes the removals a killed helper left. Without
// its folder the helper serves on, keeping none.
void recoverRemovals(const std::string& records, const char* program) {
    if (records.empty()) return;
    try {
        RemovalRecord::useFolder(records);
    } catch (const FileSystemError& error) {
        // Without the folder the recovery below is skipped too. Only a FileSystemError is forgiven
        // here; another exception ends the start with status 1.
        std::fprintf(stderr, "%s: keeping no removal records: %s\n", program, error.what());
        return;
    }
    RemovalRecovery::recoverAll();
    for (const RecoveredEntry& entry : RemovalRecovery::takeOutcomes()) {
        std::fprintf(stderr, "%s: a stopped removal %s %s\n", program, entry.removed ? "removed" : "put back",
                     (entry.removed ? entry.path : entry.placedAt).c_str());
    }
    for (const std::string& place : RemovalRecovery::takeLeft()) {
        std::fprintf(stderr, "%s: a stopped removal could not be finished; what it left is at %s\n", program,
                     place.c_str());
    }
}

}  // namespace

int runHelper(int argc, char** argv, const HelperProgram& program) {
    try {
        auto listening = listeningSocket(argc, argv);
        if (!listening.isOpen()) {
            std::fprintf(stderr, "usage: %s [--listen PATH]\n", argv[0]);
            return 2;
        }
        IOPolicy::preventMaterializationForProcess();
        // Done before the listener exists, so no client's removal runs beside the recovery.
        recoverRemovals(program.removalRecords, argv[0]);
        auto idle =
            std::make_shared<IdleMonitor>(program.limits.idleLimit, [] { return std::chrono::system_clock::now(); });
        HelperListener listener(std::move(listening), ClientCheck(program.appBinary), serviceContext(program),
                                std::move(idle), program.limits);
        // With the default limits the loop wakes at least every 5 seconds, so the exit comes
        // roughly 30 to 35 seconds after the last work.
        listener.run();
        return 0;
    } catch (const std::exception& error) {
        // A listening socket that fails while serving ends here as well, not only a failed start.
        std::fprintf(stderr, "%s: %s\n", argv[0], error.what());
        return 1;
    }
}

}  // namespace qm
