/*
 * Turns a deletion plan's items into rows of finished text and paints them without a widget per
 * item. setItems() resolves names, locations, sizes and brake reasons into Row values and hands
 * them to the row model; the delegate measures and draws from those same rows, while value()
 * serves them by role. Because the texts are fixed when the rows are built, a change of language
 * or brake reaches them only through another setItems() call.
 */
#include "app/ui/plansheet/PlanItemList.h"

#include <QPainter>
#include <QStyledItemDelegate>

#include "app/model/Localizer.h"
#include "app/ui/kit/ScreenText.h"
#include "app/ui/kit/Shapes.h"
#include "app/ui/kit/Theme.h"
#include "core/base/AbbreviatedPath.h"
#include "core/catalog/L.h"

namespace qm {

namespace {

// Pixels. The size column has a fixed width, so the badges of all rows end at the same x however
// long their size text is.
constexpr int itemPaddingX = 10;
constexpr int itemPaddingY = 6;
constexpr int sizeColumn = 80;
constexpr int badgeGap = 10;

// The style hint only guides font matching when the requested family is not available; it does not
// replace the theme's family.
QFont sizeFont() {
    QFont font = Theme::bodyMediumFont();
    font.setStyleHint(QFont::Monospace);
    return font;
}

}  // namespace

// One item, ready to draw. setItems() fills it by position, so the order of the fields here must
// match the order of the values there.
struct PlanItemList::Row {
    QString name;
    QString location;
    QString method;
    // Chooses the red badge colours over the neutral ones.
    bool immediate = false;
    QString size;
    // Empty when the item's source is not paused; sizeHint() and paint() both take that as "no
    // third line".
    QString brakeReason;

    // Answers a role with the stored text; roles not listed get an invalid QVariant. The painter
    // reads the fields directly instead, so a new field needs a role only if something asks the
    // model for it.
    QVariant value(int role) const {
        switch (role) {
            case Qt::DisplayRole:
                return name;
            case Qt::ToolTipRole:
                return plainToolTip(location);
            case locationRole:
                return location;
            case Qt::AccessibleTextRole:
                return name + ", " + method + ", " + size;
            case methodRole:
                return method;
            case sizeRole:
                return size;
            case brakeReasonRole:
                return brakeReason;
            default:
                return {};
        }
    }
};

// Paints a row: the texts at the left, the badge and the size at the right, a divider below.
class PlanItemList::Painter final : public QStyledItemDelegate {
public:
    // The list owns the delegate; the delegate merely refers to the rows, which must outlive its
    // painting.
    Painter(PlanItemList& list, const PaintedRows<Row>& rows) : QStyledItemDelegate(&list), rows_(rows) {}

    // Has to add up the same lines and gaps that paint() steps through, or texts are clipped. With
    // a body line of 16 and a caption line of 13, a row is 12 + 16 + 1 + 13 + 1 = 43 px high, and
    // 1 + 13 more, 57, with a brake reason.
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const override {
        const QFontMetrics body(Theme::bodyFont());
        const QFontMetrics caption(Theme::captionFont());
        int height = 2 * itemPaddingY + body.height() + 1 + caption.height() + 1;
        if (!rows_.row(index.row()).brakeReason.isEmpty()) height += 1 + caption.height();
        return {100, height};
    }

    // Lays the row out from the right: size column, then badge, then whatever width is left for
    // the texts. Each step needs the left edge of the one before it.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const Row& row = rows_.row(index.row());
        const QRect area = option.rect.adjusted(itemPaddingX, itemPaddingY, -itemPaddingX, -itemPaddingY);
        const QFontMetrics body(Theme::bodyFont());
        const QFontMetrics caption(Theme::captionFont());
        const QFontMetrics badge(Theme::captionStrongFont());
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);

        // QRect::right() is the last pixel inside the box, hence the + 1: with a right edge of 289
        // the column starts at 210 and covers 210 to 289.
        const QRect sizeBox(area.right() - sizeColumn + 1, area.top(), sizeColumn, body.height());
        painter->setFont(sizeFont());
        painter->setPen(Theme::ink());
        painter->drawText(sizeBox, Qt::AlignRight | Qt::AlignVCenter, row.size);

