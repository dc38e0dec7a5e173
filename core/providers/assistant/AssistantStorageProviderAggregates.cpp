/*
 * Splits the loose files of an assistant folder into database files and the rest, and builds the
 * rows that each stand for several items: the databases, the other files and the small subfolders.
 * The two file rows add up their entries through measureFiles, while the small-folder row takes a
 * count and total its caller has gathered. All three have the folder as their location, so each
 * adds its own ending to the payload. They pass no inspection to makeRow, so gaps cannot be
 * reported from here.
 */
#include <array>
#include <string_view>

#include "core/base/NameText.h"
#include "core/base/UnicodeText.h"
#include "core/catalog/L.h"
#include "core/providers/assistant/AssistantStorageProvider.h"

namespace qm {

namespace {

namespace as = L::core::assistant;

// Lower case: names are lower-cased before they are compared.
constexpr std::array<std::string_view, 3> databaseExtensions{".sqlite", ".sqlite3", ".db"};
// SQLite appends these to the full database name, as in "state.db-wal", so they are tried after an
// extension and not alone.
constexpr std::array<std::string_view, 3> databaseCompanionSuffixes{"-wal", "-shm", "-journal"};

}  // namespace

bool AssistantStorageProvider::isDatabaseFile(const MeasuredEntry& entry) {
    const std::string name = lowercased(lastPathComponent(entry.path));
    for (const auto extension : databaseExtensions) {
        if (name.ends_with(extension)) return true;
        for (const auto suffix : databaseCompanionSuffixes) {
            if (name.ends_with(std::string(extension) + std::string(suffix))) return true;
        }
    }
    return false;
}

// Whatever is not a directory lands in one of the two lists, symbolic links included.
std::pair<std::vector<MeasuredEntry>, std::vector<MeasuredEntry>> AssistantStorageProvider::partitionFiles(
    const std::vector<MeasuredEntry>& listing) {
    std::pair<std::vector<MeasuredEntry>, std::vector<MeasuredEntry>> parts;
    for (const auto& entry : listing) {
        if (entry.identity.fileType == FileType::directory) continue;
        (isDatabaseFile(entry) ? parts.first : parts.second).push_back(entry);
    }
    return parts;
}

Candidate AssistantStorageProvider::databasesRow(const Assistant& assistant, const std::string& folderPath,
                                                 const std::vector<MeasuredEntry>& databases,
                                                 const ScanContext& context) {
    return makeRow(assistant,
                   {.payload = "assistant:" + folderPath + "#databases",
                    .name = as::rowDatabasesName(static_cast<std::int64_t>(databases.size())),
                    .location = folderPath,
                    .size = measureFiles(databases),
                    .inspection = std::nullopt,
                    .summary = as::rowDatabasesPurpose(assistant.name),
                    .consequence = as::rowDatabasesImpact(),
                    .extraUncertainty = {}},
                   context);
}

// A folder with gaps or without a measured size keeps a row of its own, because the shared row
// passes no inspection on. With the limit at 1,000,000, a folder of 999,999 allocated bytes is
// small and one of exactly 1,000,000 is not.
bool AssistantStorageProvider::isSmallFolder(const MeasurementResult& result, bool hasGroup) {
    return result.size.basis == SizeBasis::measured && !hasGroup && result.inspection.gaps.empty() &&
           (!result.size.allocated || result.size.allocated->bytes < smallFolderLimit);
}

Candidate AssistantStorageProvider::smallFoldersRow(const Assistant& assistant, const std::string& folderPath,
                                                    const SmallFolders& small, const ScanContext& context) {
    // Formatted from the constant that isSmallFolder tests, so the text follows when the limit
    // changes; the step of 1000 suits its decimal value.
    const std::string limit = formatByteCount(smallFolderLimit, decimalByteUnits, 1000);
    return makeRow(assistant,
                   {.payload = "assistant:" + folderPath + "#small",
                    .name = as::rowSmallFoldersName(small.count),
                    .location = folderPath,
                    .size = small.total,
                    .inspection = std::nullopt,
                    .summary = as::rowSmallFoldersPurpose(assistant.name, limit),
                    .consequence = as::rowSmallFoldersImpact(assistant.name),
                    .extraUncertainty = {}},
                   context);
}

// The name counts directory entries, so two hard links to one file read as 2 here, while
// measureFiles adds their bytes once.
Candidate AssistantStorageProvider::filesRow(const Assistant& assistant, const std::string& folderPath,
                                             const std::vector<MeasuredEntry>& files, const ScanContext& context) {
    return makeRow(assistant,
                   {.payload = "assistant:" + folderPath + "#files",
                    .name = as::rowFilesName(std::to_string(files.size())),
                    .location = folderPath,
                    .size = measureFiles(files),
                    .inspection = std::nullopt,
                    .summary = as::rowFilesPurpose(assistant.folder),
                    .consequence = as::rowFilesImpact(assistant.name),
                    .extraUncertainty = {}},
                   context);
}

}  // namespace qm
