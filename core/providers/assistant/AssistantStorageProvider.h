#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/fs/MeasuredEntry.h"
#include "core/measure/MeasurementResult.h"
#include "core/model/Candidate.h"
#include "core/providers/assistant/AssistantGroup.h"
#include "core/providers/assistant/AssistantRecord.h"
#include "core/scan/CandidateProvider.h"
#include "core/scan/ScanContext.h"

namespace qm {

// The scan source "assistantStorage": what four AI assistant tools keep in their hidden folders of
// the home folder, measured from file information only and reported as information rows that can
// never be removed. Per folder: its coverage, the all-data total, one row per subfolder (known
// group or unknown folder, small unknown ones counted together), then the databases and the loose
// files directly in it. No file is opened.
class AssistantStorageProvider final : public CandidateProvider {
public:
    using Group = AssistantGroup;
    using Assistant = AssistantRecord;
    static inline const ProviderID providerID{"assistantStorage"};
    // Decimal: an unknown subfolder below this many allocated bytes is counted with the others.
    static constexpr std::uint64_t smallFolderLimit = 1'000'000;

    // The small-folder count and total of one assistant folder while its subfolders are handled.
    struct SmallFolders {
        std::int64_t count = 0;
        SizeMeasurement total = emptyMeasurement();
    };

    // The registry's entry for "assistantStorage".
    ProviderDescriptor descriptor() const override;
    // Nothing without the advanced review in scope. Throws CancellationError from a checkpoint
    // (before each measured folder and each subfolder) or what a walk throws; rows emitted before
    // stay emitted.
    void scan(const ScanContext& context, const Emit& emit) const override;

    // The table: Codex, Claude Code, Kimi Code and Aside, in scan order; built once.
    static const std::vector<Assistant>& assistants();
    // ".codex", ".claude", ".kimi-code", ".aside".
    static std::set<std::string> assistantFolderNames();
    // The message's text followed by " (", the detail and ")", as a joined message.
    static LocalizedMessage titleWithDetail(const LocalizedMessage& title, const std::string& detail);

    // The builder every row shares: an information row of class protected, not deletable here.
    struct RowInput {
        std::string payload;
        LocalizedMessage name;
        std::string location;
        SizeMeasurement size;
        std::optional<ContentInspection> inspection;  // only its gaps are used, for a restriction
        LocalizedMessage summary;
        LocalizedMessage consequence;
        std::vector<LocalizedMessage> extraUncertainty;
    };
    static Candidate makeRow(const Assistant& assistant, RowInput input, const ScanContext& context);
    static Candidate allDataRow(const Assistant& assistant, const std::string& folderPath,
                                const MeasurementResult& result, const ScanContext& context);
    // The size of listed entries from their file information, a multiply-linked regular file once.
    static SizeMeasurement measureFiles(const std::vector<MeasuredEntry>& entries);
    // Sizes and the file, folder and hard-link counts summed; every other field the first's.
    static SizeMeasurement addMeasurements(const SizeMeasurement& first, const SizeMeasurement& second);
    // Zero bytes (both present), no counts, basis measured.
    static SizeMeasurement emptyMeasurement();

    // A name ending, whatever its case, in a database extension, alone or with a companion suffix.
    static bool isDatabaseFile(const MeasuredEntry& entry);
    // The non-folder entries split into (database files, other files), each in listing order.
    static std::pair<std::vector<MeasuredEntry>, std::vector<MeasuredEntry>> partitionFiles(
        const std::vector<MeasuredEntry>& listing);
    static Candidate databasesRow(const Assistant& assistant, const std::string& folderPath,
                                  const std::vector<MeasuredEntry>& databases, const ScanContext& context);
    // Fully measured, no group, no gaps and below the limit (an absent allocated size counts as below).
    static bool isSmallFolder(const MeasurementResult& result, bool hasGroup);
    static Candidate smallFoldersRow(const Assistant& assistant, const std::string& folderPath,
                                     const SmallFolders& small, const ScanContext& context);
    static Candidate filesRow(const Assistant& assistant, const std::string& folderPath,
                              const std::vector<MeasuredEntry>& files, const ScanContext& context);

    // One directory of an assistant folder's listing: skipped, counted as small, or one row.
    static void handleSubfolder(const ScanContext& context, const Emit& emit, const Assistant& assistant,
                                const MeasuredEntry& entry, SmallFolders& small);
    // None when the subfolder does not normalise, is excluded or is gone.
    static std::optional<MeasurementResult> measureSubfolder(const ScanContext& context, const std::string& path);
    // The known-group row with a group, else the unknown-folder row.
    static Candidate subfolderRow(const ScanContext& context, const Assistant& assistant, const std::string& path,
                                  const std::string& name, const std::optional<Group>& group,
                                  const MeasurementResult& result);

private:
    static void scanAssistant(const ScanContext& context, const Emit& emit, const Assistant& assistant);
    static void emitFolderRows(const ScanContext& context, const Emit& emit, const Assistant& assistant,
                               const std::string& folderPath, const MeasurementResult& result);
};

}  // namespace qm
