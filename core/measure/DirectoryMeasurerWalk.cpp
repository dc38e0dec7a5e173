// The folder walk: one pass, depth first in the order the file system lists each folder, over an
// explicit stack of open folders (no recursion). Each folder is read once and every entry is
// examined relative to its folder's descriptor; a folder is entered only after checking that the
// folder opened is the entry listed and lies on the root's mount. Once the walk is past its first
// entries, folders are read ahead of it on threads of their own (DirectoryMeasurerReaders.h), but
// the walk takes each one, and counts what could not be read in it, in the order above, so its
// result is the same whichever thread read what. Every `checkpointEvery` entries the walk reports
// its progress and stops, waits or throws at its job's checkpoint; a heartbeat every 256 names
// keeps one huge folder from looking stalled. Whichever thread reads a folder digests its
// entries; the walk thread counts the size, and the digest, manifest and verdicts are recorded
// in the walk's order through the pipeline, which moves them to a thread of their own once the
// walk is large.
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <utility>
#include <variant>

#include "core/base/ErrnoDescription.h"
#include "core/base/FolderOpenFlags.h"
#include "core/base/NameText.h"
#include "core/catalog/L.h"
#include "core/fs/EntryStatus.h"
#include "core/fs/FileSystemError.h"
#include "core/fs/FolderChain.h"
#include "core/fs/PathPolicy.h"
#include "core/fs/ProtectionPaths.h"
#include "core/fs/SafePath.h"
#include "core/measure/DirectoryMeasurer.h"
#include "core/measure/DirectoryMeasurerFolder.h"
#include "core/measure/DirectoryMeasurerFolderRead.h"
#include "core/measure/DirectoryMeasurerGaps.h"
#include "core/measure/DirectoryMeasurerPipeline.h"
#include "core/measure/DirectoryMeasurerReaders.h"
#include "core/measure/DirectoryMeasurerRecorder.h"
#include "core/measure/DirectoryMeasurerSubtree.h"
#include "core/measure/DirectoryMeasurerTally.h"
#include "core/measure/SaturatingTruncation.h"
#include "core/measure/WalkThreadCount.h"

namespace qm {
namespace {

namespace walkMessages = L::core::fs;
using Clock = std::chrono::steady_clock;  // stops while the machine sleeps

bool isDenial(int error) { return error == EACCES || error == EPERM; }

using Folder = DirectoryMeasurer::Folder;
using FolderRead = DirectoryMeasurer::FolderRead;

// One folder on the walk's stack, with everything it listed (shared with the recorder).
struct Frame {
    std::shared_ptr<const DirectoryStream> stream;  // open only while the walk reads links through it
    std::shared_ptr<const Folder> folder;
    std::int64_t depth = 0;
    std::size_t index = 0;
    // The entries the walk enters, by index, and the next of them.
    std::vector<std::pair<std::size_t, std::shared_ptr<FolderRead::Subfolder>>> subfolders;
    std::size_t nextSubfolder = 0;
    DirectoryContext subtreeContext;  // under the judging of the folder measured inside the walk
};

std::vector<std::string> walkedExclusions(const std::vector<std::string>& excluding, std::string_view root);

class Walk {
public:
    // `rootPath` is that of run(). With `namesLimit`, the walk gives up (Readers::BeyondLimit) as
    // soon as the folders it listed hold more names than that.
    Walk(const DirectoryMeasurer& measurer, const MeasureOptions& options, WalkJob& job, const EntryJudging* judging,
         std::vector<std::string> excluding, bool recordManifest, Timestamp startedAt, const std::string& rootPath,
         std::optional<std::size_t> namesLimit = std::nullopt)
        : measurer_(measurer),
          options_(options),
          job_(job),
          judging_(judging),
          excluding_(std::move(excluding)),
          startedAt_(startedAt),
          recorder_(measurer.maxMatchesRecorded, recordManifest, judging),
          // An entry only counted costs less than handing it to another thread.
          pipeline_(recorder_, job, options.lowIO,
                    recorder_.countsOnly() ? std::numeric_limits<std::size_t>::max() : measurer.recordBesideAfter),
          rootPath_(rootPath),
          relativeStart_(childPath(rootPath, "").size()),
          rules_{root_, excluding_, options.maxDepth, job, relativeStart_, recorder_.inspectsPluginBundle()},
          readers_(rules_, options.lowIO, namesLimit),
          // A folder is measured inside a walk only as a plain walk reads it: unjudged, to any depth.
          measuresSubtrees_(measurer.subtrees && judging == nullptr && !recordManifest && !options.maxDepth),
          began_(Clock::now()) {}

