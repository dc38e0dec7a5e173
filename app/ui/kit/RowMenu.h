#pragma once

#include <memory>

#include "core/model/Candidate.h"

class QMenu;
class QWidget;

namespace qm {

class AppModel;
class Localizer;
class PathActions;

// The context menu of a candidate row, built from a copy of the candidate as the row had it.
class RowMenu {
public:
    // Reveal in Finder, Copy Path, a divider and Always Keep; none for a location that is not an
    // absolute path. Always Keep only focuses the row in the inspector: the entry is added there.
    static std::unique_ptr<QMenu> build(AppModel& model, PathActions& actions, const Candidate& candidate,
                                        QWidget* parent = nullptr);
    // The reveal item under the given title, then Copy Path; none for a location that is not an
    // absolute path.
    static std::unique_ptr<QMenu> buildForPath(const Localizer& localizer, PathActions& actions,
                                               const std::string& location, const LocalizedMessage& revealTitle,
                                               QWidget* parent = nullptr);
};

}  // namespace qm
