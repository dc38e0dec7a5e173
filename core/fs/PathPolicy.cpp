#include "core/fs/PathPolicy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bitset>
#include <cerrno>
#include <cstdint>
#include <vector>

#include "core/base/FileDescriptor.h"
#include "core/fs/FileSystemError.h"
#include "core/fs/FoldedPath.h"
#include "core/fs/LinkFreeOpen.h"
#include "core/fs/ProtectionPaths.h"
#include "core/fs/SafePath.h"
#include "core/fs/StagingFolderName.h"

namespace qm::PathPolicy {

const std::array<std::string_view, 21> protectedPrefixes{
    "/System",
    "/usr",
    "/bin",
    "/sbin",
    "/dev",
    "/private/etc",
    "/private/var/db",
    "/private/var/vm",
    "/private/var/folders",
    "/Library/Apple",
    "/Library/Developer/CommandLineTools",
    "/Volumes/Preboot",
    "/System/Volumes/Preboot",
    "/System/Volumes/VM",
    "/System/Volumes/Update",
    "/System/Volumes/Hardware",
    "/cores",
    "/opt/homebrew/Cellar",
    "/opt/homebrew/opt",
    "/opt/homebrew/bin",
    "/opt/homebrew/lib",
};

const std::array<std::string_view, 10> platformProtectedPrefixes{
    "/etc", "/boot", "/proc", "/sys", "/run", "/lib", "/lib32", "/lib64", "/libx32", "/var/lib",
};

const std::set<std::string, std::less<>> protectedNames{
    ".Spotlight-V100",
    ".DocumentRevisions-V100",
    ".fseventsd",
    ".TemporaryItems",
    ".vol",
    "Docker.raw",
    ".Trashes",
    ".PKInstallSandboxManager",
    ".PKInstallSandboxManager-SystemSoftware",
};

namespace {

// The first bytes and the lengths (past 63 counted as 63) of the protected names.
struct NameScreen {
    std::bitset<256> firstBytes;
    std::uint64_t lengths = 0;

    explicit NameScreen(const std::set<std::string, std::less<>>& names) {
        for (const std::string& name : names) {
            if (name.empty()) continue;
            firstBytes.set(static_cast<unsigned char>(name.front()));
            lengths |= std::uint64_t{1} << std::min<std::size_t>(name.size(), 63);
        }
    }

