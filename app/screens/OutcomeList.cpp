/*
 * Keeps a run's results as ready-to-paint rows in a flat list model and draws them with a
 * delegate. setResults hands the results to Rows::show, which appends what is new or starts again,
 * and the view then asks the delegate for row heights and drawing. Model and delegate are children
 * of the list and are deleted with it. Row heights depend on the viewport's width, and the list's
 * own height is their sum up to a limit.
 */
#include "app/screens/OutcomeList.h"

#include <QAbstractListModel>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>

#include "app/kit/Symbols.h"
#include "app/kit/Theme.h"
#include "app/model/Localizer.h"
#include "app/screens/PlanTexts.h"

namespace qm {

namespace {

constexpr int outcomeSymbolSide = 15;
constexpr int outcomeSymbolGap = 8;
constexpr int outcomeRowSpacing = 6;

}  // namespace

// Texts, symbol and colour are resolved when a row is added, so painting reads stored values.
// rows_ and ids_ grow and empty together: entry i of both belongs to result i.
class OutcomeList::Rows final : public QAbstractListModel {
public:
    struct Row {
        QString name;
        QString outcome;
        std::string symbol;
        QColor colour;
    };

    Rows(Localizer& localizer, QObject* parent) : QAbstractListModel(parent), localizer_(localizer) {}

    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : static_cast<int>(rows_.size());
    }

    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || index.row() >= static_cast<int>(rows_.size())) return {};
        const Rows::Row& row = rows_[static_cast<std::size_t>(index.row())];
        switch (role) {
            case Qt::DisplayRole:
            case Qt::ToolTipRole:
                return row.name;
            case Qt::AccessibleTextRole:
                return row.name + ": " + row.outcome;
            case outcomeTextRole:
                return row.outcome;
            case symbolRole:
                return QString::fromStdString(row.symbol);
            default:
                return {};
        }
    }

    // Not range-checked: the index must be a row the model has now, as the delegate's are.
    const Rows::Row& row(int index) const { return rows_[static_cast<std::size_t>(index)]; }

    void show(const std::vector<ItemResult>& results) {
        // Results only grow during a run: the last row shown still in place means all of them are.
        const bool extends =
            results.size() >= ids_.size() && (ids_.empty() || results[ids_.size() - 1].id == ids_.back());
        // With a, b, c shown, the results a, b, c, d append row 3, while a, b or a, b, x empty the
        // rows here and fill them anew below.
        if (!extends) {
            beginResetModel();
            rows_.clear();
            ids_.clear();
            endResetModel();
        }
        // Inserting nothing would announce a last row before the first, so equal lengths stop
        // here.
        if (results.size() == ids_.size()) return;
        beginInsertRows({}, static_cast<int>(ids_.size()), static_cast<int>(results.size()) - 1);
        for (std::size_t index = ids_.size(); index < results.size(); ++index) {
            const ItemResult& result = results[index];
            rows_.push_back({localizer_.qtext(result.name), localizer_.qtext(PlanTexts::outcomeText(result.outcome)),
                             PlanTexts::outcomeSymbol(result.outcome), PlanTexts::outcomeColour(result.outcome)});
            ids_.push_back(result.id);
        }
        endInsertRows();
    }

private:
    Localizer& localizer_;
    std::vector<Row> rows_;
    std::vector<CandidateID> ids_;
};

// Paints a row and tells its height: the name's line, then the outcome wrapped to the width left,
// then the room before the next row.
class OutcomeList::Painter final : public QStyledItemDelegate {
public:
    Painter(OutcomeList& list, Rows& rows) : QStyledItemDelegate(&list), list_(list), rows_(rows) {}

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const override {
        const int width = textWidth();
        const QFontMetrics name(Theme::bodyFont());
        // The 10,000 px are only room to wrap into; the height used is the one the text takes.
        const QRect outcome =
            QFontMetrics(Theme::captionFont())
                .boundingRect(QRect(0, 0, width, 10'000), Qt::TextWordWrap, rows_.row(index.row()).outcome);
        // Must add up to what paint lays out: a 17 px name line and a 28 px outcome give 17 + 1 +
        // 28 + 6 = 52.
        return {width, name.height() + 1 + outcome.height() + outcomeRowSpacing};
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const Rows::Row& row = rows_.row(index.row());
        const QRect area = option.rect;
        const QFontMetrics name(Theme::bodyFont());
        painter->save();
        painter->drawPixmap(area.left(), area.top() + (name.height() - outcomeSymbolSide) / 2,
                            Symbols::pixmap(row.symbol, row.colour, outcomeSymbolSide, list_.devicePixelRatioF()));
        const int left = area.left() + outcomeSymbolSide + outcomeSymbolGap;
        const int width = area.right() - left;
        painter->setFont(Theme::bodyFont());
        painter->setPen(Theme::ink());
        painter->drawText(QRect(left, area.top(), width, name.height()), Qt::AlignLeft | Qt::AlignVCenter,
                          name.elidedText(row.name, Qt::ElideRight, width));
        painter->setFont(Theme::captionFont());
        painter->setPen(Theme::secondaryText());
        painter->drawText(QRect(left, area.top() + name.height() + 1, width, area.height()),
                          Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, row.outcome);
        painter->restore();
    }

private:
    // In a row as wide as the viewport this is one pixel less than paint uses: at 300 px it gives
    // 300 - 15 - 8 - 2 = 275 against 276, so the painted text needs no more lines than were
    // measured. The floor of 100 keeps the width usable in a very narrow list.
    int textWidth() const {
        return std::max(100, list_.viewport()->width() - outcomeSymbolSide - outcomeSymbolGap - 2);
    }

    OutcomeList& list_;
    Rows& rows_;
};

OutcomeList::OutcomeList(Localizer& localizer, QWidget* parent) : QListView(parent), rows_(new Rows(localizer, this)) {
    setModel(rows_);
    setItemDelegate(new Painter(*this, *rows_));
    setFrameShape(QFrame::NoFrame);
    setSpacing(0);
    // Wrapped heights follow the width, so the rows must be laid out again when the list is
    // resized.
    setResizeMode(QListView::Adjust);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    viewport()->setAutoFillBackground(false);
}

void OutcomeList::setResults(const std::vector<ItemResult>& results) {
    const int before = rows_->rowCount();
    rows_->show(results);
    // The preferred height follows the rows, so the layout has to ask for it again; scrolling down
    // brings the latest result into view.
    if (rows_->rowCount() != before) {
        updateGeometry();
        scrollToBottom();
    }
}

int OutcomeList::rowCount() const { return rows_->rowCount(); }

// Measuring stops once the limit is reached, so a long list costs only its first rows. No rows
// give a height of 0.
QSize OutcomeList::sizeHint() const {
    int height = 0;
    for (int row = 0; row < rows_->rowCount() && height < maximumHeight; ++row) {
        height += sizeHintForRow(row);
    }
    return {QListView::sizeHint().width(), std::min(height, maximumHeight)};
}

QSize OutcomeList::minimumSizeHint() const { return {100, sizeHint().height()}; }

}  // namespace qm
