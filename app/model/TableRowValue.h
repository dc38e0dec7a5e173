#pragma once

#include <cstdint>
#include <string>
#include <variant>

#include "core/model/CandidateID.h"

namespace qm {

// One row of the candidate table: a source group or one of its candidates. `id` is what
// AppModel::focused holds while the row is selected: the group's id, or "c:" and the candidate's.
struct TableRowValue {
    struct Group {
        std::string id;
        bool operator==(const Group&) const = default;
    };
    struct Item {
        CandidateID candidate;
        bool operator==(const Item&) const = default;
    };

    std::string id;
    std::variant<Group, Item> kind;
    std::uint64_t sortSize = 0;
    std::string sortName;

    static std::string itemRowID(const CandidateID& candidate) { return "c:" + candidate.rawValue; }

    bool operator==(const TableRowValue&) const = default;
};

}  // namespace qm
