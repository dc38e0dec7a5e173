/*
 * Looks inside a build or cache folder for proof that a tool generated it, and returns a localized
 * message naming that proof, or nothing. generatedFolderEvidence drives the work: it tries the
 * CACHEDIR.TAG signature first, then uses the folder's name to choose a marker table. For some
 * names it falls back to the layout setuptools leaves or to a source map lying beside its output.
 * A folder whose listing fails with a FileSystemError gives no evidence instead of an error.
 */
#include <algorithm>

#include "core/base/NameText.h"
#include "core/catalog/L.h"
#include "core/fs/FileIdentityReading.h"
#include "core/fs/FileSystemError.h"
#include "core/fs/ListDirectory.h"
#include "core/fs/SmallFile.h"
#include "core/providers/project/ProjectEnvironmentProvider.h"
#include "core/scan/ScanContext.h"

namespace qm {

namespace {

namespace project = L::core::project;
constexpr std::string_view cacheDirSignature = "Signature: 8a477f597d28d172789f06886806bc55";
constexpr std::uint64_t largestCacheDirTag = 4096;
// Bounds the cost of sourceMapMarker: the folder itself and at most 20 of its direct subfolders
// are listed.
constexpr std::size_t searchedSubfolders = 20;

// Turns a FileSystemError into nullopt, so a caller can tell an unreadable folder from an empty
// one. Other exceptions pass through.
std::optional<std::vector<MeasuredEntry>> listing(const std::string& folder) {
    try {
        return listDirectory(folder);
    } catch (const FileSystemError&) {
        return std::nullopt;
    }
}

bool anyNamed(const std::set<std::string>& names, std::initializer_list<const char*> wanted) {
    return std::any_of(wanted.begin(), wanted.end(), [&names](const char* name) { return names.contains(name); });
}

LocalizedMessage writtenBy(const std::string& marker, const std::string& tool) {
    return project::markerWrittenBy(marker, tool);
}

}  // namespace

bool ProjectEnvironmentProvider::hasCacheDirTag(const std::string& folder) {
    const std::string tag = folder + "/CACHEDIR.TAG";
    const auto identity = lstatIdentityIfPresent(tag);
    // Links, folders, dataless files and files above 4096 bytes are refused before anything is
    // opened. The file can still change after this check, so the read below gets the same limit
    // again.
    if (!identity || identity->fileType != FileType::regular || identity->isDataless() ||
        identity->size > largestCacheDirTag) {
        return false;
    }
    // Opened without following a link and without blocking, and read only when still small.
    const auto bytes = readSmallFile(tag, largestCacheDirTag);
    // The size test must come first, because std::equal reads 43 bytes from the start of the
    // buffer without checking its end. Text after the signature is ignored.
    return bytes && bytes->size() >= cacheDirSignature.size() &&
           std::equal(cacheDirSignature.begin(), cacheDirSignature.end(), bytes->begin());
}

// The first marker found in table order wins, so the table's order decides which tool is named. A
// build folder holding both CMakeCache.txt and .ninja_log is reported as CMake's.
std::optional<LocalizedMessage> ProjectEnvironmentProvider::markerEvidence(const std::vector<ProjectMarker>& table,
                                                                           const std::string& folder,
                                                                           const ScanContext& context) {
    for (const ProjectMarker& entry : table) {
        if (!context.exists(folder + "/" + entry.marker)) continue;
        // An entry without a tool always gets the coverage wording, so leave the tool out only for
        // coverage markers such as clover.xml.
        return entry.tool ? writtenBy(entry.marker, *entry.tool) : project::markerWrittenByCoverageTool(entry.marker);
    }
    return std::nullopt;
}

// An unreadable folder and an empty one both give an empty list, so callers must not take
// emptiness as proof of anything.
std::vector<std::string> ProjectEnvironmentProvider::folderEntryNames(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : listing(folder).value_or(std::vector<MeasuredEntry>{})) {
        names.emplace_back(lastPathComponent(entry.path));
    }
    return names;
}

