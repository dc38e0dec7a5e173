/*
 * Collects originals, tests them one at a time with originalProblem and tallies the outcome in an
 * OriginalsCheck. checkClipOriginals starts from the generated clips and looks up originals by
 * name; checkLibraryOriginals starts from the originals of all events. Both first resolve the
 * folders that may be removed, since an original lying in one of them could vanish together with
 * the media made from it. checkPrecondition picks one of the two by the precondition's type and
 * reduces the result to none or an explanation. A result without a verified item counts as
 * unproven.
 */
#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <type_traits>
#include <utility>
#include <variant>

#include "core/base/NameText.h"
#include "core/base/UnicodeText.h"
#include "core/catalog/L.h"
#include "core/fs/FileIdentityReading.h"
#include "core/measure/DirectoryMeasurer.h"
#include "core/providers/finalcut/FinalCutProvider.h"
#include "core/scan/SourceListing.h"

// Whether the originals that generated media was made from are really on this machine, from
// folder listings and file status alone: no file is opened, no cloud file downloaded.
namespace qm {

namespace {

namespace finalCut = L::core::finalCut;

// The starting folder has depth 0 and a folder at depth 4 is still listed, so "a/b/c/d/clip.mov"
// is collected and "a/b/c/d/e/clip.mov" is not.
constexpr int deepestCollectedFolder = 4;

// The folders of a library whose contents may be removed: each folder's render files and
// transcoded media.
std::vector<std::string> removableMediaFolders(const std::string& libraryPath) {
    // Takes every directory of the library, including those isEvent would turn down. The paths are
    // not tested for existence here; resolvedPaths drops the ones that do not resolve.
    std::vector<std::string> folders;
    for (const MeasuredEntry& entry : SourceListing::listOrEmpty(libraryPath)) {
        if (entry.identity.fileType != FileType::directory) continue;
        folders.push_back(entry.path + "/Render Files");
        folders.push_back(entry.path + "/Transcoded Media");
    }
    return folders;
}

std::optional<std::string> resolved(const std::string& path) {
    // Given a null buffer, realpath allocates the result with malloc, hence the free deleter. It
    // returns null for a missing file or a broken link, which becomes none.
    const std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr), &std::free);
    if (!real) return std::nullopt;
    return std::string(real.get());
}

// Unresolvable paths are left out, so the result may be shorter than the input and positions do
// not correspond.
std::vector<std::string> resolvedPaths(const std::vector<std::string>& paths) {
    std::vector<std::string> result;
    for (const std::string& path : paths) {
        if (auto real = resolved(path)) result.push_back(std::move(*real));
    }
    return result;
}

// The base name: the last path component without its last extension, lower-cased. Clips and
// originals are matched by it alone, so "A001.mov" stands for "A001.MOV" and "a001.mxf".
std::string nameKey(const std::string& path) {
    const std::string_view name = lastPathComponent(path);
    const auto dot = name.rfind('.');
    return lowercased(dot == std::string_view::npos ? name : name.substr(0, dot));
}

// Names can repeat across subfolders or extensions, so each key keeps all its originals;
// checkClipOriginals requires every one of them to pass.
std::map<std::string, std::vector<MeasuredEntry>> originalsByName(const std::vector<MeasuredEntry>& items) {
    std::map<std::string, std::vector<MeasuredEntry>> byName;
    for (const MeasuredEntry& item : items) byName[nameKey(item.path)].push_back(item);
    return byName;
}