    bool mayHold(std::string_view name) const {
        return !name.empty() && firstBytes[static_cast<unsigned char>(name.front())] &&
               (lengths >> std::min<std::size_t>(name.size(), 63) & 1) != 0;
    }
};

// Defined after protectedNames, which it is built from.
const NameScreen protectedNameScreen(protectedNames);

}  // namespace

bool isProtectedName(std::string_view name) {
    if (name.empty()) return protectedNames.contains(name);
    if (isStagingFolderName(name)) return true;
    return protectedNameScreen.mayHold(name) && protectedNames.contains(name);
}

const std::array<std::string_view, 7> protectedExactPaths{
    "/", "/Users", "/Library", "/Applications", "/private", "/private/var", "/Volumes",
};

// The top-level folders of a Linux system: removing one whole is never a cleanup.
const std::array<std::string_view, 8> platformProtectedExactPaths{
    "/home", "/root", "/var", "/opt", "/srv", "/mnt", "/media", "/tmp",
};

namespace {

// The pieces between the slashes, without empty ones; "." and ".." are kept.
std::vector<std::string> componentsOf(std::string_view path) {
    return SafePath::unchecked(std::string(path)).components();
}

// Whether `test` holds for some piece between the slashes, empty pieces skipped, asked in order
// until one does; "." and ".." are pieces like any other.
template <class Test>
bool anyPiece(std::string_view path, Test test) {
    std::size_t start = 0;
    while (start < path.size()) {
        const std::size_t end = std::min(path.find('/', start), path.size());
        if (end > start && test(path.substr(start, end - start))) return true;
        start = end + 1;
    }
    return false;
}

template <std::size_t N>
bool insideAny(std::string_view path, const std::array<std::string_view, N>& folders) {
    return std::ranges::any_of(folders, [&](std::string_view folder) { return liesInside(path, folder); });
}

template <std::size_t N>
bool equalsAny(std::string_view path, const std::array<std::string_view, N>& paths) {
    return std::ranges::find(paths, path) != paths.end();
}

// Whether a failed step means the rest of the path cannot exist, rather than an error.
bool isMissing(int code) { return code == ENOENT; }

}  // namespace

bool isNormal(std::string_view path) {
    if (path == "/") return true;
    if (!path.starts_with('/') || path.ends_with('/') || path.find('\0') != std::string_view::npos) return false;
    std::size_t start = 1;
    while (start <= path.size()) {
        const std::size_t end = std::min(path.find('/', start), path.size());
        const std::string_view piece = path.substr(start, end - start);
        if (piece.empty() || piece == "." || piece == "..") return false;
        start = end + 1;
    }
    return true;
}

std::optional<std::string> normalized(std::string_view path) {
    // Most paths asked about are normal already and need no piece-by-piece rebuild.
    if (isNormal(path)) return std::string(path);
    if (!path.starts_with('/')) return std::nullopt;
    if (path.find('\0') != std::string_view::npos) return std::nullopt;
    std::string result;
    result.reserve(path.size());
    const bool climbs = anyPiece(path, [&result](std::string_view piece) {
        if (piece == "..") return true;
        if (piece != ".") {
            result += '/';
            result += piece;
        }
        return false;
    });
    if (climbs) return std::nullopt;
    return result.empty() ? "/" : result;
}

bool isProtected(std::string_view path) {
    const auto normal = FoldedPath::of(path);
    if (!normal) return true;
    const std::string_view folded = normal->view();
    if (insideAny(folded, protectedPrefixes) || insideAny(folded, platformProtectedPrefixes)) return true;
    if (anyPiece(folded, [](std::string_view piece) { return isProtectedName(piece); })) return true;
    return equalsAny(folded, protectedExactPaths) || equalsAny(folded, platformProtectedExactPaths);
}

std::optional<std::string> symlinkedComponent(std::string_view path, std::string_view trustedRoot) {
    const auto normal = normalized(path);
    if (!normal) throw FileSystemError::invalidPath(std::string(path));
    const std::string root = normalized(trustedRoot).value_or("/");

    const auto pieces = componentsOf(*normal);
    std::vector<std::string> prefixes;
    std::string prefix;
    for (const auto& piece : pieces) {
        prefix += '/';
        prefix += piece;
        prefixes.push_back(prefix);
    }
    // The root and its ancestors come first and are trusted as they are.
    std::size_t first = 0;
    while (root != "/" && first < prefixes.size() && liesInside(root, prefixes[first])) ++first;
    if (first == prefixes.size()) return std::nullopt;

    // Enter the last trusted folder as it is (links there are trusted), then descend without
    // following anything, so a component swapped for a link on the way is seen, never crossed.
    const std::string anchor = first == 0 ? std::string("/") : prefixes[first - 1];
    // Mostly there is no link: one call that passes none tells so (from "/" by the full path, "/"
    // being no link); otherwise the walk says which.
    if (first == 0 && openWithoutLinks(AT_FDCWD, *normal, O_PATH | O_CLOEXEC).isOpen()) return std::nullopt;
    FileDescriptor folder(::open(anchor.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!folder.isOpen()) {
        if (isMissing(errno)) return std::nullopt;
        throw FileSystemError::fromErrno(errno, prefixes[first]);
    }
    if (first > 0) {
        std::string rest = pieces[first];
        for (std::size_t index = first + 1; index < pieces.size(); ++index) rest += '/' + pieces[index];
        if (openWithoutLinks(folder.get(), rest, O_PATH | O_CLOEXEC).isOpen()) return std::nullopt;
    }
    for (std::size_t index = first; index < prefixes.size(); ++index) {
        const std::string& name = pieces[index];
        struct stat status {};
        if (::fstatat(folder.get(), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
            if (isMissing(errno)) return std::nullopt;
            throw FileSystemError::fromErrno(errno, prefixes[index]);
        }
        if (S_ISLNK(status.st_mode)) return prefixes[index];
        if (index + 1 == prefixes.size()) break;
        if (!S_ISDIR(status.st_mode)) throw FileSystemError::notADirectory(prefixes[index + 1]);
        FileDescriptor next(::openat(folder.get(), name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!next.isOpen()) {
            if (isMissing(errno)) return std::nullopt;
            throw FileSystemError::fromErrno(errno, prefixes[index]);
        }
        folder = std::move(next);
    }
    return std::nullopt;
}

}  // namespace qm::PathPolicy
