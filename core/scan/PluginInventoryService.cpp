/*
 * Walks the plug-in folders of the user and the system and reports what they hold as a stream of
 * events. The programs that host plug-ins are reported first, then each root in turn, then one
 * closing event that says whether the scan was cancelled. For each root, rootRefusal decides
 * whether it may be walked, walk and sortEntry gather and count the entries, and scanRoot turns
 * them into candidates, notes and a coverage status. The map of folders already walked is shared
 * by all roots, so a folder reached by two paths is reported once.
 */
#include "core/scan/PluginInventoryService.h"

#include <unicode/coll.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <deque>
#include <map>
#include <memory>

#include "core/base/NameText.h"
#include "core/catalog/L.h"
#include "core/concurrency/CancellationError.h"
#include "core/fs/FileIdentityReading.h"
#include "core/fs/FileSystemError.h"
#include "core/fs/ListDirectory.h"
#include "core/fs/MessageForError.h"
#include "core/fs/PathPolicy.h"
#include "core/plugins/DAWDetector.h"
#include "core/plugins/PluginFolders.h"
#include "core/plugins/PluginZoneRules.h"
#include "core/system/IOPolicy.h"
#include "core/system/RecentProcessInspector.h"

namespace qm::PluginInventoryService {

namespace {

// Counts the vendor folders between root and bundle. A bundle in root/A/B/C is still found, while
// a further plain folder D inside C is only counted as too deep.
constexpr std::size_t vendorDepthLimit = 3;
constexpr std::size_t unreadQuoted = 3;

struct Folder {
    std::string path;
    std::vector<std::string> vendors;  // between the root and this folder, outermost first
};

// What the walk of one root found and passed over.
struct RootFindings {
    std::vector<Folder> bundles;
    std::vector<MeasuredEntry> links;
    std::int64_t unreadableFolders = 0;
    std::int64_t notBundles = 0;
    std::int64_t otherKind = 0;
    std::int64_t tooDeep = 0;
    std::int64_t linkedItems = 0;
};

// The Finder's order of names: letters without regard to case, runs of digits by their value.
class FinderOrder {
public:
    FinderOrder() {
        UErrorCode status = U_ZERO_ERROR;
        collator_.reset(icu::Collator::createInstance(icu::Locale::getRoot(), status));
        // Without a collator the comparison falls back to the plain order of the paths, so sorting
        // works in either case.
        if (U_FAILURE(status)) collator_.reset();
        if (!collator_) return;
        // Secondary strength ignores case but still tells accented letters apart. With numeric
        // order on, "Synth 2" comes before "Synth 10".
        collator_->setStrength(icu::Collator::SECONDARY);
        collator_->setAttribute(UCOL_NUMERIC_COLLATION, UCOL_ON, status);
    }
    bool operator()(const Folder& first, const Folder& second) const {
        if (!collator_) return first.path < second.path;
        UErrorCode status = U_ZERO_ERROR;
        const auto order = collator_->compare(icu::UnicodeString::fromUTF8(first.path),
                                              icu::UnicodeString::fromUTF8(second.path), status);
        // An error in one comparison falls back to the plain order for that pair only.
        return U_SUCCESS(status) ? order == UCOL_LESS : first.path < second.path;
    }

private:
    // Shared because sorting copies its comparison object, and the copies can all use the same
    // collator.
    std::shared_ptr<icu::Collator> collator_;
};

// A name without a dot has no format, and so never equals the format of a root. The extension is
// passed on without its dot.
std::optional<PluginFormat> formatOfName(const std::string& name) {
    const auto dot = name.rfind('.');
    if (dot == std::string::npos) return std::nullopt;
    return PluginFolders::formatFromBundleExtension(std::string_view(name).substr(dot + 1));
}

template <class Case>
bool is(const FileSystemError& error) {
    return std::holds_alternative<Case>(error.value());
}

// Why the root is not walked at all, or none; records the root's folder as seen.
std::optional<LocationStatus> rootRefusal(const PluginRoot& root, const ScanContext& context,
                                          std::map<std::string, std::string>& seen) {
    const auto notScanned = [](LocalizedMessage reason) {
        return LocationStatus{LocationStatus::NotScanned{std::move(reason)}};
    };
    // Grants and exclusions are asked before the file system, so a root ruled out by them never
    // reaches the lstat below.
    if (!context.isGranted(root.path)) return notScanned(L::plugins::inventoryRootNotGranted());
    const auto normal = PathPolicy::normalized(context.expand(root.path));
    // A path that cannot be normalized counts as excluded, because it could not be compared with
    // the exclusions.
    if (!normal || std::ranges::any_of(context.scope.excludedPaths, [&](const std::string& excluded) {
            return context.isPathWithin(excluded, *normal);
        })) {
        return notScanned(L::plugins::inventoryRootExcluded());
    }
    FileIdentity identity;
    try {
        // The identity is that of the path itself, so a root that is a link is seen as one and
        // refused below.
        identity = lstatIdentity(root.path);
    } catch (const FileSystemError& error) {
        // A missing root is an ordinary result and is reported as not present; other errors mean
        // that the root was not scanned.
        if (is<FileSystemError::NotFound>(error) || is<FileSystemError::NotADirectory>(error)) {
            return LocationStatus{LocationStatus::NotPresent{}};
        }
        if (is<FileSystemError::AccessDenied>(error)) return notScanned(L::plugins::inventoryRootAccessDenied());
        return notScanned(L::plugins::couldNotRead(messageForError(error)));
    }
    if (identity.fileType == FileType::symlink) return notScanned(L::plugins::inventoryRootSymlink());
    if (identity.fileType != FileType::directory) return notScanned(L::plugins::inventoryRootNotAFolder());
    const PluginLocations& locations = *context.pluginLocations;
    // The base for finding links on the way is the home folder for a user root; for the others it
    // is the system root, or "/" if none is set.
    const std::string base = root.scope == PluginRootScope::user ? locations.home : locations.systemRoot.value_or("/");
    try {
        if (const auto link = PathPolicy::symlinkedComponent(root.path, base)) {
            return notScanned(L::plugins::inventoryRootLinkOnTheWay(context.display(*link)));
        }
    } catch (const FileSystemError& error) {
        return notScanned(L::plugins::couldNotRead(messageForError(error)));
    }
    // Device 1 and inode 42 give "1:42". The colon keeps this apart from device 14 and inode 2.
    const std::string key = std::to_string(identity.device) + ":" + std::to_string(identity.inode);
    if (const auto found = seen.find(key); found != seen.end()) {
        return notScanned(L::plugins::inventoryRootSameFolder(context.display(found->second)));
    }
    // Entered only once every test has passed, so a refused root cannot make a later one look like
    // a repeat.
    seen.emplace(key, root.path);
    return std::nullopt;
}

// Puts one entry into a list of finds, a counter or the queue of folders still to be listed.
void sortEntry(const MeasuredEntry& entry, const Folder& folder, const PluginRoot& root, const ScanContext& context,
               RootFindings& findings, std::deque<Folder>& queue) {
    const std::string name(lastPathComponent(entry.path));
    // Hidden and excluded entries are passed over without being counted, so they appear in no
    // note.
    if (name.starts_with('.') || context.isExcludedFromScan(entry.path)) return;
    const FileType type = entry.identity.fileType;
    // Only the format of this root counts here. A bundle folder of another format goes on to the
    // tests below and is counted as another kind.
    if (formatOfName(name) == root.format) {
        if (type == FileType::directory) {
            findings.bundles.push_back({entry.path, folder.vendors});
        } else if (type == FileType::symlink) {
            findings.links.push_back(entry);
        } else {
            // The name fits but the entry is neither a folder nor a link, so it is only counted
            // for the notes.
            ++findings.notBundles;
        }
        return;
    }
    // Links to other things are counted but not followed, so the walk cannot run in a circle or
    // leave the root through them.
    if (type == FileType::symlink) {
        ++findings.linkedItems;
        return;
    }
    // Ordinary files with other names are expected here and are not counted.
    if (type != FileType::directory) return;
    if (PluginRules::hasBundleExtension(name) || !PluginRules::isPlainVendorFolder(entry.path, name)) {
        ++findings.otherKind;
    } else if (folder.vendors.size() >= vendorDepthLimit) {
        ++findings.tooDeep;
    } else {
        Folder vendor{entry.path, folder.vendors};
        vendor.vendors.push_back(name);
        queue.push_back(std::move(vendor));
    }
}

// Lists the root breadth first; none when the root itself cannot be listed (its coverage then
// says why).
std::optional<RootFindings> walk(const PluginRoot& root, const ScanContext& context, const Emit& emit) {
    RootFindings findings;
    std::deque<Folder> queue{{root.path, {}}};
    while (!queue.empty()) {
        // Asked before each folder, so a cancelled scan stops between two listings.
        context.control->checkpoint();
        // Taken out of the queue first, because sortEntry adds to the same queue while it still
        // reads this folder.
        const Folder folder = std::move(queue.front());
        queue.pop_front();
        std::vector<MeasuredEntry> entries;
        try {
            entries = listDirectory(folder.path);
        } catch (const FileSystemError& error) {
            // A root that cannot be listed ends the walk with its own coverage event. A failing
            // folder below it costs only that folder.
            if (folder.path == root.path) {
                const LocalizedMessage reason = is<FileSystemError::AccessDenied>(error)
                                                    ? L::plugins::inventoryRootAccessDenied()
                                                    : L::plugins::couldNotRead(messageForError(error));
                emit({PluginScanEvent::Root{{root, {LocationStatus::NotScanned{reason}}, {}}}});
                return std::nullopt;
            }
            // A folder that vanished since its parent was listed is no loss; other failures are
            // counted and make the coverage partial.
            if (!is<FileSystemError::NotFound>(error)) ++findings.unreadableFolders;
            continue;
        }
        for (const MeasuredEntry& entry : entries) sortEntry(entry, folder, root, context, findings, queue);
    }
    return findings;
}

// Sends one coverage event for the root on each way out, unless an exception such as a
// cancellation ends it. The bundles come before it in sorted order, followed by the links.
void scanRoot(const PluginRoot& root, const ScanContext& context, std::map<std::string, std::string>& seen,
              const Emit& emit) {
    if (auto refusal = rootRefusal(root, context, seen)) {
        emit({PluginScanEvent::Root{{root, std::move(*refusal), {}}}});
        return;
    }
    auto findings = walk(root, context, emit);
    if (!findings) return;

    std::ranges::stable_sort(findings->bundles, FinderOrder());
    std::vector<SizeMeasurement> sizes;
    std::vector<LocalizedMessage> unread;
    for (const Folder& bundle : findings->bundles) {
        context.control->checkpoint();
        try {
            // The factory may give no candidate without an error; such a bundle adds neither a
            // size nor an unread note.
            if (auto candidate = CandidateFactory::makePathCandidate(
                    bundleDescription(bundle.path, bundle.vendors, root, context), context)) {
                // The size must be taken before the candidate is moved into the event.
                sizes.push_back(candidate->size);
                emit({PluginScanEvent::Bundle{std::move(*candidate)}});
            }
        } catch (const CancellationError&) {
            // Cancellation must reach scan, which reports it, and not be noted as a bundle that
            // could not be read.
            throw;
        } catch (const std::exception& error) {
            unread.push_back(LocalizedMessage::joined(
                {LocalizedMessage::verbatim(std::string(lastPathComponent(bundle.path))), messageForError(error)},
                ": "));
        }
    }
    std::unordered_set<SizeMeasurement::File> sharedFiles;
    ByteCount bytes;
    for (const ByteCount count : SizeMeasurement::uniqueBytesSharing(sizes, sharedFiles)) bytes += count;
    for (const MeasuredEntry& link : findings->links) {
        emit({PluginScanEvent::Bundle{linkCandidate(link, root, context.now())}});
    }

    std::vector<LocalizedMessage> notes;
    if (!findings->links.empty()) {
        notes.push_back(L::plugins::inventoryNoteLinkedBundles(static_cast<std::int64_t>(findings->links.size())));
    }
    if (findings->linkedItems > 0) notes.push_back(L::plugins::inventoryNoteLinkedItems(findings->linkedItems));
    if (findings->notBundles > 0) {
        notes.push_back(L::plugins::inventoryNoteNotBundles(findings->notBundles, shortName(root.format)));
    }
    if (findings->otherKind > 0) notes.push_back(L::plugins::inventoryNoteOtherKind(findings->otherKind));
    if (findings->tooDeep > 0) {
        notes.push_back(L::plugins::inventoryNoteTooDeep(findings->tooDeep, std::to_string(vendorDepthLimit)));
    }
    if (!unread.empty()) {
        // Quotes the first three at most: with five unread bundles the note gives the count 5 and
        // three reasons. The smaller of the two numbers keeps the range inside a shorter list.
        const std::vector<LocalizedMessage> quoted(
            unread.begin(), unread.begin() + static_cast<std::ptrdiff_t>(std::min(unread.size(), unreadQuoted)));
        notes.push_back(L::plugins::inventoryNoteUnreadable(static_cast<std::int64_t>(unread.size()),
                                                            LocalizedMessage::joined(quoted, "; ")));
    }
    // Counts only bundles that became candidates; linked ones are sent too but appear only in the
    // notes.
    const auto items = static_cast<std::int64_t>(sizes.size());
    // One unreadable folder, two too deep and one unread bundle give 4, so the root is reported as
    // partly scanned. Links and entries of other kinds do not make it partial.
    const std::int64_t denied =
        findings->unreadableFolders + findings->tooDeep + static_cast<std::int64_t>(unread.size());
    LocationStatus status = denied > 0 ? LocationStatus{LocationStatus::Partial{items, bytes, denied}}
                                       : LocationStatus{LocationStatus::Scanned{items, bytes}};
    emit({PluginScanEvent::Root{{root, std::move(status), std::move(notes)}}});
}

}  // namespace

void scan(const ScanContext& given, const Emit& emit) {
    // Works for the process as a whole, so it comes before the first folder is read.
    IOPolicy::preventMaterializationForProcess();
    // Every bundle's assessment asks for the running programs: the scan reads the table once a second.
    ScanContext context = given;
    context.processes = RecentProcessInspector::over(given.processes);
    try {
        // A scan cancelled before it began sends only the closing event.
        context.control->checkpoint();
        const auto signal = context.control->signal();
        emit({PluginScanEvent::Hosts{
            DAWDetector::detect(PluginFolders::applicationFolders(*context.pluginLocations),
                                [&] { return signal->currentState() == ScanControlState::cancelled; })}});
        std::map<std::string, std::string> seen;  // device:inode of each root folder walked, to its path
        for (const PluginRoot& root : PluginFolders::roots(*context.pluginLocations)) {
            context.control->checkpoint();
            scanRoot(root, context, seen, emit);
        }
    } catch (const CancellationError&) {
        // Cancellation ends the stream in the normal way, with true in the closing event, and does
        // not reach the caller as an exception.
        emit({PluginScanEvent::Finished{true}});
        return;
    }
    emit({PluginScanEvent::Finished{false}});
}

}  // namespace qm::PluginInventoryService