// Every entry must fit the layout and at least one must have a versioned prefix. "lib" with
// "temp.x" passes; "lib" alone fails, and so does "lib.x" beside "notes".
std::optional<LocalizedMessage> ProjectEnvironmentProvider::setuptoolsMarker(const std::string& folder,
                                                                             const ScanContext& context) {
    std::vector<std::string> names = folderEntryNames(context.expand(folder));
    const auto versioned = [](const std::string& name) {
        return name.starts_with("lib.") || name.starts_with("bdist.") || name.starts_with("temp.");
    };
    const bool layout = std::all_of(names.begin(), names.end(), [&versioned](const std::string& name) {
        return name == "lib" || versioned(name) || name.starts_with("scripts-");
    });
    // all_of is true for an empty list, but so is none_of, so an empty or unreadable folder ends
    // here without evidence.
    if (!layout || std::none_of(names.begin(), names.end(), versioned)) return std::nullopt;
    // Sorting keeps the message the same whatever order the listing came in.
    std::sort(names.begin(), names.end());
    return writtenBy(joinedText(names, ", "), "setuptools");
}

// A map counts only when the file it belongs to is a regular file in the same listing:
// "app.js.map" needs "app.js" beside it. The ordered set makes the result the first such name in
// sort order.
std::optional<std::string> ProjectEnvironmentProvider::findSourceMap(const std::vector<MeasuredEntry>& listing) {
    std::set<std::string> files;
    for (const auto& entry : listing) {
        if (entry.identity.fileType == FileType::regular) files.emplace(lastPathComponent(entry.path));
    }
    static constexpr std::string_view suffixes[] = {".js", ".mjs", ".cjs", ".css"};
    for (const std::string& name : files) {
        if (!name.ends_with(".map")) continue;
        const std::string base = name.substr(0, name.size() - 4);
        if (endsWithAny(base, suffixes) && files.contains(base)) return name;
    }
    return std::nullopt;
}

std::optional<LocalizedMessage> ProjectEnvironmentProvider::sourceMapMarker(const std::string& folder,
                                                                            const ScanContext& context) {
    const auto entries = listing(context.expand(folder));
    if (!entries) return std::nullopt;
    if (const auto map = findSourceMap(*entries)) return project::markerSourceMap(*map);
    std::size_t searched = 0;
    for (const auto& entry : *entries) {
        if (entry.identity.fileType != FileType::directory) continue;
        // The counter is compared before it is raised, so 20 subfolders are tried and the 21st
        // ends the loop. Plain files are not counted, but an unreadable subfolder uses up one try.
        if (searched++ == searchedSubfolders) break;
        const auto inner = listing(entry.path);
        if (!inner) continue;
        if (const auto map = findSourceMap(*inner)) {
            return project::markerSourceMap(std::string(lastPathComponent(entry.path)) + "/" + *map);
        }
    }
    return std::nullopt;
}

std::optional<LocalizedMessage> ProjectEnvironmentProvider::generatedFolderEvidence(
    const std::string& folder, std::string_view folderName, const std::set<std::string>& projectNames,
    const ScanContext& context) {
    if (hasCacheDirTag(context.expand(folder))) return project::markerCacheDirTag();
    const auto& tables = markerTables();
    // The lookup is not checked, so each name passed here must be a key of markerTables().
    // Removing "build/gradle" or "out/idea" there means changing the calls below too.
    const auto table = [&](std::string_view name) {
        return markerEvidence(tables.find(name)->second, folder, context);
    };
    std::optional<LocalizedMessage> found;
    if (folderName == "build") {
        found = table("build");
        // The "build/gradle" table is asked only when the project has a Gradle file, since its one
        // marker, "tmp", proves little alone. "out/idea" is tied to ".idea" in the same way.
        if (!found &&
            anyNamed(projectNames, {"build.gradle", "build.gradle.kts", "settings.gradle", "settings.gradle.kts"})) {
            found = table("build/gradle");
        }
        if (!found && anyNamed(projectNames, {"setup.py", "setup.cfg", "pyproject.toml"})) {
            found = setuptoolsMarker(folder, context);
        }
    } else if (folderName == "dist") {
        found = table("dist");
        if (!found) found = sourceMapMarker(folder, context);
    } else if (folderName == "out") {
        found = table("out");
        if (!found && projectNames.contains(".idea")) found = table("out/idea");
        if (!found) found = sourceMapMarker(folder, context);
    } else if (folderName == ".turbo") {
        found = table(".turbo");
        if (found) return found;
        for (const auto& name : folderEntryNames(context.expand(folder))) {
            if (name.starts_with("turbo-") && name.ends_with(".log")) return writtenBy(name, "Turborepo");
        }
    } else if (folderName == "htmlcov") {
        // Here status.json counts only when index.html is present as well.
        if (context.exists(folder + "/index.html")) found = table("htmlcov");
    } else if (tables.contains(folderName)) {
        found = table(folderName);
    }
    return found;
}

}  // namespace qm
