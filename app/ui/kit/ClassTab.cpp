/*
 * Draws one tab of a strip and presents it to accessibility as a selectable page tab. Texts are
 * rendered from the catalog at construction and again on each language change, then measured by
 * the geometry methods that painting and size hints rely on. A click leaves the selection alone:
 * the owner calls setSelected, which repaints and notifies assistive technology. The hint is
 * placed first, from the bottom edge, and the title takes the room left above it.
 */
#include "app/ui/kit/ClassTab.h"

#include <algorithm>

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPainter>

#include "app/model/Localizer.h"
#include "app/ui/kit/KeyNames.h"
#include "app/ui/kit/ReturnKey.h"
#include "app/ui/kit/Shapes.h"
#include "app/ui/kit/Theme.h"
#include "core/catalog/L.h"

namespace qm {

namespace {

constexpr int titlePadding = 5;
constexpr int hintTrailingInset = 6;
constexpr int hintBottomInset = 3;
constexpr int titleHintGap = 1;
constexpr qreal tabRadius = 6;

// A page tab that can be pressed and says whether it is the selected one.
class ClassTabAccessible final : public QAccessibleWidget {
public:
    explicit ClassTabAccessible(ClassTab* tab) : QAccessibleWidget(tab, QAccessible::PageTab) {
        addControllingSignal(QStringLiteral("clicked(bool)"));
    }

    QAccessible::State state() const override {
        auto result = QAccessibleWidget::state();
        result.selectable = true;
        result.selected = tab().selected();
        return result;
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& action) override {
        // A disabled tab ignores the press, as it would from the mouse.
        if (action == pressAction() && tab().isEnabled()) tab().click();
    }

private:
    ClassTab& tab() const { return static_cast<ClassTab&>(*widget()); }
};

// Qt asks with the names of an object's class and its base classes in turn; null lets other
// factories or Qt's own answer. The name must match the class with its namespace, or the tab loses
// its page tab role.
QAccessibleInterface* classTabAccessible(const QString& className, QObject* object) {
    if (className == QLatin1String("qm::ClassTab") && object && object->isWidgetType()) {
        return new ClassTabAccessible(static_cast<ClassTab*>(object));
    }
    return nullptr;
}

}  // namespace

ClassTab::ClassTab(int position, LocalizedMessage title, LocalizedMessage help, const Localizer& localizer,
                   QWidget* parent)
    : QAbstractButton(parent),
      position_(position),
      title_(std::move(title)),
      help_(std::move(help)),
      localizer_(localizer),
      hint_(withDesktopKeys(QStringLiteral("\u2318") + QString::number(position + 1))) {
    // The static's initializer runs once per process, so the factory is installed with the first
    // tab and not again for later ones.
    static const bool installed = [] {
        QAccessible::installFactory(classTabAccessible);
        return true;
    }();
    Q_UNUSED(installed);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setMaximumWidth(idealWidth);
    setFixedHeight(fixedHeight);
    connect(&localizer_, &Localizer::choiceChanged, this, &ClassTab::render);
    render();
}

void ClassTab::render() {
    titleText_ = localizer_.qtext(title_);
    setText(titleText_);
    setToolTip(withDesktopKeys(localizer_.qtext(help_)));
    setAccessibleName(withDesktopKeys(localizer_.qtext(L::roomfind::tabA11y(title_, std::to_string(position_ + 1)))));
    // The minimum width follows the title, so a new language may need a new layout.
    updateGeometry();
    update();
}

void ClassTab::setSelected(bool selected) {
    // Without this return, setting the same state again would announce a change that never
    // happened.
    if (selected == selected_) return;
    selected_ = selected;
    update();
    QAccessible::State changed;
    // The event's flag names which state changed, not its new value. Listeners read that through
    // state(), so selected_ has to be set before the event is sent.
    changed.selected = true;
    QAccessibleStateChangeEvent event(this, changed);
    QAccessible::updateAccessibility(&event);
}

QRect ClassTab::hintRect() const {
    const QFontMetrics metrics(Theme::hintFont());
    // The rectangle spans cap height plus descent, not the full ascent. With a descent of 2 and a
    // cap height of 7, a 40 px tab has its baseline at 35 and the hint's top at 28.
    const int baseline = height() - hintBottomInset - metrics.descent();
    const int width = metrics.horizontalAdvance(hint_);
    return {this->width() - hintTrailingInset - width, baseline - metrics.capHeight(), width,
            metrics.capHeight() + metrics.descent()};
}

QRect ClassTab::titleRect() const {
    // Measured in the semibold form, as the tab's width is.
    const QFontMetrics metrics(Theme::bodyStrongFont());
    const int lineHeight = metrics.ascent() + metrics.descent();
    // With the hint's top at 28 the room is 27, so a 16 px line starts at (27 - 16) / 2 = 5. A
    // line taller than the room starts at 0.
    const int room = hintRect().top() - titleHintGap;
    const int width = std::min(metrics.horizontalAdvance(titleText_), this->width() - 2 * titlePadding);
    return {(this->width() - width) / 2, std::max(0, (room - lineHeight) / 2), width, lineHeight};
}

QSize ClassTab::sizeHint() const { return {idealWidth, fixedHeight}; }

QSize ClassTab::minimumSizeHint() const {
    const int title = QFontMetrics(Theme::bodyStrongFont()).horizontalAdvance(titleText_) + 2 * titlePadding;
    const int hint = QFontMetrics(Theme::hintFont()).horizontalAdvance(hint_) + hintTrailingInset + titlePadding;
    // The wider of the two decides, since title and hint sit on separate lines.
    return {std::max(title, hint), fixedHeight};
}

void ClassTab::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRectF face = rect();
    if (selected_) {
        Shapes::fill(painter, face, tabRadius, Theme::surface());
        Shapes::outline(painter, face, tabRadius, Theme::borderStrong());
    }
    painter.setFont(selected_ ? Theme::bodyStrongFont() : Theme::bodyMediumFont());
    painter.setPen(selected_ ? Theme::ink() : Theme::inkSecondary());
    painter.drawText(titleRect(), Qt::AlignCenter, titleText_);

    painter.setFont(Theme::hintFont());
    painter.setPen(selected_ ? Theme::accent() : Theme::inkTertiary());
    const QFontMetrics hintMetrics(Theme::hintFont());
    const QRect hint = hintRect();
    // drawText with a point takes the baseline, which lies one cap height below the rectangle's
    // top.
    painter.drawText(hint.left(), hint.top() + hintMetrics.capHeight(), hint_);

    if (hasFocus()) Shapes::focusFrame(painter, face, tabRadius, false);
}

void ClassTab::keyPressEvent(QKeyEvent* event) {
    // The base class sees only the keys that ReturnKey::clicks did not take.
    if (!ReturnKey::clicks(*this, *event)) QAbstractButton::keyPressEvent(event);
}

}  // namespace qm
