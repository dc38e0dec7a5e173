#include "app/ui/plansheet/OutcomeList.h"

#include <optional>

#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>

#include "app/model/Localizer.h"
#include "app/model/PlanTexts.h"
#include "app/ui/kit/ScreenText.h"
#include "app/ui/kit/Symbols.h"
#include "app/ui/kit/Theme.h"
#include "core/catalog/L.h"

namespace qm {

namespace {

constexpr int outcomeSymbolSide = 15;
constexpr int outcomeSymbolGap = 8;
constexpr int outcomeRowSpacing = 6;

// An outcome's colour beside its symbol: done in green, failed in red, anything else in amber.
QColor outcomeColour(const ItemOutcome& outcome) {
    if (outcome.is<ItemOutcome::Removed>() || outcome.is<ItemOutcome::MovedToTrash>()) return Theme::green();
    if (outcome.is<ItemOutcome::Failed>()) return Theme::red();
    return Theme::amber();
}

}  // namespace

// One finished item. Its texts are rendered when first asked for: the results of a long run are
// laid out a batch of rows at a time, and only the rows in view are painted.
struct OutcomeList::Row {
    const Localizer* localizer;
    CandidateID id;
    LocalizedMessage nameMessage;
    LocalizedMessage outcomeMessage;
    std::string symbol;
    QColor colour;
    mutable std::optional<QString> renderedName{};
    mutable std::optional<QString> renderedOutcome{};
    // The row's height and the text width it was measured at: the list lays out every row again
    // whenever one is added, and wrapping the outcome anew each time would grow with the run.
    mutable int measuredWidth = -1;
    mutable int measuredHeight = 0;

    const QString& name() const {
        if (!renderedName) renderedName = localizer->qtext(nameMessage);
        return *renderedName;
    }

    const QString& outcome() const {
        if (!renderedOutcome) renderedOutcome = localizer->qtext(outcomeMessage);
        return *renderedOutcome;
    }

    QVariant value(int role) const {
        switch (role) {
            case Qt::DisplayRole:
                return name();
            case Qt::ToolTipRole:
                return plainToolTip(name());
            case Qt::AccessibleTextRole:
                return name() + ": " + outcome();
            case outcomeTextRole:
                return outcome();
            case symbolRole:
                return QString::fromStdString(symbol);
            default:
                return {};
        }
    }
};

// Paints a row and tells its height: the name's line, then the outcome wrapped to the width left,
// then the room before the next row.
class OutcomeList::Painter final : public QStyledItemDelegate {
public:
    Painter(OutcomeList& list, const PaintedRows<Row>& rows) : QStyledItemDelegate(&list), list_(list), rows_(rows) {}

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const override {
        const int width = textWidth();
        const Row& row = rows_.row(index.row());
        if (row.measuredWidth != width) {
            const QRect outcome = QFontMetrics(Theme::captionFont())
                                      .boundingRect(QRect(0, 0, width, 10'000), Qt::TextWordWrap, row.outcome());
            row.measuredWidth = width;
            row.measuredHeight = QFontMetrics(Theme::bodyFont()).height() + 1 + outcome.height() + outcomeRowSpacing;
        }
        return {width, row.measuredHeight};
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const Row& row = rows_.row(index.row());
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
                          name.elidedText(oneLine(row.name()), Qt::ElideRight, width));
        painter->setFont(Theme::captionFont());
        painter->setPen(Theme::secondaryText());
        painter->drawText(QRect(left, area.top() + name.height() + 1, width, area.height()),
                          Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, row.outcome());
        painter->restore();
    }

private:
    int textWidth() const {
        return std::max(100, list_.viewport()->width() - outcomeSymbolSide - outcomeSymbolGap - 2);
    }

    OutcomeList& list_;
    const PaintedRows<Row>& rows_;
};

OutcomeList::OutcomeList(Localizer& localizer, QWidget* parent)
    : PaintedRowList({.least = 0, .most = maximumHeight}, 100, parent),
      localizer_(localizer),
      rows_(new PaintedRows<Row>(this)) {
    setModel(rows_);
    setItemDelegate(new Painter(*this, *rows_));
    setFrameShape(QFrame::NoFrame);
    setSpacing(0);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    viewport()->setAutoFillBackground(false);
    const auto name = [this] { setAccessibleName(localizer_.qtext(L::plan::outcomeListA11y())); };
    name();
    connect(&localizer_, &Localizer::choiceChanged, this, name);
}

void OutcomeList::setResults(const std::vector<ItemResult>& results) {
    // Results only grow during a run: the last row shown still in place means all of them are.
    const auto shown = static_cast<std::size_t>(rows_->rowCount());
    const bool extends =
        results.size() >= shown && (shown == 0 || results[shown - 1].id == rows_->row(static_cast<int>(shown) - 1).id);
    if (extends && results.size() == shown) return;
    std::vector<Row> rows;
    for (std::size_t index = extends ? shown : 0; index < results.size(); ++index) {
        const ItemResult& result = results[index];
        rows.push_back({.localizer = &localizer_,
                        .id = result.id,
                        .nameMessage = result.name,
                        .outcomeMessage = PlanTexts::outcomeText(result.outcome),
                        .symbol = PlanTexts::outcomeSymbol(result.outcome),
                        .colour = outcomeColour(result.outcome)});
    }
    if (extends && shown > 0) {
        // The rows in place are measured already; the newest is brought into view at once.
        setLayoutMode(QListView::SinglePass);
        rows_->append(std::move(rows));
        updateGeometry();
        scrollToBottom();
    } else {
        // A first fill (a whole run's results at once) is laid out a batch at a time, from the
        // first, so the sheet appears without waiting for the last row.
        setLayoutMode(QListView::Batched);
        rows_->replace(std::move(rows));
        updateGeometry();
    }
}

int OutcomeList::rowCount() const { return rows_->rowCount(); }

}  // namespace qm
