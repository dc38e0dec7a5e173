/*
 * Turns plan items into rows of finished texts and paints them in a scrolling list. setItems
 * replaces the rows as a whole through Rows::show, which looks up the brake's reason by the item's
 * provider, and then asks for a new layout. The delegate reads those rows by number for both
 * measuring and painting, so the two must agree on paddings and line gaps. The list's own height
 * follows its rows between two limits.
 */
#include "app/screens/PlanItemList.h"

#include <QAbstractListModel>
#include <QPainter>
#include <QStyledItemDelegate>

#include "app/kit/Shapes.h"
#include "app/kit/Theme.h"
#include "app/model/Localizer.h"
#include "core/base/AbbreviatedPath.h"

namespace qm {

namespace {

constexpr int itemPaddingX = 10;
constexpr int itemPaddingY = 6;
constexpr int sizeColumn = 80;
constexpr int badgeGap = 10;

QFont sizeFont() {
    QFont font = Theme::bodyMediumFont();
    font.setStyleHint(QFont::Monospace);
    return font;
}

}  // namespace

// The texts are resolved in show, so painting calls neither the localizer nor the brake; a change
// in either needs another setItems to reach the rows.
class PlanItemList::Rows final : public QAbstractListModel {
public:
    struct Row {
        QString name;
        QString location;
        QString method;
        bool immediate = false;
        QString size;
        QString brakeReason;
    };

    Rows(Localizer& localizer, std::string home, QObject* parent)
        : QAbstractListModel(parent), localizer_(localizer), home_(std::move(home)) {}

    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : static_cast<int>(rows_.size());
    }

    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || index.row() >= static_cast<int>(rows_.size())) return {};
        const Rows::Row& row = rows_[static_cast<std::size_t>(index.row())];
        switch (role) {
            case Qt::DisplayRole:
                return row.name;
            // The tooltip carries the whole stored location, which paint may have to elide.
            case Qt::ToolTipRole:
            case locationRole:
                return row.location;
            case Qt::AccessibleTextRole:
                return row.name + ", " + row.method + ", " + row.size;
            case methodRole:
                return row.method;
            case sizeRole:
                return row.size;
            case brakeReasonRole:
                return row.brakeReason;
            default:
                return {};
        }
    }

    // Not range-checked: the index must be a row the model has now.
    const Rows::Row& row(int index) const { return rows_[static_cast<std::size_t>(index)]; }

    void show(const std::vector<PlanItem>& items, const std::optional<CleanupBrake>& brake) {
        // The rows are replaced as a whole even when only the brake differs, because a reason also
        // changes a row's height.
        beginResetModel();
        rows_.clear();
        rows_.reserve(items.size());
        for (const PlanItem& item : items) {
            // Without a brake, or with one that gives no reason for this provider, the text stays
            // empty, and that is what makes sizeHint and paint leave out the third line.
            std::optional<LocalizedMessage> reason;
            if (brake) reason = brake->reason(item.providerID);
            rows_.push_back({localizer_.qtext(item.name), QString::fromStdString(abbreviatedPath(item.location, home_)),
                             localizer_.qtext(item.method.title()), item.method.removesImmediately(),
                             QString::fromStdString(item.estimatedBytes ? item.estimatedBytes->decimalText() : "—"),
                             reason ? localizer_.qtext(*reason) : QString()});
        }
        endResetModel();
    }

private:
    Localizer& localizer_;
    std::string home_;
    std::vector<Row> rows_;
};

// Paints a row: the texts at the left, the badge and the size at the right, a divider below.
class PlanItemList::Painter final : public QStyledItemDelegate {
public:
    Painter(PlanItemList& list, Rows& rows) : QStyledItemDelegate(&list), rows_(rows) {}

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const override {
        const QFontMetrics body(Theme::bodyFont());
        const QFontMetrics caption(Theme::captionFont());
        // Paddings, name, a 1 px gap, location and a last pixel: with lines of 17 and 14 px that
        // is 12 + 17 + 1 + 14 + 1 = 45, and a brake reason makes it 60. paint advances by the same
        // steps.
        int height = 2 * itemPaddingY + body.height() + 1 + caption.height() + 1;
        if (!rows_.row(index.row()).brakeReason.isEmpty()) height += 1 + caption.height();
        return {100, height};
    }

