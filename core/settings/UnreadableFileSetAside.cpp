/*
 * Renames a damaged data file to a dated, unique name beside it. The folder is opened once and
 * both names are resolved in it, so the file cannot end up in another folder.
 */
#include "core/settings/UnreadableFileSetAside.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <ctime>

#include "core/base/FileDescriptor.h"
#include "core/fs/FileSystemError.h"
#include "core/model/Uuid.h"
#include "core/settings/DataFilePath.h"

namespace qm {
namespace {

std::string localTimeText(Timestamp now) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    ::localtime_r(&seconds, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

std::string setAsideName(const std::string& name, Timestamp now) {
    const auto dot = name.rfind('.');
    // A dot at the very start does not begin an extension: "settings.json" splits into "settings"
    // and ".json", while ".settings" stays whole.
    const bool hasExtension = dot != std::string::npos && dot > 0;
    const auto base = hasExtension ? name.substr(0, dot) : name;
    const auto extension = hasExtension ? name.substr(dot) : std::string();
    // The random part keeps names apart when two files are set aside within the same second.
    return base + "-unreadable-" + localTimeText(now) + "-" + Uuid::random().text().substr(0, 8) + extension;
}

}  // namespace

std::string setAsideUnreadableFile(const std::string& path, Timestamp now) {
    const auto [folderPath, name] = DataFilePath::split(path);
    const FileDescriptor folder(::open(folderPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.isOpen()) throw FileSystemError::fromErrno(errno, folderPath);
    const auto newName = setAsideName(name, now);
    if (::renameat2(folder.get(), name.c_str(), folder.get(), newName.c_str(), RENAME_NOREPLACE) != 0) {
        throw FileSystemError::fromErrno(errno, path);
    }
    // For the root folder the prefix is empty, which gives "/name" and not "//name".
    return (folderPath == "/" ? "" : folderPath) + "/" + newName;
}

}  // namespace qm
