/*
 * Collects the installer-like files under the Downloads folder, then judges them one by one.
 * Collection is a recursion between listDownloads and appendDownloads, limited by depth and by the
 * scan exclusions, which fills one shared vector. classify then looks at the name, picks a branch
 * by archive format and hands over to the archive, package or disk image code. What cannot be
 * listed or identified becomes a kept record, while a recognized installer goes on to
 * emitInstallerCandidate, which compares it with the installed application.
 */
#include <memory>
#include <utility>

#include "core/archive/ArchiveEntryMatching.h"
#include "core/archive/ArchiveFormat.h"
#include "core/archive/ArchiveToolListing.h"
#include "core/archive/TarArchive.h"
#include "core/archive/ZipDirectoryReader.h"
#include "core/base/NameText.h"
#include "core/base/UnicodeText.h"
#include "core/catalog/L.h"
#include "core/fs/PathPolicy.h"
#include "core/measure/DirectoryMeasurer.h"
#include "core/protection/MusicProductionProfile.h"
#include "core/providers/installer/InstallerProvider.h"
#include "core/rules/RuleIDs.h"
#include "core/scan/SourceListing.h"
#include "core/system/ToolRunner.h"

// The Downloads pass: each download judged by its name and, for archives and packages, by a
// listing that extracts nothing. Disk images and XIP archives are never opened.
namespace qm {

namespace {

namespace installer = L::core::installer;

const RuleID downloadRule(ruleIDs::downloadedInstaller);

Evidence downloadEvidence(LocalizedMessage title, EvidenceSource source, Confidence confidence,
                          std::optional<LocalizedMessage> detail = std::nullopt) {
    return Evidence{std::move(title), std::move(detail), std::move(source), confidence, downloadRule};
}

EvidenceSource pkgutilSource() { return {EvidenceSource::Tool{"pkgutil"}}; }

// Used for each way a package can fail to be listed; the problem text is what tells these records
// apart.
CandidateFactory::PathDescription packageNotListed(const std::string& path, LocalizedMessage problem) {
    return InstallerProvider::keptRecord(
        path, ItemClass::notInspected, installer::packageNotListedSummary(std::move(problem)),
        downloadEvidence(installer::packageNotListedEvidence(), pkgutilSource(), Confidence::high));
}

CandidateFactory::PathDescription unidentified(const std::string& path, LocalizedMessage summary,
                                               LocalizedMessage title) {
    return InstallerProvider::keptRecord(
        path, ItemClass::notInspected, std::move(summary),
        downloadEvidence(std::move(title), {EvidenceSource::Rule{}}, Confidence::high));
}

// A context without a tool runner gets a new one on each call. Callers dereference the result
// inside the call that uses it, which keeps such a runner alive until that call returns.
std::shared_ptr<ToolRunning> toolsOf(const ScanContext& context) {
    return context.tools ? context.tools : std::make_shared<ToolRunner>();
}

// The tar reader of this system (no final link followed, stopped when the scan is) for the plain,
// gzip and xz archives it reads; the archives it refuses as compressed otherwise (bzip2, zstd
// and the like) are regular files, which bsdtar lists.
ArchiveInspector::Listing tarListing(const std::string& path, const ScanContext& context) {
    const TarArchive::Listing tar =
        TarArchive::list(path, TarArchive::Limits{}, [&context] { return context.control->isCancelled(); });
    // The comparison is with the whole list: bsdtar takes over only when unsupported compression
    // is the sole problem. If the reader reports something else, or something more, its own result
    // stands.
    if (tar.problems == std::vector{L::core::archive::problemUnsupportedCompression()}) {
        return ArchiveInspector::listWithBsdtar(path, *toolsOf(context));
    }
    ArchiveInspector::Listing listing;
    for (const TarArchive::Entry& entry : tar.entries) listing.entries.push_back(entry.displayPath());
    // The problems travel with the entries, so emitArchiveCandidate treats a partly read tar as
    // not inspected instead of judging the entries it did get.
    listing.problems = tar.problems;
    return listing;
}

}  // namespace

// Runs in two phases: the whole folder tree is listed first, and only then is a download opened or
// passed to a tool.
void InstallerProvider::scanDownloads(const ScanContext& context, const Emit& emit) {
    const auto folder = PathPolicy::normalized(context.expand(context.user.homeDirectory + "/Downloads"));
    if (!folder || context.isExcludedFromScan(*folder)) return;
    // The Downloads folder itself gets a coverage row when it cannot be read; its sub-folders
    // are skipped without one.
    const auto entries = SourceListing::listOrReport(*folder, providerID, emit);
    if (!entries) return;
    std::vector<MeasuredEntry> downloads;
    appendDownloads(*entries, 0, context, downloads);
    for (const MeasuredEntry& download : downloads) {
        // Placed before each download because classifying one may read a long listing or wait for
        // a tool.
        context.control->checkpoint();
        classify(download, context, emit);
    }
}

// Handles one sub-folder, and appendDownloads calls back here for the folders inside it. Downloads
// itself counts as depth 0 and its direct sub-folders as 1; a folder at the depth limit is still
// listed, one below it is not.
void InstallerProvider::listDownloads(const std::string& folder, int depth, const ScanContext& context,
                                      std::vector<MeasuredEntry>& items) {
    if (depth > deepestListedFolder) return;
    const auto normalized = PathPolicy::normalized(context.expand(folder));
    // Checked again at each level, so excluding a sub-folder also keeps out everything beneath it.
    if (!normalized || context.isExcludedFromScan(*normalized)) return;
    appendDownloads(SourceListing::listOrEmpty(*normalized), depth, context, items);
}

// Adds the entries that have an installer extension to items and descends into ordinary folders.
// Entries are moved out of the by-value vector, so a caller that needs its list afterwards must
// pass a copy, as scanDownloads does.
void InstallerProvider::appendDownloads(std::vector<MeasuredEntry> entries, int depth, const ScanContext& context,
                                        std::vector<MeasuredEntry>& items) {
    for (MeasuredEntry& entry : entries) {
        const bool package = DirectoryMeasurer::isPackagePath(entry.path);
        const FileType type = entry.identity.fileType;
        // A folder that counts as a package is one download, not a place to search, so it skips
        // the recursion and must pass the extension test below.
        if (type == FileType::directory && !package) {
            listDownloads(entry.path, depth + 1, context, items);
            continue;
        }
        // Links, pipes and other special entries end here unless their path looks like a package.
        // That test sees only the path, which is why classifyPackage has to check the file type
        // again.
        if (type != FileType::regular && !package) continue;
        if (installerExtensions().contains(ArchiveInspector::lowercasedExtension(entry.path))) {
            items.push_back(std::move(entry));
        }
    }
}

void InstallerProvider::classify(const MeasuredEntry& download, const ScanContext& context, const Emit& emit) {
    const std::string& path = download.path;
    const std::string fileName(lastPathComponent(path));
    // The name is tested before the format, so a music-related download is kept as protected
    // without being listed. Only the name speaks for it, hence the medium confidence.
    if (MusicProductionProfile::archiveLooksMusicRelated(fileName)) {
        offer(keptRecord(path, ItemClass::protected_, installer::musicNamedSummary(),
                         downloadEvidence(installer::musicNamedEvidence(), {EvidenceSource::ProtectionProfile{}},
                                          Confidence::medium)),
              context, emit);
        return;
    }
    switch (ArchiveInspector::format(path)) {
        case ArchiveInspector::Format::zip:
            // ZIP and tar differ only in how the listing is made; from here on both follow the
            // same rules.
            emitArchiveCandidate(path, fileName, ArchiveInspector::listZip(path), context, emit);
            return;
        case ArchiveInspector::Format::tar:
            emitArchiveCandidate(path, fileName, tarListing(path, context), context, emit);
            return;
        case ArchiveInspector::Format::installerPackage:
            classifyPackage(download, fileName, context, emit);
            return;
        case ArchiveInspector::Format::diskImage:
            classifyDiskImage(download, fileName, context, emit);
            return;
        case ArchiveInspector::Format::xip:
            // The file name is the only clue for this format. "Xcode_16.xip" is lowercased to
            // "xcode_16.xip" and passes as an installer, while any other beginning gives a kept
            // record.
            if (lowercased(fileName).starts_with("xcode")) {
                emitInstallerCandidate(
                    download, fileName, std::nullopt,
                    downloadEvidence(installer::xipXcodeEvidence(), {EvidenceSource::Rule{}}, Confidence::medium), {},
                    context, emit);
            } else {
                offer(unidentified(path, installer::xipUnidentifiedSummary(), installer::xipUnidentifiedEvidence()),
                      context, emit);
            }
            return;
        case ArchiveInspector::Format::unsupported:
            offer(unidentified(path, installer::archiveUnsupportedSummary(), installer::archiveUnsupportedEvidence()),
                  context, emit);
            return;
    }
}

// Offers a package as an installer only after its payload was listed without a problem and no
// entry matched a protection rule. Each earlier exit leaves a kept record instead.
void InstallerProvider::classifyPackage(const MeasuredEntry& download, const std::string& fileName,
                                        const ScanContext& context, const Emit& emit) {
    const std::string& path = download.path;
    // A bundle-style package is a folder, so it is reported as not listed without calling the
    // tool.
    if (download.identity.fileType == FileType::directory) {
        offer(packageNotListed(path, installer::packageNotListedProblemBundleStyle()), context, emit);
        return;
    }
    // The package tool follows links and would wait on a named pipe: only a regular file is read.
    if (download.identity.fileType != FileType::regular) {
        offer(packageNotListed(path, L::core::archive::problemPackageNotReadable()), context, emit);
        return;
    }
    const ArchiveInspector::Listing payload = ArchiveInspector::listPackagePayload(path, *toolsOf(context));
    if (!payload.problems.empty()) {
        // Any problem blocks the package, but only the first is shown in the summary.
        offer(packageNotListed(path, payload.problems.front()), context, emit);
        return;
    }
    const auto policy = context.protection.descendantPolicy(path, ContentRole::generic, {});
    // Only the protected matches are used here. Entries that merely deserve a look, which a
    // general archive reports as a restriction, do not affect a package.
    const auto matches = ArchiveInspector::matchEntries(policy, path, payload.entries, std::nullopt);
    if (!matches.protectedMatches.empty()) {
        const ProtectedMatch& first = matches.protectedMatches.front();
        offer(keptRecord(path, ItemClass::protected_,
                         installer::packageProtectedSummary(static_cast<std::int64_t>(matches.protectedMatches.size()),
                                                            std::string(lastPathComponent(first.path)), first.reason),
                         downloadEvidence(installer::packageProtectedEvidence(), pkgutilSource(), Confidence::high,
                                          LocalizedMessage::verbatim(first.path))),
              context, emit);
        return;
    }
    // No application name is passed, so emitInstallerCandidate takes it from the file name.
    emitInstallerCandidate(
        download, fileName, std::nullopt,
        downloadEvidence(installer::packageListedEvidence(static_cast<std::int64_t>(payload.entries.size())),
                         pkgutilSource(), Confidence::high),
        {}, context, emit);
}

// Decides from the file name and the installed applications alone. The clues are tried in order
// and the first that holds supplies the evidence title; without one the image is kept as
// unidentified.
void InstallerProvider::classifyDiskImage(const MeasuredEntry& download, const std::string& fileName,
                                          const ScanContext& context, const Emit& emit) {
    const std::string extension = ArchiveInspector::lowercasedExtension(fileName);
    // "Foo-1.2.dmg" parses to the name "Foo" and the version "1.2". "Foo 3.dmg" gives "Foo"
    // without a version, because a version needs at least two numbers joined by a dot.
    const auto parsed = parseInstallerName(fileName);
    const auto installed = parsed ? context.apps->appNamed(parsed->name) : std::nullopt;
    std::optional<LocalizedMessage> title;
    if (installed) {
        title = installer::diskImageIdentifiedMatchesInstalled(installed->name);
    } else if (isInstallerName(fileName)) {
        title = installer::diskImageIdentifiedInstallerName();
    } else if (extension == "dmg" && parsed && parsed->version) {
        title = installer::diskImageIdentifiedVersionName();
    }
    if (!title) {
        offer(unidentified(download.path, installer::diskImageUnidentifiedSummary(),
                           installer::diskImageUnidentifiedEvidence()),
              context, emit);
        return;
    }
    emitInstallerCandidate(download, fileName, std::nullopt,
                           downloadEvidence(std::move(*title), {EvidenceSource::Rule{}}, Confidence::medium),
                           {installer::diskImageUncertainty()}, context, emit);
}

}  // namespace qm
