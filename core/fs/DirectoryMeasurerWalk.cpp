// The folder walk: one pass, depth first in the order the file system lists each folder, over an
// explicit stack of open folders (no recursion, one descriptor per level). Each folder is read
// once and every entry is examined relative to its folder's descriptor; a folder is entered only
// after checking that the folder opened is the entry listed and lies on the root's mount. Every
// `checkpointEvery` entries the walk reports its progress and stops, waits or throws at its job's
// checkpoint; a heartbeat every 256 names keeps one huge folder from looking stalled. The walk
// thread does the system calls and the size; digest, manifest and verdicts go through the
// pipeline, which moves them to a thread of their own once the walk is large.
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>

#include "core/base/ErrnoDescription.h"
#include "core/base/FolderOpenFlags.h"
#include "core/base/NameText.h"
#include "core/catalog/L.h"
#include "core/fs/DirectoryMeasurer.h"
#include "core/fs/DirectoryMeasurerFolder.h"
#include "core/fs/DirectoryMeasurerGaps.h"
#include "core/fs/DirectoryMeasurerPipeline.h"
#include "core/fs/DirectoryMeasurerRecorder.h"
#include "core/fs/DirectoryMeasurerTally.h"
#include "core/fs/DirectoryStream.h"
#include "core/fs/EntryStatus.h"
#include "core/fs/FileSystemError.h"
#include "core/fs/FolderNames.h"
#include "core/fs/FolderChain.h"
#include "core/fs/PathPolicy.h"
#include "core/fs/ProtectionPaths.h"
#include "core/fs/SafePath.h"
#include "core/fs/SaturatingTruncation.h"

namespace qm {
namespace {

namespace walkMessages = L::core::fs;
using Clock = std::chrono::steady_clock;  // stops while the machine sleeps

constexpr std::size_t heartbeatEvery = 256;

bool isDenial(int error) { return error == EACCES || error == EPERM; }

using Folder = DirectoryMeasurer::Folder;

// One open folder on the walk's stack, with everything it listed (shared with the recorder).
struct Frame {
    DirectoryStream stream;
    std::shared_ptr<const Folder> folder;
    std::int64_t depth = 0;
    std::size_t index = 0;
};

// A folder as readFolder left it: its stream and its entries.
struct Listing {
    DirectoryStream stream;
    FolderNames names;
    std::vector<std::optional<FileIdentity>> identities;
};

class Walk {
public:
    Walk(const DirectoryMeasurer& measurer, const MeasureOptions& options, WalkJob& job, const EntryJudging* judging,
         std::vector<std::string> excluding, bool recordManifest, Timestamp startedAt)
        : measurer_(measurer),
          options_(options),
          job_(job),
          judging_(judging),
          excluding_(std::move(excluding)),
          startedAt_(startedAt),
          recorder_(measurer.maxMatchesRecorded, recordManifest, judging),
          pipeline_(recorder_, job, options.lowIO, measurer.recordBesideAfter),
          began_(Clock::now()) {}

    MeasurementResult run(const std::string& givenPath, const std::string& openablePath, const std::string& rootPath);

private:
    // With a trusted root, opens the item's parent through the chain from it (throws
    // FileSystemError for a link on the way), from which the item is then examined and opened.
    void anchorRoot(const std::string& openablePath);
    MeasurementResult deniedRoot(const std::string& rootPath) const;
    // Opens the root folder and pushes its frame; nothing when it cannot be read (noted as gaps).
    void enterRoot(const std::string& givenPath, const std::string& openablePath, const std::string& rootPath,
                   const FileIdentity& root);
    void loop();
    // Counts one listed entry, hands it to the recorder, and enters it when it is a folder.
    void take(Frame& frame, std::size_t index, const FileIdentity& identity);
    // `name` is followed by a NUL (see FolderNames).
    void enter(Frame& parent, std::string_view name, const FileIdentity& identity, std::uint32_t node);
    // False when the walk must stop here: a budget ran out.
    bool passCheckpoint();
    std::optional<Listing> readFolder(FileDescriptor folder, const std::string& folderPath);
    void noteDenied(const std::string& path);
    bool isExcluded(const std::string& path) const;
    MeasurementResult finish(const std::string& rootPath);

    const DirectoryMeasurer& measurer_;
    const MeasureOptions& options_;
    WalkJob& job_;
    const EntryJudging* judging_;
    const std::vector<std::string> excluding_;
    const Timestamp startedAt_;

