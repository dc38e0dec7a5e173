/*
 * Carries the focus across a rebuild by names rather than pointers: remember() copies each
 * control's group and name and the place of the focused one, so restore() needs none of the old
 * widgets. restore() walks the old places outwards within the group, then takes a control new to
 * the group, then walks the places of every group.
 */
#include "app/ui/kit/RowFocus.h"

#include <algorithm>
#include <map>

#include <QApplication>
#include <QWidget>

namespace qm {
namespace {

bool takesFocus(const QWidget* widget) {
    // isHidden() looks at the widget's own state, so one whose parent is not shown yet can still
    // pass.
    return widget && widget->isEnabled() && !widget->isHidden() && (widget->focusPolicy() & Qt::TabFocus);
}

}  // namespace

void RowFocus::remember(const std::vector<Control>& controls) {
    before_.clear();
    focused_.reset();
    const QWidget* focus = QApplication::focusWidget();
    for (const Control& control : controls) {
        if (focus && control.widget == focus) focused_ = before_.size();
        before_.emplace_back(control.group, control.name);
    }
}

void RowFocus::restore(const std::vector<Control>& controls) {
    // Taken out first, so a second restore() without a new remember() does nothing.
    const std::optional<std::size_t> focused = std::exchange(focused_, std::nullopt);
    if (!focused) return;
    std::map<Key, QWidget*> now;
    // emplace keeps the first of two controls with the same group and name.
    for (const Control& control : controls) now.emplace(Key{control.group, control.name}, control.widget);
    const std::string& group = before_[*focused].first;

    // The old places from the focused one outwards: after it, then before it, a step further each time.
    std::vector<std::size_t> nearest{*focused};
    // With five places and place 1 focused, the order is 1, 2, 0, 3, 4.
    for (std::size_t step = 1; step < before_.size(); ++step) {
        if (*focused + step < before_.size()) nearest.push_back(*focused + step);
        if (step <= *focused) nearest.push_back(*focused - step);
    }
    const auto focusFirst = [&](bool sameGroup) {
        for (std::size_t place : nearest) {
            if (sameGroup && before_[place].first != group) continue;
            const auto found = now.find(before_[place]);
            // Another group's control out of sight would move the page to it.
            if (!sameGroup && found != now.end() && found->second && found->second->visibleRegion().isEmpty()) continue;
            if (found != now.end() && takesFocus(found->second)) {
                found->second->setFocus(Qt::OtherFocusReason);
                return true;
            }
        }
        return false;
    };
    if (focusFirst(true)) return;
    // A control the group did not have before.
    for (const Control& control : controls) {
        if (control.group == group && takesFocus(control.widget)) {
            control.widget->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    focusFirst(false);
}

}  // namespace qm
