/*
 * Collects the inode numbers of regular files in use on one device by walking /proc once. Each
 * numeric entry is opened as a process folder, and its two link listings feed one shared set. The
 * result is a snapshot: files opened after the walk are not in it.
 */
#include "core/removal/FilesInUse.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <string>
#include <string_view>
#include <vector>

#include "core/base/FileDescriptor.h"
#include "core/base/FolderOpenFlags.h"
#include "core/fs/DirectoryStream.h"

namespace qm {

namespace {

// Process folders in /proc are named by their pid, so only all-digit names pass: "4012" does,
// "self" and "sys" do not.
bool isProcessName(std::string_view name) {
    return !name.empty() && name.find_first_not_of("0123456789") == std::string_view::npos;
}

// Adds the regular files on `device` that the links of folder `listing` of the process folder
// `processFd` lead to (each link stands for an open file or a mapping).
void addFilesOf(int processFd, const char* listing, dev_t device, std::unordered_set<ino_t>& inodes) {
    const FileDescriptor folder(::openat(processFd, listing, folderOpenFlags));
    std::vector<std::string> links;
    if (!folder.isOpen() || DirectoryStream::readNamesOf(folder.get(), links) != 0) return;
    for (const std::string& link : links) {
        struct stat file {};
        // Flags of 0 make fstatat follow the link to the open file itself. The device must match
        // because inode numbers are unique only within one volume.
        if (::fstatat(folder.get(), link.c_str(), &file, 0) == 0 && S_ISREG(file.st_mode) && file.st_dev == device) {
            inodes.insert(file.st_ino);
        }
    }
}

}  // namespace

FilesInUse FilesInUse::onDevice(dev_t device) {
    FilesInUse inUse;
    const FileDescriptor proc(::open("/proc", folderOpenFlags));
    std::vector<std::string> processes;
    if (!proc.isOpen() || DirectoryStream::readNamesOf(proc.get(), processes) != 0) return inUse;
    // Set only once /proc has been listed; before that, contains() answers true for every inode.
    inUse.looked_ = true;
    for (const std::string& process : processes) {
        if (!isProcessName(process)) continue;
        const FileDescriptor processFd(::openat(proc.get(), process.c_str(), folderOpenFlags));
        // A process may end between the listing and this open; it is skipped.
        if (!processFd.isOpen()) continue;
        addFilesOf(processFd.get(), "fd", device, inUse.inodes_);
        addFilesOf(processFd.get(), "map_files", device, inUse.inodes_);
    }
    return inUse;
}

}  // namespace qm