// Why the original proves nothing, or none when it passes.
std::optional<LocalizedMessage> originalProblem(const MeasuredEntry& original,
                                                const std::optional<FileIdentity>& generated,
                                                const std::vector<std::string>& removable) {
    const std::string name(lastPathComponent(original.path));
    const FileType type = original.identity.fileType;
    // Links get past this point and are judged by their target below. Package folders, which
    // collectFiles hands over as items, are directories and stop here.
    if (type == FileType::directory || type == FileType::other) return finalCut::originalProblemNotMediaFile(name);
    const auto real = resolved(original.path);
    if (!real) return finalCut::originalProblemLinkUnavailable(name);
    // The resolved path holds no link, so its own status is that of the file the original stands for.
    const auto target = lstatIdentityIfPresent(*real);
    if (!target) return finalCut::originalProblemLinkUnavailable(name);
    // Catches a link that leads to a folder or something else that is not a regular file.
    if (target->fileType != FileType::regular) return finalCut::originalProblemNotResolvingToMedia(name);
    // Asked before the size, so a file whose content is not on the disk is reported as such and
    // not as empty.
    if (target->isDataless()) return finalCut::originalProblemICloudNotDownloaded(name);
    if (target->size == 0) return finalCut::originalProblemEmpty(name);
    // Device and inode together identify a file, so this catches an original that is a link or
    // hard link to the clip itself. checkLibraryOriginals passes none and skips the comparison.
    if (generated && generated->device == target->device && generated->inode == target->inode) {
        return finalCut::originalProblemIsGeneratedFile(name);
    }
    for (const std::string& folder : removable) {
        // Both sides are resolved paths, which makes comparing text meaningful. The added slash
        // keeps "/L/E/Render Files 2/a.mov" from counting as inside "/L/E/Render Files"; the
        // equality covers a plan target that is the original file itself.
        if (*real == folder || real->starts_with(folder + "/")) {
            return finalCut::originalProblemInsideRemovable(name, std::string(lastPathComponent(folder)));
        }
    }
    return std::nullopt;
}

std::vector<std::string> joinedLists(std::vector<std::string> first, const std::vector<std::string>& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

}  // namespace

void FinalCutProvider::collectFiles(const std::string& folder, int depth, std::vector<MeasuredEntry>& items) {
    if (depth > deepestCollectedFolder) return;
    for (MeasuredEntry& entry : SourceListing::listOrEmpty(folder)) {
        if (lastPathComponent(entry.path).starts_with('.')) continue;
        // A package folder is taken as one item and not entered. Links are not directories by
        // type, so they are collected without being followed.
        if (entry.identity.fileType != FileType::directory || DirectoryMeasurer::isPackagePath(entry.path)) {
            items.push_back(std::move(entry));
        } else {
            collectFiles(entry.path, depth + 1, items);
        }
    }
}

FinalCutProvider::OriginalsCheck FinalCutProvider::checkClipOriginals(const std::string& generatedFolder,
                                                                      const std::string& originalsFolder,
                                                                      const std::string& libraryPath,
                                                                      const std::vector<std::string>& alsoRemoved) {
    std::vector<std::string> removable = removableMediaFolders(libraryPath);
    // Named explicitly so that it counts as removable even when the library listing comes back
    // empty.
    removable.push_back(generatedFolder);
    removable = resolvedPaths(joinedLists(std::move(removable), alsoRemoved));
    std::vector<MeasuredEntry> originals;
    collectFiles(originalsFolder, 0, originals);
    const auto byName = originalsByName(originals);
    std::vector<MeasuredEntry> clips;
    collectFiles(generatedFolder, 0, clips);

    // With no clips the total stays 0 and nothing is verified, so an empty generated folder does
    // not pass.
    OriginalsCheck check{.verified = 0,
                         .total = static_cast<std::int64_t>(clips.size()),
                         .problems = {},
                         .kind = OriginalsCheck::Kind::generatedClip};
    for (const MeasuredEntry& clip : clips) {
        const auto sameNamed = byName.find(nameKey(clip.path));
        if (sameNamed == byName.end()) {
            check.problems.push_back(
                finalCut::originalProblemNoSameNamedOriginal(std::string(lastPathComponent(clip.path))));
            continue;
        }
        std::optional<LocalizedMessage> failure;
        // The name alone cannot tell which original a clip came from, so one bad match fails the
        // clip. Stopping at the first failure keeps it to one problem per clip: with A001 proven
        // and B002 failing, verified is 1, total 2, and the check fails.
        for (const MeasuredEntry& original : sameNamed->second) {
            failure = originalProblem(original, clip.identity, removable);
            if (failure) break;
        }
        if (failure) {
            check.problems.push_back(std::move(*failure));
        } else {
            ++check.verified;
        }
    }
    return check;
}

