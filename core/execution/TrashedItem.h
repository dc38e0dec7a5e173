#pragma once

#include <optional>
#include <string>

#include "core/base/FieldHashing.h"
#include "core/base/Timestamp.h"
#include "core/model/ByteCount.h"
#include "core/model/CandidateID.h"
#include "core/model/FileIdentity.h"
#include "core/model/Json.h"
#include "core/model/Uuid.h"

namespace qm {

// One item a removal run moved to the Trash, as its audit report recorded it.
struct TrashedItem {
    Uuid reportID;
    Timestamp reportCreatedAt{};
    CandidateID candidateID;
    std::string name;                        // the English text of the result's name
    std::string originalPath;                // where it was before the move
    std::string trashPath;                   // where the move put it
    std::optional<FileIdentity> identity{};  // of the plan item, when the report's plan has one
    std::optional<ByteCount> estimatedBytes{};
    Timestamp movedAt{};

    // The report id in upper case, "/", the candidate id: unique across reports.
    std::string id() const { return reportID.text() + "/" + candidateID.rawValue; }

    bool operator==(const TrashedItem&) const = default;
};
QM_JSON_RECORD(TrashedItem, reportID, reportCreatedAt, candidateID, name, originalPath, trashPath, identity,
               estimatedBytes, movedAt)

}  // namespace qm

template <>
struct std::hash<qm::TrashedItem> : qm::RecordFieldsHash<qm::TrashedItem> {};
