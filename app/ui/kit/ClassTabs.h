#pragma once

#include <array>

#include <QWidget>

#include "core/catalog/LocalizedMessage.h"

namespace qm {

class ClassTab;
class Localizer;

// The strip of five tabs that narrows the review to one class: All, Re-creatable, Review first,
// Personal, Protected, in the order of the model's class filters. The strip keeps no selection
// of its own: a click asks for a filter through `chosen`, and whoever owns the filter shows the
// outcome with `setCurrent` (a menu command moves the selection the same way).
class ClassTabs final : public QWidget {
    Q_OBJECT

public:
    static constexpr int count = 5;

    struct Entry {
        LocalizedMessage title;
        LocalizedMessage help;
    };
    // The title and tooltip of the tab at a position (0 to 4).
    static Entry entry(int position);

    explicit ClassTabs(const Localizer& localizer, QWidget* parent = nullptr);

    int current() const { return current_; }
    void setCurrent(int position);
    ClassTab& tab(int position) { return *tabs_.at(static_cast<std::size_t>(position)); }

signals:
    // The position of the tab clicked, the selected one included.
    void chosen(int position);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::array<ClassTab*, count> tabs_{};
    int current_ = 0;
};

}  // namespace qm