FinalCutProvider::OriginalsCheck FinalCutProvider::checkLibraryOriginals(const std::string& libraryPath,
                                                                         const std::string& eventOriginalsFolder,
                                                                         const std::vector<std::string>& alsoRemoved) {
    const std::vector<std::string> removable =
        resolvedPaths(joinedLists(removableMediaFolders(libraryPath), alsoRemoved));
    OriginalsCheck check{.verified = 0, .total = 0, .problems = {}, .kind = OriginalsCheck::Kind::original};
    std::vector<MeasuredEntry> own;
    collectFiles(eventOriginalsFolder, 0, own);
    // Without originals in the event itself nothing could be verified, so the other events are not
    // examined.
    if (own.empty()) return check;
    for (const MeasuredEntry& event : SourceListing::listOrEmpty(libraryPath)) {
        if (event.identity.fileType != FileType::directory) continue;
        const std::string folder = event.path + "/Original Media";
        // Compares plain text, so callers must build the path as scanLibrary does: the listed
        // event path plus "/Original Media".
        const bool isOwnEvent = folder == eventOriginalsFolder;
        std::vector<MeasuredEntry> originals;
        collectFiles(folder, 0, originals);
        for (const MeasuredEntry& original : originals) {
            ++check.total;
            // A failure in any event spoils the check, but only passes of the own event count as
            // verified. With 3 passing here and 2 elsewhere, verified is 3 and total 5; one
            // failure among those 2 makes the check fail.
            if (auto failure = originalProblem(original, std::nullopt, removable)) {
                check.problems.push_back(std::move(*failure));
            } else if (isOwnEvent) {
                ++check.verified;
            }
        }
    }
    return check;
}

LocalizedMessage FinalCutProvider::OriginalsCheck::message() const {
    const bool clips = kind == Kind::generatedClip;
    if (problems.empty() && verified > 0) {
        return clips ? finalCut::originalsCheckVerifiedGeneratedClips(verified)
                     : finalCut::originalsCheckVerifiedOriginals(verified);
    }
    if (problems.empty() && total == 0) return finalCut::originalsCheckNoneVerified();
    const auto count = static_cast<std::int64_t>(problems.size());
    // Keeps the stated total from falling below the number of problems.
    const std::int64_t shownTotal = std::max(total, count);
    // The min keeps the range inside the vector when there are fewer than two problems.
    const std::vector<LocalizedMessage> firstTwo(problems.begin(),
                                                 problems.begin() + std::min<std::ptrdiff_t>(2, count));
    const LocalizedMessage detail = LocalizedMessage::joined(firstTwo, "; ");
    return clips ? finalCut::originalsCheckUnverifiedGeneratedClips(count, shownTotal, detail)
                 : finalCut::originalsCheckUnverifiedOriginals(count, shownTotal, detail);
}

std::optional<std::string> FinalCutProvider::checkPrecondition(const ExecutionPrecondition& precondition,
                                                               const std::vector<std::string>& planTargets) {
    // The plan's targets go in as removable paths, so an original that the same plan would remove
    // no longer counts as proof. Each variant alternative is compiled separately, which lets the
    // branches read fields the other types lack.
    const OriginalsCheck check = std::visit(
        [&planTargets](const auto& value) {
            using Value = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<Value, ExecutionPrecondition::FinalCutClipOriginals>) {
                return checkClipOriginals(value.generatedFolder, value.originalsFolder, value.libraryPath, planTargets);
            } else if constexpr (std::is_same_v<Value, ExecutionPrecondition::FinalCutLibraryOriginals>) {
                return checkLibraryOriginals(value.libraryPath, value.eventOriginalsFolder, planTargets);
            } else {
                // Not a Final Cut check: nothing here can vouch for it, so it is not taken as held.
                return OriginalsCheck{};
            }
        },
        precondition.value);
    if (check.isVerified()) return std::nullopt;
    // Only the English text is handed back, not the localized message. The empty check from the
    // last branch yields the "none verified" text.
    return check.message().english;
}

}  // namespace qm
