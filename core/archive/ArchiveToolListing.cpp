/*
 * Lists archives by running a system tool and parsing what it prints. The two public listers
 * differ only in the ListingTool they fill in; runListing runs it, turns each kind of failure into
 * a listing with one problem, and hands the output of a successful run to listingFromLines.
 */
#include "core/archive/ArchiveToolListing.h"

#include <exception>
#include <vector>

#include "core/archive/ArchiveFormat.h"
#include "core/archive/ArchiveListing.h"
#include "core/catalog/L.h"

namespace qm::ArchiveInspector {
namespace {

constexpr std::size_t problemsShownInFull = 5;

// One listing tool: how it is run and what each way of failing reports.
struct ListingTool {
    ToolPath tool;
    std::vector<std::string> arguments;
    double timeout = 0;
    // Used when the runner throws, so no result exists to look at.
    LocalizedMessage notStarted;
    LocalizedMessage timedOut;
    LocalizedMessage failed;
};

Listing runListing(const ListingTool& listing, ToolRunning& runner) {
    ToolResult result;
    try {
        result = runner.run(listing.tool, listing.arguments, listing.timeout);
    } catch (const std::exception&) {
        return withProblem(listing.notStarted);
    }
    // Tested before the exit status, so a run that timed out and also has a non-zero status
    // reports the time-out. In both cases whatever the tool had printed is dropped.
    if (result.timedOut) return withProblem(listing.timedOut);
    if (result.exitCode != 0) return withProblem(listing.failed);
    return listingFromLines(result.stdoutText());
}

}  // namespace

Listing listWithBsdtar(const std::string& path, ToolRunning& runner) {
    const LocalizedMessage notListed = L::core::archive::problemNotListed();
    return runListing(
        {ToolPath::bsdtar, {"-t", "-f", path}, 30, notListed, L::core::archive::problemListingTimedOut(), notListed},
        runner);
}

Listing listPackagePayload(const std::string& path, ToolRunning& runner) {
    return runListing({ToolPath::pkgutil,
                       {"--payload-files", path},
                       60,
                       L::core::archive::problemPackageNotReadable(),
                       L::core::archive::problemPackageTimedOut(),
                       L::core::archive::problemPayloadNotListed()},
                      runner);
}

Listing listingFromLines(std::string_view text, std::int64_t maxEntries) {
    Listing listing;
    while (!text.empty()) {
        const std::size_t lineEnd = text.find('\n');
        std::string_view line = text.substr(0, lineEnd);
        text.remove_prefix(lineEnd == std::string_view::npos ? text.size() : lineEnd + 1);
        // Stripped before the test for an empty line, so that a bare "./" is skipped as well.
        if (line.starts_with("./")) line.remove_prefix(2);
        if (line.empty() || line == ".") continue;
        listing.entries.emplace_back(line);
        // Beyond the sixth problem only "…" is shown, so later ones are not kept.
        if (archiveExtensions().contains(lowercasedExtension(line)) && listing.problems.size() <= problemsShownInFull) {
            listing.problems.push_back(L::core::archive::problemNestedArchiveNotInspected(line));
        }
        // Tested after the entry is added: exactly maxEntries entries raise no problem, and the
        // first one beyond them ends the loop.
        if (listing.entries.size() > static_cast<std::size_t>(maxEntries)) {
            if (listing.problems.size() <= problemsShownInFull)
                listing.problems.push_back(tooManyEntriesProblem(maxEntries));
            break;
        }
    }
    // A sixth stored problem serves only as the sign that there were more than five. With seven
    // nested archives six are stored, the sixth is cut off here and "…" takes its place.
    if (listing.problems.size() > problemsShownInFull) {
        listing.problems.resize(problemsShownInFull);
        listing.problems.push_back(LocalizedMessage::verbatim("…"));
    }
    return listing;
}

}  // namespace qm::ArchiveInspector
