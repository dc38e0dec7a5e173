#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class QWidget;

namespace qm {

// Keeps the keyboard focus on rows that a screen builds again from the model: before the rebuild
// it notes which control has the focus, after it gives the focus to the control of the same name
// in the new rows. When that control is gone or cannot take the focus, the nearest one that can
// gets it: of the same group (the row's cleanup, say) first, the nearer the better and the later
// on a tie, then of any group among those the window shows now (one out of sight would move the
// page); with none, the focus stays where it is. Focus outside the controls is left alone.
class RowFocus {
public:
    // A control of the rows, in Tab order; `group` and `name` stay the same across rebuilds.
    struct Control {
        std::string group;
        std::string name;
        QWidget* widget;
    };

    // Before the old rows go.
    void remember(const std::vector<Control>& controls);
    // Once the new rows are in place; forgets what it remembered.
    void restore(const std::vector<Control>& controls);

private:
    using Key = std::pair<std::string, std::string>;

    std::vector<Key> before_;
    std::optional<std::size_t> focused_;
};

}  // namespace qm
