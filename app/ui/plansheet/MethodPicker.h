#pragma once

#include <functional>
#include <optional>

#include <QWidget>

#include "core/model/DeletionMethod.h"

class QPushButton;

namespace qm {

// Two joined segments, "Move to Trash (recoverable)" and "Delete permanently", showing the method
// of the files and folders of a plan; neither is shown chosen for any other method. It keeps no
// choice of its own: a click reports the segment's method and the shown one stays until the
// plan it shows changes. It is one Tab stop, at the shown segment: the arrows move the focus to
// the other one and Space chooses the focused one.
class MethodPicker final : public QWidget {
    Q_OBJECT

public:
    explicit MethodPicker(QWidget* parent = nullptr);

    // The segments' texts and the picker's accessible name.
    void setTexts(const QString& trash, const QString& permanent, const QString& accessibleName);
    // The method shown chosen; none: neither segment.
    void showMethod(const std::optional<DeletionMethod>& method);
    void setChosen(std::function<void(DeletionMethod)> chosen) { chosen_ = std::move(chosen); }

    QPushButton& trashSegment() { return *trash_; }
    QPushButton& permanentSegment() { return *permanent_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void choose(DeletionMethod method);

    QPushButton* trash_;
    QPushButton* permanent_;
    std::optional<DeletionMethod> shown_;
    std::function<void(DeletionMethod)> chosen_;
};

}  // namespace qm