        // The 12 px are 6 px of padding on either side of the method's text.
        const int badgeWidth = badge.horizontalAdvance(row.method) + 12;
        // Centred on the name's line: with a body height of 16 and a badge font height of 13, the
        // badge is 15 high and starts 0.5 px below the top.
        const QRectF badgeBox(sizeBox.left() - badgeGap - badgeWidth,
                              area.top() + (body.height() - badge.height()) / 2.0 - 1, badgeWidth, badge.height() + 2);
        // A radius of half the height makes the ends fully round.
        Shapes::fill(*painter, badgeBox, badgeBox.height() / 2,
                     row.immediate ? Theme::redBackground() : Theme::neutralBackground());
        painter->setFont(Theme::captionStrongFont());
        painter->setPen(row.immediate ? Theme::red() : Theme::ink());
        painter->drawText(badgeBox, Qt::AlignCenter, row.method);

        // The width varies by row, as the badge does: a badge starting at 150 in an area starting
        // at 10 leaves 150 - 10 - 10 = 130 px.
        const int textWidth = static_cast<int>(badgeBox.left()) - badgeGap - area.left();
        int y = area.top();
        painter->setFont(Theme::bodyFont());
        painter->setPen(Theme::ink());
        painter->drawText(QRect(area.left(), y, textWidth, body.height()), Qt::AlignLeft | Qt::AlignVCenter,
                          body.elidedText(oneLine(row.name), Qt::ElideRight, textWidth));
        y += body.height() + 1;
        painter->setFont(Theme::captionFont());
        painter->setPen(Theme::secondaryText());
        // Elided in the middle so that both the start of the path and its last part stay readable.
        painter->drawText(QRect(area.left(), y, textWidth, caption.height()), Qt::AlignLeft | Qt::AlignVCenter,
                          caption.elidedText(oneLine(row.location), Qt::ElideMiddle, textWidth));
        if (!row.brakeReason.isEmpty()) {
            y += caption.height() + 1;
            painter->setPen(Theme::amber());
            painter->drawText(QRect(area.left(), y, textWidth, caption.height()), Qt::AlignLeft | Qt::AlignVCenter,
                              caption.elidedText(row.brakeReason, Qt::ElideRight, textWidth));
        }
        // Uses the full row rectangle rather than the padded area, so the divider runs from edge
        // to edge.
        painter->fillRect(QRect(option.rect.left(), option.rect.bottom(), option.rect.width(), 1), Theme::border());
        painter->restore();
    }

private:
    const PaintedRows<Row>& rows_;
};

// The frame of 2 equals the 1 px border above and below that the style sheet sets; change them
// together.
PlanItemList::PlanItemList(Localizer& localizer, std::string home, QWidget* parent)
    : PaintedRowList({.least = minimumListHeight, .most = maximumListHeight, .frame = 2}, 200, parent),
      localizer_(localizer),
      home_(std::move(home)),
      rows_(new PaintedRows<Row>(this)) {
    setModel(rows_);
    setItemDelegate(new Painter(*this, *rows_));
    // The rounded hairline around the rows; the rows' face stays the sheet's white.
    setStyleSheet(QString("qm--PlanItemList { border: 1px solid %1; border-radius: 10px; background: white; }")
                      .arg(Theme::border().name()));
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // With a fixed vertical policy the layout takes the height from the size hint, so setItems()
    // has to announce each change of it.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Runs once now and again on each language change. It renews only the list's own name; the
    // owner renews the rows through setItems().
    const auto name = [this] { setAccessibleName(localizer_.qtext(L::plan::reviewItemsA11y())); };
    name();
    connect(&localizer_, &Localizer::choiceChanged, this, name);
}

// Replaces all rows, so calling it again with the same plan and a new brake is enough to add or
// remove the reasons.
void PlanItemList::setItems(const std::vector<PlanItem>& items, const std::optional<CleanupBrake>& brake) {
    std::vector<Row> rows;
    rows.reserve(items.size());
    for (const PlanItem& item : items) {
        std::optional<LocalizedMessage> reason;
        // The brake is asked per provider: in one plan some rows may carry a reason and others
        // none.
        if (brake) reason = brake->reason(item.providerID);
        rows.push_back({localizer_.qtext(item.name), QString::fromStdString(abbreviatedPath(item.location, home_)),
                        localizer_.qtext(item.method.title()), item.method.removesImmediately(),
                        QString::fromStdString(item.estimatedBytes ? item.estimatedBytes->decimalText() : "—"),
                        reason ? localizer_.qtext(*reason) : QString()});
    }
    rows_->replace(std::move(rows));
    // The size hint may have changed with the number and height of the rows, so the layout must
    // ask for it again.
    updateGeometry();
}

}  // namespace qm
