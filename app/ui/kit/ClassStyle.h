#pragma once

#include <string>

#include <QColor>

#include "core/catalog/LocalizedMessage.h"
#include "core/model/ItemClass.h"

namespace qm {

struct Candidate;

// How a candidate's class is shown wherever it appears: its name, symbol, colours and whether its
// badge is outlined with a dash.
struct ClassStyle {
    LocalizedMessage label;
    std::string symbol;
    QColor foreground;
    QColor tint;
    bool dashed = false;

    // The fixed style of a class.
    static ClassStyle forItemClass(ItemClass itemClass);
    // The style a candidate shows: protected whenever it counts as protected, whatever its class;
    // a not-inspected one that waits for access says so. Views call this one.
    static ClassStyle forCandidate(const Candidate& candidate);

    bool operator==(const ClassStyle&) const = default;
};

}  // namespace qm
