/*
 * Gives the label an accessible object with the heading role. The first label built installs a
 * factory with Qt, which then asks it for the object when accessibility needs one.
 */
#include "app/ui/kit/HeadingLabel.h"

#include <QAccessible>
#include <QAccessibleWidget>

namespace qm {

namespace {

class HeadingAccessible final : public QAccessibleWidget {
public:
    explicit HeadingAccessible(HeadingLabel* label) : QAccessibleWidget(label, QAccessible::Heading) {}

    QString text(QAccessible::Text kind) const override {
        // A name set on the widget wins; otherwise the label's text is the name.
        if (kind == QAccessible::Name && widget()->accessibleName().isEmpty()) {
            return static_cast<const QLabel*>(widget())->text();
        }
        return QAccessibleWidget::text(kind);
    }
};

QAccessibleInterface* headingAccessible(const QString& className, QObject* object) {
    if (className == QLatin1String("qm::HeadingLabel") && object && object->isWidgetType()) {
        return new HeadingAccessible(static_cast<HeadingLabel*>(object));
    }
    // Null lets Qt go on to its other factories.
    return nullptr;
}

}  // namespace

HeadingLabel::HeadingLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {
    // A static local, so many labels install one factory.
    static const bool installed = [] {
        QAccessible::installFactory(headingAccessible);
        return true;
    }();
    Q_UNUSED(installed);
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
}

}  // namespace qm