    MeasurementResult run(const std::string& givenPath, const std::string& openablePath, const std::string& rootPath);

private:
    // Takes the item's folder as given or, with a trusted root, opens it through the chain from
    // that root (throws FileSystemError for a link on the way); the item is then examined and
    // opened from it.
    void anchorRoot(const std::string& openablePath);
    MeasurementResult deniedRoot(const std::string& rootPath) const;
    // Opens the root folder, unless `opened` is it already, and pushes its frame; nothing when it
    // cannot be read (noted as gaps).
    void enterRoot(const std::string& givenPath, const std::string& openablePath, const std::string& rootPath,
                   const FileIdentity& root, FileDescriptor opened);
    // Opens the root folder examined by name and checks that it is the one examined; not open when
    // it cannot be read (noted as gaps).
    FileDescriptor openRoot(const std::string& givenPath, const std::string& openablePath, const std::string& rootPath,
                            const FileIdentity& root);
    void loop();
    // Counts one listed entry, hands it to the recorder, and enters it when it is a folder.
    void take(Frame& frame, std::size_t index, const FileIdentity& identity);
    void enter(Frame& parent, std::size_t index, std::uint32_t node);
    // Counts what the reading of the folder at `path` could not look at, as if met now.
    void applyNotes(const FolderRead& read, const std::string& path);
    // The context of the folder `name` at `childPath_` under the judging of the folder measured
    // inside the walk; when none is, starts measuring it there if that is asked for.
    DirectoryContext subtreeContext(const Frame& parent, std::size_t index, const FolderRead& read);
    // Hands the measurement of the folder measured inside the walk over, once its frame is done.
    void closeSubtree();
    // Pushes the frame of a folder read; `node` is its manifest number.
    void push(FolderRead read, std::string path, DirectoryContext context, std::int64_t depth, std::uint32_t node,
              DirectoryContext subtreeContext = {});
    // False when the walk must stop here: a budget ran out.
    bool passCheckpoint();
    // How many threads read ahead of the walk once it is large.
    std::size_t readingThreads() const;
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
    std::optional<std::vector<std::string>> rootNames_;  // kept when the options ask for them
    EntryStatus root_;                                   // entries on another mount are neither counted nor entered
    const std::string rootPath_;                         // that of run()
    const std::size_t relativeStart_;                    // see Folder::relativeStart
    const FolderRead::Rules rules_;
    std::vector<Frame> stack_;
    DirectoryMeasurer::Readers readers_;  // after the stack and the rules: its threads stop first
    const bool measuresSubtrees_;
    std::optional<DirectoryMeasurer::Subtree> subtree_;  // the folder measured inside the walk, at most one
    std::shared_ptr<const FileDescriptor> anchor_;       // the item's parent, given or reached from a trusted root
    std::string rootName_;                               // the item's name in it
    std::int64_t taken_ = 0;
    std::uint32_t handedOver_ = 0;  // entries given to the pipeline: the last one's manifest number
    std::int64_t sinceCheckpoint_ = 0;
    bool truncated_ = false;
    bool readingBeside_ = false;  // whether the readers' threads were started
    const Clock::time_point began_;
    std::string childPath_;                    // reused for every entry
    std::vector<std::string_view> nameViews_;  // reused for every folder entered
};

MeasurementResult Walk::run(const std::string& givenPath, const std::string& openablePath,
                            const std::string& rootPath) {
    anchorRoot(openablePath);
    const int folder = anchor_ ? anchor_->get() : AT_FDCWD;
    const std::string& name = anchor_ ? rootName_ : openablePath;
    // A folder root is opened first and examined through its descriptor: one look fewer, and what
    // is examined is what was opened. Anything else, and the root of a mount, is examined by name.
    FileDescriptor opened(::openat(folder, name.c_str(), folderOpenFlags));
    if (opened.isOpen() && (EntryStatus::read(opened.get(), "", root_) != 0 || root_.isMountRoot)) opened.reset();
    if (!opened.isOpen()) {
        if (const int error = EntryStatus::read(folder, name.c_str(), root_); error != 0) {
            if (isDenial(error)) return deniedRoot(rootPath);
            throw FileSystemError::fromErrno(error, givenPath);
        }
    }
    const FileIdentity& root = root_.identity;
    tally_.countEntry(root);
    recorder_.recordEntry(root, "");
    if (root.isDataless()) gaps_.cloud = 1;
    if (judging_ && root.fileType == FileType::regular && !root.isDataless()) {
        recorder_.reviewArchive(rootPath, lastPathComponent(rootPath), judging_->rootContext({}));
    }
    if (root.fileType == FileType::directory && !root.isDataless()) {
        enterRoot(givenPath, openablePath, rootPath, root, std::move(opened));
        loop();
    }
    return finish(rootPath);
}

void Walk::anchorRoot(const std::string& openablePath) {
    const auto parent = SafePath::unchecked(openablePath).parent();
    if (!parent) return;
    if (measurer_.itemFolder) {
        anchor_ = measurer_.itemFolder;
    } else if (measurer_.trustedRoot) {
        anchor_ = std::make_shared<const FileDescriptor>(openFolderChain(parent->path, *measurer_.trustedRoot));
    } else {
        return;
    }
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

FileDescriptor Walk::openRoot(const std::string& givenPath, const std::string& openablePath,
                              const std::string& rootPath, const FileIdentity& root) {
    FileDescriptor folder(anchor_ ? ::openat(anchor_->get(), rootName_.c_str(), folderOpenFlags)
                                  : ::open(openablePath.c_str(), folderOpenFlags));
    if (!folder.isOpen()) {
        const int error = errno;
        if (isDenial(error)) {
            tally_.size.editRareCounts().deniedCount += 1;
            gaps_.denied = 1;
            deniedPaths_ = {rootPath};
        } else {
            gaps_.noteUnreadable(walkMessages::unreadableRootFolderNotOpened(errnoDescription(error)));
        }
        return folder;
    }
    struct stat opened {};
    if (::fstat(folder.get(), &opened) != 0 || opened.st_ino != root.inode ||
        static_cast<std::int64_t>(opened.st_dev) != root.device) {
        throw FileSystemError::identityMismatch(givenPath);
    }
    return folder;
}

void Walk::enterRoot(const std::string& givenPath, const std::string& openablePath, const std::string& rootPath,
                     const FileIdentity& root, FileDescriptor opened) {
    FileDescriptor folder = opened.isOpen() ? std::move(opened) : openRoot(givenPath, openablePath, rootPath, root);
    if (!folder.isOpen()) return;
    if (!options_.maxEntries || *options_.maxEntries > static_cast<std::int64_t>(measurer_.readBesideAfter)) {
        readers_.startBeyond(
            measurer_.readBesideAfter, [this] { return readingThreads(); }, options_.maxEntries);
    }
    FolderRead read = readers_.readRoot(std::move(folder), rootPath);
    applyNotes(read, rootPath);
    if (!read.isListed()) return;
    if (options_.keepRootNames) {
        rootNames_.emplace();
        rootNames_->reserve(read.names.size());
        for (std::size_t index = 0; index < read.names.size(); ++index) rootNames_->emplace_back(read.names[index]);
    }
    DirectoryContext context;
    if (judging_) {
        read.names.viewsInto(nameViews_);
        context = judging_->rootContext(nameViews_);
    }
    push(std::move(read), rootPath, std::move(context), 0, Manifest::rootIndex);
}

void Walk::loop() {
    while (!stack_.empty()) {
        Frame& frame = stack_.back();
        if (frame.index == frame.folder->names.size()) {
            if (subtree_ && subtree_->frame == stack_.size() - 1) closeSubtree();
            stack_.pop_back();
            continue;
        }
        const std::size_t index = frame.index++;
        ++taken_;
        ++sinceCheckpoint_;
        if (subtree_) subtree_->passName();
        if (options_.maxEntries && taken_ > *options_.maxEntries) {
            gaps_.entryBudget = *options_.maxEntries;
            truncated_ = true;
            return;
        }
        if (sinceCheckpoint_ >= options_.entriesPerCheckpoint() && !passCheckpoint()) return;
        if (!readingBeside_ && static_cast<std::size_t>(taken_) > measurer_.readBesideAfter) {
            readingBeside_ = true;
            readers_.start(readingThreads(), options_.maxEntries);
        }
        // Entering a folder pushes a frame, which may move this one; the Folder itself stays put on
        // the heap, held by the moved frame, so the identity read from it stays valid.
        if (const std::optional<FileIdentity>& identity = frame.folder->names.identity(index))
            take(frame, index, *identity);
    }
}

std::size_t Walk::readingThreads() const {
    return measurer_.readingThreads.value_or(
        WalkThreadCount::choose(options_.threads, root_.identity.device, readers_.typicalLatency()));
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
    if (entering || !excluding_.empty() || subtree_) assignChildPath(childPath_, folder.path, name);
    if (!excluding_.empty() && rules_.excludes(childPath_)) {
        gaps_.noteExcluded(childPath_);
        if (subtree_) subtree_->gaps.noteExcluded(childPath_);
        return;
    }
    tally_.countEntry(identity);
    if (subtree_) subtree_->take(childPath_, name, identity, frame.subtreeContext);
    pipeline_.add(frame.folder, index);
    const std::uint32_t node = ++handedOver_;
    if (recorder_.inspectsPluginBundle() && identity.fileType == FileType::symlink) {
        tally_.recordLink(folder.names.cString(index), frame.stream->fd(), childPath(folder.relative(), name));
    }
    if (identity.isDataless()) {
        gaps_.cloud += 1;
        return;
    }
    if (entering) enter(frame, index, node);
}

void Walk::enter(Frame& parent, std::size_t index, std::uint32_t node) {
    if (options_.maxDepth && parent.depth + 1 > *options_.maxDepth) {
        gaps_.depth = *options_.maxDepth;
        return;
    }
    // The readers found the same folders to enter (FolderRead::entersFolder), in the same order.
    if (parent.nextSubfolder == parent.subfolders.size() || parent.subfolders[parent.nextSubfolder].first != index) {
        throw std::logic_error("the walk entered a folder its readers did not find");
    }
    const std::shared_ptr<FolderRead::Subfolder> subfolder =
        std::move(parent.subfolders[parent.nextSubfolder++].second);
    FolderRead read = readers_.take(subfolder);
    applyNotes(read, childPath_);
    if (!read.isListed()) {
        // Said of a folder asked for, so that nobody waits for it until the walk ends.
        if (measuresSubtrees_ && !subtree_ &&
            measurer_.subtrees->request(childPath_, parent.folder->names[index],
                                        *parent.folder->names.identity(index))) {
            measurer_.subtrees->pass(childPath_);
        }
        return;
    }
    const std::string_view name = parent.folder->names[index];
    DirectoryContext context;
    if (judging_) {
        read.names.viewsInto(nameViews_);
        context = judging_->context(childPath_, name, nameViews_, parent.folder->context);
    }
    DirectoryContext inSubtree = measuresSubtrees_ ? subtreeContext(parent, index, read) : DirectoryContext{};
    // The folder's path, as `childPath_`, was made when its parent was read; no reader needs it now.
    push(std::move(read), std::move(subfolder->path), std::move(context), parent.depth + 1, node,
         std::move(inSubtree));  // `parent` may move
}

DirectoryContext Walk::subtreeContext(const Frame& parent, std::size_t index, const FolderRead& read) {
    const std::string_view name = parent.folder->names[index];
    if (subtree_) {
        read.names.viewsInto(nameViews_);
        return subtree_->judging().context(childPath_, name, nameViews_, parent.subtreeContext);
    }
    const FileIdentity& identity = *parent.folder->names.identity(index);
    auto request = measurer_.subtrees->request(childPath_, name, identity);
    // Only a measurement this walk's reading makes exactly as its own walk would: the same folders
    // kept out, every depth entered, and no plug-in bundle (whose links the walk does not read).
    if (!request) return {};
    if (!request->judging || request->options.maxDepth || request->judging->rootRole() == ContentRole::pluginBundle ||
        walkedExclusions(request->excluding, rootPath_) != excluding_) {
        measurer_.subtrees->pass(childPath_);
        return {};
    }
    subtree_.emplace(measurer_, childPath_, identity, std::move(*request), stack_.size());
    subtree_->applyNotes(read, childPath_);
    read.names.viewsInto(nameViews_);
    if (subtree_->request.options.keepRootNames) {
        subtree_->rootNames.emplace(nameViews_.begin(), nameViews_.end());
    }
    return subtree_->judging().rootContext(nameViews_);
}

void Walk::closeSubtree() {
    if (auto result = subtree_->finish(root_.identity.device)) {
        measurer_.subtrees->keep(subtree_->path, subtree_->root, std::move(*result));
    } else {
        measurer_.subtrees->pass(subtree_->path);
    }
    subtree_.reset();
}

void Walk::applyNotes(const FolderRead& read, const std::string& path) {
    applyReadNotes(read, path, tally_, gaps_, deniedPaths_, measurer_.maxDeniedRecorded);
    if (subtree_) subtree_->applyNotes(read, path);
}

void Walk::push(FolderRead read, std::string path, DirectoryContext context, std::int64_t depth, std::uint32_t node,
                DirectoryContext subtreeContext) {
    auto listed = std::make_shared<const Folder>(
        Folder{std::move(path), relativeStart_, std::move(context), std::move(read.names), node, read.digested});
    stack_.push_back(Frame{std::move(read.stream), std::move(listed), depth, 0, std::move(read.subfolders), 0,
                           std::move(subtreeContext)});
}

MeasurementResult Walk::finish(const std::string& rootPath) {
    pipeline_.finish();
    // The readers are idle by now: they share the ordering of a large manifest.
    if (recorder_.manifest) {
        recorder_.manifest->settleOrder([this](std::size_t pieces, const std::function<void(std::size_t)>& piece) {
            readers_.runTogether(pieces, piece);
        });
    }
    recorder_.closePluginBundle(tally_.links, rootPath);
    MeasurementResult result = gatheredMeasurement(tally_, root_.identity.device, gaps_, std::move(deniedPaths_),
                                                   recorder_, truncated_, startedAt_, judging_);
    result.manifest = std::move(recorder_.manifest);
    result.rootNames = std::move(rootNames_);
    stack_.clear();
    return result;
}

// The excluded paths that can hold an entry of the tree at `root`, in the form entry paths are
// built in: those inside it or holding it. Every other one (another home folder's, the cloud
// folders beside it) holds none of its paths, so the walk never compares them entry by entry;
// those that cannot be normalised are dropped.
std::vector<std::string> walkedExclusions(const std::vector<std::string>& excluding, std::string_view root) {
    std::vector<std::string> walked;
    for (const std::string& path : excluding) {
        if (auto normalized = PathPolicy::normalized(path)) {
            std::string comparable = foldingDataVolume(std::move(*normalized));
            if (liesInside(comparable, root) || liesInside(root, comparable)) walked.push_back(std::move(comparable));
        }
    }
    return walked;
}

// The normal form of `path`, which is opened (a trailing "/" would follow a link at the root).
std::string openableRoot(const std::string& path) {
    auto openable = PathPolicy::normalized(path);
    if (!openable) throw FileSystemError::invalidPath(path);
    return std::move(*openable);
}

}  // namespace

MeasurementResult DirectoryMeasurer::walk(const std::string& path, const MeasureOptions& options, WalkJob& job,
                                          const EntryJudging* judging, const std::vector<std::string>& excluding,
                                          bool recordManifest, Timestamp startedAt) const {
    // Entry paths are built from the openable form with the data volume folded, the form
    // excluded paths and protection rules are compared in.
    const std::string openable = openableRoot(path);
    const std::string rootPath = foldingDataVolume(openable);
    Walk walk(*this, options, job, judging, walkedExclusions(excluding, rootPath), recordManifest, startedAt, rootPath);
    return walk.run(path, openable, rootPath);
}

std::optional<MeasurementResult> DirectoryMeasurer::walkWithin(std::int64_t entries, const std::string& path,
                                                               const MeasureOptions& options, WalkJob& job,
                                                               const EntryJudging* judging,
                                                               const std::vector<std::string>& excluding,
                                                               bool recordManifest, Timestamp startedAt) const {
    MeasureOptions within = options;
    within.maxEntries = entries;
    const std::string openable = openableRoot(path);
    const std::string rootPath = foldingDataVolume(openable);
    // Every name listed in a folder the walk enters is an entry it takes, unless a budget stops
    // it first: once the names exceed `entries`, the walk would stop at its entry budget.
    Walk walk(*this, within, job, judging, walkedExclusions(excluding, rootPath), recordManifest, startedAt, rootPath,
              static_cast<std::size_t>(std::max<std::int64_t>(entries, 0)));
    try {
        MeasurementResult result = walk.run(path, openable, rootPath);
        if (result.wasTruncated && std::ranges::any_of(result.inspection.gaps, [](const InspectionGap& gap) {
                return std::holds_alternative<InspectionGap::EntryBudget>(gap.value);
            })) {
            return std::nullopt;
        }
        return result;
    } catch (const Readers::BeyondLimit&) {
        return std::nullopt;
    }
}

}  // namespace qm
