#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/base/FieldHashing.h"
#include "core/base/Timestamp.h"
#include "core/execution/DeletionPlan.h"
#include "core/execution/ExecutionReport.h"
#include "core/model/Json.h"
#include "core/model/ScanSummary.h"
#include "core/model/Uuid.h"

namespace qm {

// The immutable record of one removal run: what was planned, what happened to each item and under
// which protection. Saved as a JSON file the program reads back and a plain-text file for people;
// no report file is ever rewritten.
struct AuditReport {
    Uuid id;
    Timestamp createdAt{};  // after the run ended; gives the stamp in the file names
    std::string appVersion;
    std::optional<ScanSummary> scanSummary{};
    DeletionPlan plan;
    ExecutionReport execution;
    std::string protectionProfileName;
    std::int64_t protectionRuleCount = 0;
    std::vector<std::string> exclusions{};  // the Always keep paths at the time of the run
    std::vector<std::string> notes{};

    // The text file: English messages, ISO 8601 dates in UTC and fixed size formats, whatever the
    // language and region; lines joined by line feeds, with one after the last. Free texts (names,
    // locations, reasons, notes) have their control characters escaped, so none can start a line
    // of its own. Never fails.
    std::string plainText() const;

    bool operator==(const AuditReport&) const = default;
};
QM_JSON_RECORD(AuditReport, id, createdAt, appVersion, scanSummary, plan, execution, protectionProfileName,
               protectionRuleCount, exclusions, notes)

}  // namespace qm

template <>
struct std::hash<qm::AuditReport> : qm::RecordFieldsHash<qm::AuditReport> {};
