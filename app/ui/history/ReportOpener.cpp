/*
 * Decides whether a report may be opened, first from the text of its path and then from the file
 * on disk, so a path of the wrong shape costs no disk access. openReport runs that check through
 * WorkerFlow and hands the path on only after a yes.
 */
#include "app/ui/history/ReportOpener.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/model/WorkerFlow.h"
#include "app/ui/kit/Workspace.h"
#include "core/base/FileDescriptor.h"
#include "core/base/FolderOpenFlags.h"

namespace qm {

bool isOpenableReport(const std::string& reportsFolder, const std::string& path) {
    const std::size_t slash = path.rfind('/');
    // The folder part must match exactly: for "/r", "/r/a.txt" passes and "/r/sub/a.txt" does not.
    if (slash == std::string::npos || path.substr(0, slash) != reportsFolder) return false;
    const std::string name = path.substr(slash + 1);
    if (name.size() <= 4 || !name.ends_with(".txt")) return false;
    const FileDescriptor folder(::open(reportsFolder.c_str(), folderOpenFlags));
    if (!folder.isOpen()) return false;
    // Non-blocking, so a named pipe put in its place never stalls the check.
    const FileDescriptor file(::openat(folder.get(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    // Asks the open descriptor, not the path, so type and owner belong to the file that was
    // opened.
    struct stat status {};
    return file.isOpen() && ::fstat(file.get(), &status) == 0 && S_ISREG(status.st_mode) &&
           status.st_uid == ::geteuid();
}

std::string reportName(const std::string& path) {
    std::string name = path.substr(path.rfind('/') + 1);
    // "a.b.txt" becomes "a.b"; a leading dot is no extension, so ".txt" stays whole.
    const std::size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0) name.resize(dot);
    return name;
}

void openReport(QObject& guard, Workspace& workspace, const std::string& reportsFolder, const std::string& path) {
    WorkerFlow::run(
        &guard, [reportsFolder, path] { return isOpenableReport(reportsFolder, path); },
        [&workspace, path](WorkOutcome<bool> openable) {
            if (openable.hasValue() && openable.value()) workspace.open(path);
        });
}

}  // namespace qm
