/*
 * Reads a bundle from the outside in, opening each step relative to the descriptor of the folder
 * before it, so that a path renamed meanwhile cannot switch the read to another bundle. Both file
 * readers share one opening step that checks the file on its open descriptor, and readStructure
 * turns their failures into the problem for the stage it had reached. The program's name comes out
 * of Info.plist, so it passes the text check and the name check before it is used to open
 * anything.
 */
#include "core/plugins/PluginBundleReader.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <memory>

#include "core/apps/PropertyListDictionary.h"
#include "core/base/ErrnoDescription.h"
#include "core/base/FileDescriptor.h"
#include "core/base/FolderOpenFlags.h"
#include "core/catalog/L.h"
#include "core/fs/FileIdentityReading.h"
#include "core/fs/ReadAt.h"
#include "core/plugins/MachOHeader.h"

namespace qm::PluginBundleReader {

namespace {

constexpr std::size_t longestText = 255;

// Bytes are taken as unsigned, so the bytes of multi-byte UTF-8 characters (0x80 and up) are not
// mistaken for negative values below 0x20: 0xC3 0xA9 passes, a tab (0x09) does not.
bool hasControlCharacter(const std::string& text) {
    for (const unsigned char byte : text) {
        if (byte < 0x20 || byte == 0x7F) return true;
    }
    return false;
}

// An open regular file of the bundle with its identity; steps shared by the Info.plist and the
// program.
struct OpenFile {
    FileDescriptor fd;
    FileIdentity identity;
};

std::variant<OpenFile, ReadFailure> openRegularFile(int folderFD, const std::string& name) {
    // O_NONBLOCK keeps the open from waiting on a FIFO without a writer, since the file type is
    // known only after fstat. O_NOFOLLOW makes a link as the last component fail with ELOOP, which
    // gets its own message below.
    FileDescriptor fd(::openat(folderFD, name.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
    if (!fd.isOpen()) {
        if (errno == ELOOP) return ReadFailure{L::plugins::bundleReadSymlink(name)};
        if (errno == ENOENT) return ReadFailure{L::plugins::bundleReadMissing(name)};
        return ReadFailure{L::plugins::bundleReadUnreadable(name, errnoDescription(errno))};
    }
    struct stat status {};
    // Asking the descriptor and not the name ties the identity to the very file that is read
    // later, even if the name is replaced in between.
    if (::fstat(fd.get(), &status) != 0) {
        return ReadFailure{L::plugins::bundleReadUnreadable(name, errnoDescription(errno))};
    }
    const FileIdentity identity = identityFromStat(status);
    if (identity.fileType != FileType::regular) return ReadFailure{L::plugins::bundleReadNotAFile(name)};
    // A cloud-only file is refused before any read, so nothing is ever downloaded.
    if (identity.isDataless()) return ReadFailure{L::plugins::bundleReadInCloud(name)};
    // The descriptor moves into the result, so the file stays open exactly as long as the caller
    // holds the OpenFile.
    return OpenFile{std::move(fd), identity};
}

}  // namespace

std::variant<FileContents, ReadFailure> readFile(int folderFD, const std::string& name, std::uint64_t limit) {
    auto opened = openRegularFile(folderFD, name);
    if (auto* failure = std::get_if<ReadFailure>(&opened)) return std::move(*failure);
    auto& [fd, identity] = std::get<OpenFile>(opened);
    // A file of exactly `limit` bytes is accepted. The message gives the limit in KiB: 1,048,576 /
    // 1024 = 1024.
    if (identity.size > limit) return ReadFailure{L::plugins::bundleReadTooLarge(name, std::to_string(limit / 1024))};
    FileContents contents{{}, identity};
    if (limit == 0) return contents;
    // The buffer is left uninitialised: only the bytes read are kept.
    const auto buffer = std::make_unique_for_overwrite<std::uint8_t[]>(static_cast<std::size_t>(limit));
    // Asks for up to `limit` bytes, not for the size recorded at opening, so the byte count can
    // differ from identity.size when the file changes in between; the buffer's length bounds the
    // read either way.
    const ssize_t count = readAt(fd.get(), buffer.get(), static_cast<std::size_t>(limit), 0);
    if (count < 0) return ReadFailure{L::plugins::bundleReadUnreadable(name, errnoDescription(errno))};
    contents.bytes.assign(buffer.get(), buffer.get() + count);
    return contents;
}

std::variant<ProgramHeader, ReadFailure> readProgram(int folderFD, const std::string& name) {
    auto opened = openRegularFile(folderFD, name);
    if (auto* failure = std::get_if<ReadFailure>(&opened)) return std::move(*failure);
    const auto& [fd, identity] = std::get<OpenFile>(opened);
    // Filled by the reading callback while the headers are examined, so it has to outlive that
    // call and means something only after it.
    std::optional<std::string> readError;
    BinaryArchitectures architectures =
        MachOHeader::architectures(identity.size, MachOHeader::readFromDescriptor(fd.get(), readError));
    // A failed read says nothing about the header: report the read, whatever the verdict.
    if (readError) return ReadFailure{L::plugins::bundleReadUnreadable(name, *readError)};
    return ProgramHeader{identity, std::move(architectures)};
}

// The length counts bytes, not characters: 128 two-byte letters make 256 bytes and give none.
std::optional<std::string> plistString(const std::optional<std::string>& value) {
    if (!value || value->empty() || value->size() > longestText || hasControlCharacter(*value)) return std::nullopt;
    return value;
}

// Without a slash and with both dot names refused, openat can reach only an entry directly in the
// given folder. Dots elsewhere are fine: "a..b" passes, "../b" fails on its slash.
bool isSafeExecutableName(const std::string& name) {
    if (name.empty() || name.size() > longestText || name == "." || name == "..") return false;
    return name.find_first_of("/:") == std::string::npos && !hasControlCharacter(name);
}

// The stages run in a fixed order and the first failure ends the read, so the order decides which
// problem is shown: a bundle with neither a program name nor a MacOS folder reports the missing
// name. The folder descriptors are locals and close on each return.
std::variant<PluginBundleStructure, PluginBundleProblem> readStructure(const std::string& bundlePath) {
    using Problem = PluginBundleProblem;
    const FileDescriptor bundle(::open(bundlePath.c_str(), folderOpenFlags));
    if (!bundle.isOpen()) {
        if (errno == ELOOP || errno == ENOTDIR) return Problem{Problem::NotAFolder{}};
        return Problem{Problem::Unreadable{errnoDescription(errno)}};
    }
    const FileDescriptor contents(::openat(bundle.get(), "Contents", folderOpenFlags));
    if (!contents.isOpen()) return Problem{Problem::NoContents{}};

    auto infoFile = readFile(contents.get(), "Info.plist", maxInfoPlistBytes);
    if (auto* failure = std::get_if<ReadFailure>(&infoFile)) return Problem{Problem::InfoPlist{failure->message}};
    const auto& [infoBytes, infoIdentity] = std::get<FileContents>(infoFile);
    const auto plist = PropertyListDictionary::parse(infoBytes);
    if (!plist) return Problem{Problem::InfoPlist{L::plugins::bundleReadNotPropertyList()}};

    PluginBundleInfo info;
    const auto executable = plistString(plist->text("CFBundleExecutable"));
    // An empty, overlong or control-character name has already become none and is reported as not
    // named. What is left for the unsafe case is ".", ".." and names holding "/" or ":".
    if (!executable) return Problem{Problem::NoExecutableNamed{}};
    if (!isSafeExecutableName(*executable)) return Problem{Problem::UnsafeExecutableName{*executable}};
    info.executable = *executable;
    // An empty array leaves the count untouched, just as a missing one does.
    if (const auto count = plist->arrayCount("AudioComponents"); count && *count >= 1) {
        info.audioComponentCount = static_cast<std::int64_t>(*count);
    }
    // From here on an unusable value is merely dropped; only the executable's name can refuse the
    // bundle.
    info.identifier = plistString(plist->text("CFBundleIdentifier"));
    info.name = plistString(plist->text("CFBundleName"));
    info.shortVersion = plistString(plist->text("CFBundleShortVersionString"));
    info.version = plistString(plist->text("CFBundleVersion"));
    info.packageType = plistString(plist->text("CFBundlePackageType"));

    const FileDescriptor macOS(::openat(contents.get(), "MacOS", folderOpenFlags));
    if (!macOS.isOpen()) return Problem{Problem::Executable{L::plugins::bundleReadNoMacOSFolder()}};
    auto program = readProgram(macOS.get(), info.executable);
    if (auto* failure = std::get_if<ReadFailure>(&program)) return Problem{Problem::Executable{failure->message}};
    auto& header = std::get<ProgramHeader>(program);
    return PluginBundleStructure{std::move(info), infoIdentity, header.identity, std::move(header.architectures)};
}

}  // namespace qm::PluginBundleReader
