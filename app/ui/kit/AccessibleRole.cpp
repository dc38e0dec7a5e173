/*
 * Lets a widget report a different role to assistive technology than its Qt class would.
 * setAccessibleRole stores the role as a dynamic property on the widget; when Qt needs an
 * accessible interface, the factory reads that property and builds a RoledWidget. That interface
 * takes its checked state, name fallback and press action from the button behind it, and falls
 * back to the base class for a widget that is no button.
 */
#include "app/ui/kit/AccessibleRole.h"

#include <QAbstractButton>
#include <QAccessibleWidget>
#include <QVariant>
#include <QWidget>

namespace qm {

namespace {

constexpr const char* roleProperty = "qmAccessibleRole";

QAccessible::Role qtRole(AccessibleRole role) {
    switch (role) {
        case AccessibleRole::radioButton:
            return QAccessible::RadioButton;
        case AccessibleRole::radioGroup:
            return QAccessible::Grouping;
        case AccessibleRole::disclosure:
            return QAccessible::Button;
    }
    // Reached only by a value outside the enum, which the cast from the stored number does not
    // rule out.
    return QAccessible::Client;
}

class RoledWidget final : public QAccessibleWidget {
public:
    RoledWidget(QWidget* widget, AccessibleRole role) : QAccessibleWidget(widget, qtRole(role)), role_(role) {}

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        const QAbstractButton* shown = button();
        if (!shown) return state;
        if (role_ == AccessibleRole::radioButton) {
            state.checkable = true;
            state.checked = shown->isChecked();
        } else if (role_ == AccessibleRole::disclosure) {
            // One checked flag drives both states, so expanded and collapsed are always opposites.
            state.expandable = true;
            state.expanded = shown->isChecked();
            state.collapsed = !shown->isChecked();
        }
        return state;
    }

    QString text(QAccessible::Text kind) const override {
        QString text = QAccessibleWidget::text(kind);
        if (kind == QAccessible::Name && text.isEmpty()) {
            // An explicit accessible name wins; otherwise the caption is used without its shortcut
            // marker, so "&Open" is read as "Open".
            if (const QAbstractButton* shown = button()) text = QString(shown->text()).remove(QLatin1Char('&'));
        }
        return text;
    }

    QStringList actionNames() const override {
        return button() ? QStringList{pressAction()} : QAccessibleWidget::actionNames();
    }

    void doAction(const QString& action) override {
        if (QAbstractButton* shown = button(); shown && action == pressAction()) {
            // click() takes the same path as a user's press: it toggles a checkable button, emits
            // its signals and does nothing while the button is disabled.
            shown->click();
            return;
        }
        QAccessibleWidget::doAction(action);
    }

private:
    QAbstractButton* button() const { return qobject_cast<QAbstractButton*>(widget()); }

    AccessibleRole role_;
};

QAccessibleInterface* roledWidgets(const QString&, QObject* object) {
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget) return nullptr;
    const QVariant role = widget->property(roleProperty);
    // Returning null for a widget without the property leaves it to Qt's other factories, so
    // ordinary widgets keep their usual interface.
    if (!role.isValid()) return nullptr;
    return new RoledWidget(widget, static_cast<AccessibleRole>(role.toInt()));
}

}  // namespace

void setAccessibleRole(QWidget& widget, AccessibleRole role) {
    // The static's initializer runs on the first call only, so the factory is installed once,
    // however many widgets get a role.
    static const bool installed = [] {
        QAccessible::installFactory(roledWidgets);
        return true;
    }();
    (void)installed;
    widget.setProperty(roleProperty, static_cast<int>(role));
}

}  // namespace qm
