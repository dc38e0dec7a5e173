#pragma once

#include <string>

#include <QColor>

#include "app/model/ShownClass.h"
#include "core/catalog/LocalizedMessage.h"
#include "core/model/ItemClass.h"

namespace qm {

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
    // The style of the class as shown: "Access required" on a not-inspected one that waits.
    static ClassStyle forShown(ShownClass shown);
    // The style a candidate shows (see ShownClass). Views call this one.
    static ClassStyle forCandidate(const Candidate& candidate) { return forShown(ShownClass::of(candidate)); }

    bool operator==(const ClassStyle&) const = default;
};

}  // namespace qm