    DirectoryMeasurer::Tally tally_;
    DirectoryMeasurer::Recorder recorder_;
    DirectoryMeasurer::Pipeline pipeline_;  // after the recorder: stops before it goes
    DirectoryMeasurer::Gaps gaps_;
    std::vector<std::string> deniedPaths_;
    std::vector<Frame> stack_;
    EntryStatus root_;  // entries on another mount are neither counted nor entered
    FileDescriptor anchor_;  // the item's parent, open when there is a trusted root
    std::string rootName_;   // the item's name in it
    std::int64_t taken_ = 0;
    std::uint32_t handedOver_ = 0;  // entries given to the pipeline: the last one's manifest number
    std::int64_t sinceCheckpoint_ = 0;
    bool truncated_ = false;
    const Clock::time_point began_;
    std::string childPath_;  // reused for every entry
    FolderNames::Collector names_;  // reused for every folder
    std::size_t relativeStart_ = 0;  // see Folder::relativeStart
};

MeasurementResult Walk::run(const std::string& givenPath, const std::string& openablePath,
                            const std::string& rootPath) {
    anchorRoot(openablePath);
    const int folder = anchor_.isOpen() ? anchor_.get() : AT_FDCWD;
    const std::string& name = anchor_.isOpen() ? rootName_ : openablePath;
    if (const int error = EntryStatus::read(folder, name.c_str(), root_); error != 0) {
        if (isDenial(error)) return deniedRoot(rootPath);
        throw FileSystemError::fromErrno(error, givenPath);
    }
    const FileIdentity& root = root_.identity;
    tally_.countEntry(root);
    recorder_.recordEntry(root, "");
    if (root.isDataless()) gaps_.cloud = 1;
    if (judging_ && root.fileType == FileType::regular && !root.isDataless()) {
        recorder_.reviewArchive(rootPath, lastPathComponent(rootPath), judging_->rootContext({}));
    }
    if (root.fileType == FileType::directory && !root.isDataless()) {
        enterRoot(givenPath, openablePath, rootPath, root);
        loop();
    }
    return finish(rootPath);
}

void Walk::anchorRoot(const std::string& openablePath) {
    const auto parent = SafePath::unchecked(openablePath).parent();
    if (!measurer_.trustedRoot || !parent) return;
    anchor_ = openFolderChain(parent->path, *measurer_.trustedRoot);
    rootName_ = SafePath::unchecked(openablePath).lastComponent();
}

MeasurementResult Walk::deniedRoot(const std::string& rootPath) const {
    MeasurementResult result;
    result.size = SizeMeasurement::unavailable();
    result.deniedPaths = {rootPath};
    result.inspection.gaps = {InspectionGap{InspectionGap::AccessDenied{1}}};
    result.inspection.inspectedAt = startedAt_;
    return result;
}

void Walk::enterRoot(const std::string& givenPath, const std::string& openablePath, const std::string& rootPath,
                     const FileIdentity& root) {
    FileDescriptor folder(anchor_.isOpen() ? ::openat(anchor_.get(), rootName_.c_str(), folderOpenFlags)
                                           : ::open(openablePath.c_str(), folderOpenFlags));
    if (!folder.isOpen()) {
        const int error = errno;
        if (isDenial(error)) {
            tally_.size.deniedCount += 1;
            gaps_.denied = 1;
            deniedPaths_ = {rootPath};
        } else {
            gaps_.noteUnreadable(walkMessages::unreadableRootFolderNotOpened(errnoDescription(error)));
        }
        return;
    }
    struct stat opened {};
    if (::fstat(folder.get(), &opened) != 0 || opened.st_ino != root.inode ||
        static_cast<std::int64_t>(opened.st_dev) != root.device) {
        throw FileSystemError::identityMismatch(givenPath);
    }
    auto listing = readFolder(std::move(folder), rootPath);
    if (!listing) return;
    DirectoryContext context = judging_ ? judging_->rootContext(listing->names.views()) : DirectoryContext{};
    relativeStart_ = childPath(rootPath, "").size();
    auto listed = std::make_shared<const Folder>(Folder{rootPath, relativeStart_, std::move(context),
                                                        std::move(listing->names), std::move(listing->identities),
                                                        Manifest::rootIndex});
    stack_.push_back(Frame{std::move(listing->stream), std::move(listed), 0, 0});
}

void Walk::loop() {
    while (!stack_.empty()) {
        Frame& frame = stack_.back();
        if (frame.index == frame.folder->names.size()) {
            stack_.pop_back();
            continue;
        }
        const std::size_t index = frame.index++;
        ++taken_;
        ++sinceCheckpoint_;
        if (options_.maxEntries && taken_ > *options_.maxEntries) {
            gaps_.entryBudget = *options_.maxEntries;
            truncated_ = true;
            return;
        }
        if (sinceCheckpoint_ >= options_.checkpointEvery() && !passCheckpoint()) return;
        // Entering a folder pushes a frame, which may move this one; the Folder itself stays put on
        // the heap, held by the moved frame, so the identity read from it stays valid.
        if (const std::optional<FileIdentity>& identity = frame.folder->identities[index]) take(frame, index, *identity);
    }
}

bool Walk::passCheckpoint() {
    job_.report(tally_.size, pipeline_.protectedSoFar());
    job_.checkpoint();
    sinceCheckpoint_ = 0;
    if (options_.timeBudget) {
        const double budgetMilliseconds = static_cast<double>(saturatingTruncation(*options_.timeBudget * 1000));
        if (budgetMilliseconds < std::chrono::duration<double, std::milli>(Clock::now() - began_).count()) {
            gaps_.timeBudget = saturatingTruncation(*options_.timeBudget);
            truncated_ = true;
            return false;
        }
    }
    return true;
}

void Walk::take(Frame& frame, std::size_t index, const FileIdentity& identity) {
    const Folder& folder = *frame.folder;
    const std::string_view name = folder.names[index];
    // The entry's full path is built only where it is used: exclusions, and a folder entered.
    const bool entering = identity.fileType == FileType::directory && !identity.isDataless();
    if (entering || !excluding_.empty()) assignChildPath(childPath_, folder.path, name);
    if (!excluding_.empty() && isExcluded(childPath_)) {
        gaps_.noteExcluded(childPath_);
        return;
    }
    tally_.countEntry(identity);
    pipeline_.add(frame.folder, index);
    const std::uint32_t node = ++handedOver_;
    if (recorder_.inspectsPluginBundle() && identity.fileType == FileType::symlink) {
        tally_.recordLink(folder.names.cString(index), frame.stream.fd(), childPath(folder.relative(), name));
    }
    if (identity.isDataless()) {
        gaps_.cloud += 1;
        return;
    }
    if (entering) enter(frame, name, identity, node);
}

void Walk::enter(Frame& parent, std::string_view name, const FileIdentity& identity, std::uint32_t node) {
    if (options_.maxDepth && parent.depth + 1 > *options_.maxDepth) {
        gaps_.depth = *options_.maxDepth;
        return;
    }
    FileDescriptor folder(::openat(parent.stream.fd(), name.data(), folderOpenFlags));
    if (!folder.isOpen()) {
        const int error = errno;
        if (isDenial(error)) {
            tally_.size.deniedCount += 1;
            noteDenied(childPath_);
        } else if (error == ENOENT || error == ENOTDIR || error == ELOOP) {
            gaps_.noteUnreadable(walkMessages::unreadableContentsChanged());
        } else {
            gaps_.noteUnreadable(walkMessages::unreadableFolderNotOpened(errnoDescription(error)));
        }
        return;
    }
    EntryStatus opened;
    if (EntryStatus::read(folder.get(), "", opened) != 0 || opened.identity.inode != identity.inode ||
        !opened.isOnMountOf(root_)) {
        gaps_.noteUnreadable(walkMessages::unreadableContentsChanged());
        return;
    }
    auto listing = readFolder(std::move(folder), childPath_);
    if (!listing) return;
    DirectoryContext context = judging_ ? judging_->context(childPath_, name, listing->names.views(), parent.folder->context)
                                        : DirectoryContext{};
    auto listed = std::make_shared<const Folder>(Folder{childPath_, relativeStart_, std::move(context),
                                                        std::move(listing->names), std::move(listing->identities), node});
    const std::int64_t depth = parent.depth + 1;
    stack_.push_back(Frame{std::move(listing->stream), std::move(listed), depth, 0});  // `parent` may move from here
}

std::optional<Listing> Walk::readFolder(FileDescriptor folder, const std::string& folderPath) {
    Listing listing{DirectoryStream(std::move(folder)), {}, {}};
    if (!listing.stream.isOpen()) {
        gaps_.noteUnreadable(walkMessages::unreadableFolderNotListed());
        return std::nullopt;
    }
    const int error = listing.stream.forEachName([this](std::string_view name) {
        names_.add(name);
        if (names_.size() % heartbeatEvery == 0) job_.heartbeat();
    });
    if (error != 0) gaps_.noteUnreadable(walkMessages::unreadableFolderListedIncompletely(errnoDescription(error)));
    listing.names = names_.take();

    listing.identities.reserve(listing.names.size());
    std::string deniedPath;
    for (std::size_t index = 0; index < listing.names.size(); ++index) {
        if ((index + 1) % heartbeatEvery == 0) job_.heartbeat();
        const char* name = listing.names.cString(index);
        EntryStatus status;
        const int statError = EntryStatus::read(listing.stream.fd(), name, status);
        if (statError == 0 && status.isOnMountOf(root_)) {
            listing.identities.emplace_back(std::move(status.identity));
            continue;
        }
        listing.identities.emplace_back(std::nullopt);
        if (statError == 0) {
            // Another mount (a volume, a bound folder) is not part of the item: never counted or entered.
            tally_.size.crossDeviceSkipped += 1;
            gaps_.otherVolume += 1;
        } else if (isDenial(statError)) {
            tally_.size.deniedCount += 1;
            assignChildPath(deniedPath, folderPath, name);
            noteDenied(deniedPath);
        } else if (statError == ENOENT) {
            gaps_.noteUnreadable(walkMessages::unreadableContentsChanged());
        } else {
            gaps_.noteUnreadable(walkMessages::unreadableItemNotExamined());
        }
    }
    return listing;
}

void Walk::noteDenied(const std::string& path) {
    gaps_.denied += 1;
    if (static_cast<std::int64_t>(deniedPaths_.size()) < measurer_.maxDeniedRecorded) deniedPaths_.push_back(path);
}

bool Walk::isExcluded(const std::string& path) const {
    for (const std::string& excluded : excluding_) {
        if (liesInside(path, excluded)) return true;
    }
    return false;
}

MeasurementResult Walk::finish(const std::string& rootPath) {
    pipeline_.finish();
    if (recorder_.manifest) recorder_.manifest->settleOrder();
    recorder_.closePluginBundle(tally_.links, rootPath);
    SizeMeasurement size = std::move(tally_.size);
    size.logical = size.logical.value_or(ByteCount{});
    size.allocated = size.allocated.value_or(ByteCount{});
    if (!tally_.linkBytes.empty()) size.linkedFiles = SizeMeasurement::LinkedFiles{root_.identity.device, std::move(tally_.linkBytes)};

    std::vector<InspectionGap> gaps = gaps_.inspectionGaps();
    const bool partial = std::any_of(gaps.begin(), gaps.end(), [](const InspectionGap& gap) { return gap.makesSizePartial(); });
    size.basis = partial ? SizeBasis::partial : SizeBasis::measured;

    MeasurementResult result;
    result.size = std::move(size);
    result.deniedPaths = std::move(deniedPaths_);
    for (const ProtectedMatch& match : recorder_.protectedExamples) result.matchedPaths.push_back(match.path);
    result.matchedCount = recorder_.protectedCount;
    result.wasTruncated = truncated_;
    ContentInspection& inspection = result.inspection;
    inspection.digest = gaps.empty() ? recorder_.digest.text() : std::string();
    inspection.gaps = std::move(gaps);
    inspection.protectedCount = recorder_.protectedCount;
    inspection.protectedExamples = std::move(recorder_.protectedExamples);
    inspection.reviewCount = recorder_.reviewCount;
    inspection.reviewExamples = std::move(recorder_.reviewExamples);
    inspection.entryCount = recorder_.digest.count;
    inspection.inspectedAt = startedAt_;
    if (judging_) {
        inspection.role = judging_->rootRole();
        inspection.exemptions = judging_->exemptions();
    }
    result.manifest = std::move(recorder_.manifest);
    stack_.clear();
    return result;
}

// Excluded paths in the form entry paths are built in; those that cannot be normalised are dropped.
std::vector<std::string> comparableExclusions(const std::vector<std::string>& excluding) {
    std::vector<std::string> comparable;
    comparable.reserve(excluding.size());
    for (const std::string& path : excluding) {
        if (auto normalized = PathPolicy::normalized(path)) comparable.push_back(foldingDataVolume(std::move(*normalized)));
    }
    return comparable;
}

}  // namespace

MeasurementResult DirectoryMeasurer::walk(const std::string& path, const MeasureOptions& options, WalkJob& job,
                                          const EntryJudging* judging, const std::vector<std::string>& excluding,
                                          bool recordManifest, Timestamp startedAt) const {
    // The normal form is opened (a trailing "/" would follow a link at the root); entry paths
    // are built from it with the data volume folded, the form excluded paths and protection rules
    // are compared in.
    auto openable = PathPolicy::normalized(path);
    if (!openable) throw FileSystemError::invalidPath(path);
    const std::string rootPath = foldingDataVolume(*openable);
    Walk walk(*this, options, job, judging, comparableExclusions(excluding), recordManifest, startedAt);
    return walk.run(path, *openable, rootPath);
}

}  // namespace qm