    // Works from the right edge inwards, since the badge is as wide as its text needs and the name
    // and location get what is left. In a row 400 px wide the padded area runs from 10 to 389 and
    // the size box starts at 310; a 60 px method text makes a 72 px badge starting at 228, which
    // leaves 208 px for the texts.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const Rows::Row& row = rows_.row(index.row());
        const QRect area = option.rect.adjusted(itemPaddingX, itemPaddingY, -itemPaddingX, -itemPaddingY);
        const QFontMetrics body(Theme::bodyFont());
        const QFontMetrics caption(Theme::captionFont());
        const QFontMetrics badge(Theme::captionStrongFont());
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);

        const QRect sizeBox(area.right() - sizeColumn + 1, area.top(), sizeColumn, body.height());
        painter->setFont(sizeFont());
        painter->setPen(Theme::ink());
        painter->drawText(sizeBox, Qt::AlignRight | Qt::AlignVCenter, row.size);

        const int badgeWidth = badge.horizontalAdvance(row.method) + 12;
        const QRectF badgeBox(sizeBox.left() - badgeGap - badgeWidth,
                              area.top() + (body.height() - badge.height()) / 2.0 - 1, badgeWidth, badge.height() + 2);
        // A corner radius of half the height gives the badge round ends.
        Shapes::fill(*painter, badgeBox, badgeBox.height() / 2,
                     row.immediate ? Theme::redBackground() : Theme::neutralBackground());
        painter->setFont(Theme::captionStrongFont());
        painter->setPen(row.immediate ? Theme::red() : Theme::ink());
        painter->drawText(badgeBox, Qt::AlignCenter, row.method);

        const int textWidth = static_cast<int>(badgeBox.left()) - badgeGap - area.left();
        int y = area.top();
        painter->setFont(Theme::bodyFont());
        painter->setPen(Theme::ink());
        painter->drawText(QRect(area.left(), y, textWidth, body.height()), Qt::AlignLeft | Qt::AlignVCenter,
                          body.elidedText(row.name, Qt::ElideRight, textWidth));
        y += body.height() + 1;
        painter->setFont(Theme::captionFont());
        painter->setPen(Theme::secondaryText());
        // Eliding in the middle keeps both the start and the end of the path readable.
        painter->drawText(QRect(area.left(), y, textWidth, caption.height()), Qt::AlignLeft | Qt::AlignVCenter,
                          caption.elidedText(row.location, Qt::ElideMiddle, textWidth));
        if (!row.brakeReason.isEmpty()) {
            y += caption.height() + 1;
            painter->setPen(Theme::amber());
            painter->drawText(QRect(area.left(), y, textWidth, caption.height()), Qt::AlignLeft | Qt::AlignVCenter,
                              caption.elidedText(row.brakeReason, Qt::ElideRight, textWidth));
        }
        // Drawn from the unpadded rectangle, so the divider spans the whole row on its bottom
        // pixel line.
        painter->fillRect(QRect(option.rect.left(), option.rect.bottom(), option.rect.width(), 1), Theme::border());
        painter->restore();
    }

private:
    Rows& rows_;
};

// Model and delegate become children of the list and are deleted with it. In a Qt style sheet "--"
// stands for "::", so the selector below names qm::PlanItemList.
PlanItemList::PlanItemList(Localizer& localizer, std::string home, QWidget* parent)
    : QListView(parent), rows_(new Rows(localizer, std::move(home), this)) {
    setModel(rows_);
    setItemDelegate(new Painter(*this, *rows_));
    // The rounded hairline around the rows; the rows' face stays the sheet's white.
    setStyleSheet(QString("qm--PlanItemList { border: 1px solid %1; border-radius: 10px; background: white; }")
                      .arg(Theme::border().name()));
    setResizeMode(QListView::Adjust);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // With the bar always there, the viewport's width and so the text columns do not depend on
    // whether the rows overflow.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFocusPolicy(Qt::NoFocus);
    // A fixed policy holds the height to sizeHint, which is why setItems must call updateGeometry.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void PlanItemList::setItems(const std::vector<PlanItem>& items, const std::optional<CleanupBrake>& brake) {
    rows_->show(items, brake);
    updateGeometry();
}

// Starts at 2 for the border's top and bottom pixels. Two rows of 45 px give 92, raised to 120,
// and four give 182. Measuring stops at the upper limit, so a plan of thousands costs only its
// first rows; an empty plan gets 120.
QSize PlanItemList::sizeHint() const {
    int height = 2;
    for (int row = 0; row < rows_->rowCount() && height < maximumListHeight; ++row) height += sizeHintForRow(row);
    return {QListView::sizeHint().width(), std::clamp(height, minimumListHeight, maximumListHeight)};
}

QSize PlanItemList::minimumSizeHint() const { return {200, sizeHint().height()}; }

}  // namespace qm
