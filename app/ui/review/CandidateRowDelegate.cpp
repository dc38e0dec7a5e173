/*
 * Draws the candidate table's cells by hand and turns left-button releases on the checkbox,
 * chevron and link into model calls or a signal. For each cell paint() fills the background, hands
 * over to the painter for the column, then adds the group title and last the focus ring.
 * checkboxRect() serves both painting and clicks, while chevronRect() and linkRect() mirror
 * positions that the painters work out themselves, so those pairs must change together. The width
 * functions likewise repeat the painters' paddings. Figures, texts and selection are read from the
 * model at each call, with nothing cached here.
 */
#include "app/ui/review/CandidateRowDelegate.h"

#include <algorithm>
#include <cmath>

#include <QAbstractItemView>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTreeView>

#include "app/model/AppModel.h"
#include "app/model/Localizer.h"
#include "app/model/RowStatus.h"
#include "app/ui/kit/ClassBadge.h"
#include "app/ui/kit/ClassStyle.h"
#include "app/ui/kit/CountBadge.h"
#include "app/ui/kit/ProviderSymbol.h"
#include "app/ui/kit/ReviewCheckbox.h"
#include "app/ui/kit/ScreenText.h"
#include "app/ui/kit/Symbols.h"
#include "app/ui/kit/Theme.h"
#include "app/ui/review/CandidateTableModel.h"
#include "core/base/AbbreviatedPath.h"
#include "core/catalog/L.h"
#include "core/model/SizeMeasurement.h"

namespace qm {

namespace {

using Activity = CandidateTableModel::GroupFigures::Activity;

constexpr int cellPadding = 8;
// Kept clear at the trailing edge of a class cell.
constexpr int classCellTrailing = 4;
constexpr int chevronSide = 10;
// Item names stand right of where a group's chevron is, so the rows read as nested.
constexpr int nameIndent = chevronSide + 8;
constexpr int symbolFrame = 16;
constexpr int nameSpacing = 8;
constexpr int spinnerSide = 10;
constexpr double staleOpacity = 0.55;

// A symbol in a frame `frame` wide, centred vertically in `cell` from `left`.
void drawSymbol(QPainter& painter, const std::string& name, const QColor& colour, int size, int left, int frame,
                const QRect& cell, qreal ratio) {
    // QRect::center() rounds down for an even height: a row 40 high at 0 gives 19, so the added 1
    // reaches the true middle, 20. A symbol of size 13 then starts at 13.5. The other painters add
    // 1 for the same reason.
    const QPixmap symbol = Symbols::pixmap(name, colour, size, ratio);
    painter.drawPixmap(QPointF(left + (frame - size) / 2.0, cell.center().y() + 1 - size / 2.0), symbol);
}

// One line of text from `left` to the cell's right edge less its padding, elided as asked.
int drawLine(QPainter& painter, const QString& text, const QFont& font, const QColor& colour, int left,
             const QRect& band, Qt::TextElideMode elide = Qt::ElideRight) {
    painter.setFont(font);
    painter.setPen(colour);
    const QFontMetrics metrics(font);
    // QRect::right() is left + width - 1. In a cell 100 wide at 0, a text from 8 has 99 - 8 - 8 =
    // 83 pixels. A start beyond the edge gives 0 instead of a negative width.
    const int room = std::max(0, band.right() - cellPadding - left);
    const QString shown = metrics.elidedText(oneLine(text), elide, room);
    painter.drawText(QRect(left, band.top(), room, band.height()), Qt::AlignLeft | Qt::AlignVCenter, shown);
    // The end of the text as shown, after eliding, so that a caller can place the next part behind
    // it.
    return left + metrics.horizontalAdvance(shown);
}

// Texts elide at their exact width, which the whole pixels of QFontMetrics may round down.
int wholeWidth(const QString& text, const QFont& font) {
    return static_cast<int>(std::ceil(QFontMetricsF(font).horizontalAdvance(text)));
}

// Callers rule out Activity::none first, since whatever is not paused reads as scanning here.
QString activityText(const Localizer& localizer, Activity activity) {
    return localizer.qtext(activity == Activity::paused ? L::roomfind::groupRowPaused()
                                                        : L::roomfind::groupRowScanning());
}

}  // namespace

CandidateRowDelegate::CandidateRowDelegate(CandidateTableModel& model, QObject* parent)
    : QStyledItemDelegate(parent), model_(model) {}

QRect CandidateRowDelegate::checkboxRect(const QRect& cell) {
    const int side = ReviewCheckbox::boxSide;
    return {cell.center().x() + 1 - side / 2, cell.center().y() + 1 - side / 2, side, side};
}

// The click area reaches 4 pixels past each side of the 10-pixel box that paintGroupName() centres
// the chevron in, and takes the full row height: 18 wide, starting 4 pixels into the cell.
QRect CandidateRowDelegate::chevronRect(const QRect& cell) {
    return {cell.left() + cellPadding - 4, cell.top(), chevronSide + 8, cell.height()};
}

QRect CandidateRowDelegate::linkRect(const QRect& cell, const QModelIndex& index) const {
    const auto* figures = model_.groupFigures(index);
    // An empty rect contains no point, so editorEvent() needs no separate test for rows without a
    // link.
    if (!figures || figures->recommendedToAdd == 0) return {};
    int left = cell.left() + cellPadding;
    // Follows the steps of paintGroupStatus(): ring, gap of 5, activity text, gap of 10. With a
    // text 50 wide the link starts 8 + 10 + 5 + 50 + 10 = 83 pixels into the cell.
    if (figures->activity != Activity::none) {
        const QFontMetrics caption(Theme::captionFont());
        left += spinnerSide + 5 +
                caption.horizontalAdvance(activityText(model_.appModel().localizer(), figures->activity)) + 10;
    }
    const QFontMetrics metrics(Theme::captionFont());
    const QString text = model_.appModel().localizer().qtext(L::roomfind::groupRowSelectRecommended());
    // The link may be elided when drawn, so its click area ends where its room does. An activity
    // text too wide for the cell leaves a width of 0, which no click can hit.
    const int width = std::min(metrics.horizontalAdvance(text), std::max(0, cell.right() - cellPadding - left));
    // Leaves 8 pixels free above and below, so in a row 40 high the link takes clicks over 24.
    return {left, cell.top() + 8, width, cell.height() - 16};
}

// Only the height is a real wish. The width hands back what the option already has, so a column's
// width has to be set by other means, such as the width functions below.
QSize CandidateRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    return {option.rect.width(), rowHeight};
}

void CandidateRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
    QStyleOptionViewItem look = option;
    initStyleOption(&look, index);
    const QRect cell = option.rect;
    // The painters below change pen, brush, font and opacity as they go. This save and the restore
    // at the end keep that out of the next cell drawn with the same painter.
    painter->save();
    if (option.state & QStyle::State_Selected) {
        painter->fillRect(cell, Theme::accentTint());
    } else if (look.features & QStyleOptionViewItem::Alternate) {
        painter->fillRect(cell, Theme::rowStripe());
    }
    painter->setRenderHint(QPainter::Antialiasing);
    const qreal ratio = option.widget ? option.widget->devicePixelRatioF() : 1.0;
    const bool group = model_.isGroupRow(index);
    switch (index.column()) {
        case CandidateTableModel::selection:
            paintSelection(*painter, cell, index, ratio);
            break;
        case CandidateTableModel::name: {
            const auto* view = qobject_cast<const QTreeView*>(option.widget);
            if (group) {
                // The view keeps expansion by index, and each column of a row has its own, so
                // column 0 is asked here and also sent by toggleRequested(). Without a tree view
                // the group is drawn closed.
                paintGroupName(*painter, cell, index, view && view->isExpanded(index.siblingAtColumn(0)), ratio);
            } else {
                paintItemName(*painter, cell, index, ratio);
            }
            break;
        }
        case CandidateTableModel::itemClass:
            paintClass(*painter, cell, index, ratio);
            break;
        case CandidateTableModel::owner:
            if (!group) {
                drawLine(*painter, index.data().toString(), Theme::captionFont(), Theme::inkSecondary(),
                         cell.left() + cellPadding, cell);
            }
            break;
        case CandidateTableModel::size: {
            // Sizes are aligned right and not elided: in a column narrower than sizeCellWidth()
            // the text is cut.
            painter->setFont(Theme::numberFont());
            painter->setPen(Theme::ink());
            painter->drawText(cell.adjusted(cellPadding, 0, -cellPadding, 0), Qt::AlignRight | Qt::AlignVCenter,
                              index.data().toString());
            break;
        }
        case CandidateTableModel::status:
            if (group) {
                paintGroupStatus(*painter, cell, index);
            } else {
                paintItemStatus(*painter, cell, index);
            }
            break;
        default:
            break;
    }
    const int column = index.column();
    // The test counts on the Class column's number lying between those of Name and Owner, and
    // groupTitleBand() on Name standing left of Owner on screen.
    if (group && column >= CandidateTableModel::name && column <= CandidateTableModel::owner) {
        // Each cell of the band draws its own part over its background, so the title shows
        // whichever of them Qt paints (a cell scrolled out of view is not).
        painter->save();
        // Intersecting keeps a clip that is already set on the painter, where replacing it would
        // widen the area drawn on.
        painter->setClipRect(cell, Qt::IntersectClip);
        paintGroupTitle(*painter, groupTitleBand(option, cell), index);
        painter->restore();
    }
    paintFocus(*painter, option, index);
    painter->restore();
}

void CandidateRowDelegate::paintFocus(QPainter& painter, const QStyleOptionViewItem& option,
                                      const QModelIndex& index) const {
    // The current row, while the table has the keys, in a ring of the accent around the whole row:
    // each cell draws its part, the first and last cells the ends.
    const auto* view = qobject_cast<const QAbstractItemView*>(option.widget);
    if (!view || !view->hasFocus()) return;
    const QModelIndex current = view->currentIndex();
    // Row and parent are compared but not the column, so the ring takes in the whole row. The
    // parent matters because row numbers start again at 0 under each group.
    if (!current.isValid() || current.row() != index.row() || current.parent() != index.parent()) return;
    constexpr int ring = 2;
    const QRect cell = option.rect;
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.fillRect(QRect(cell.left(), cell.top(), cell.width(), ring), Theme::accent());
    // bottom() is the last pixel inside the cell: for a row 40 high at 0 it is 39, so the lower
    // strip starts at 39 - 2 + 1 = 38 and covers 38 and 39.
    painter.fillRect(QRect(cell.left(), cell.bottom() - ring + 1, cell.width(), ring), Theme::accent());
    // The two ends go by the column's number in the model, not by its place on screen.
    if (index.column() == 0) painter.fillRect(QRect(cell.left(), cell.top(), ring, cell.height()), Theme::accent());
    if (index.column() == index.model()->columnCount(index.parent()) - 1) {
        painter.fillRect(QRect(cell.right() - ring + 1, cell.top(), ring, cell.height()), Theme::accent());
    }
}

void CandidateRowDelegate::paintSelection(QPainter& painter, const QRect& cell, const QModelIndex& index,
                                          qreal ratio) const {
    // A row with group figures is finished here, and gets a box only when its mark has a value.
    // What follows is for items.
    if (const auto* figures = model_.groupFigures(index)) {
        if (figures->mark) ReviewCheckbox::paintBox(painter, checkboxRect(cell), *figures->mark, true, ratio);
        return;
    }
    const Candidate* candidate = model_.candidate(index);
    if (!candidate) return;
    const auto selection = model_.selectionCell(*candidate);
    using Look = CandidateTableModel::SelectionCell::Look;
    if (selection.look == Look::checkbox) {
        ReviewCheckbox::paintBox(painter, checkboxRect(cell), selection.mark, true, ratio);
        return;
    }
    const QColor& colour = selection.look == Look::brake ? Theme::warning() : Theme::inkTertiary();
    const QRect frame = checkboxRect(cell);
    // The symbol takes the place of the checkbox: its 16-pixel frame starts at the box's left
    // edge, so at size 11 it stands 2.5 pixels in.
    drawSymbol(painter, selection.symbol, colour, 11, frame.left(), symbolFrame, cell, ratio);
}

void CandidateRowDelegate::paintGroupName(QPainter& painter, const QRect& cell, const QModelIndex& index, bool expanded,
                                          qreal ratio) const {
    // The disclosure chevron: pointing right while closed, down while open.
    const QPointF centre(cell.left() + cellPadding + chevronSide / 2.0, cell.center().y() + 1);
    QPainterPath chevron;
    // Half the chevron's long side. Closed, it runs from (-1.75, -3.5) through the tip at (1.75,
    // 0) to (-1.75, 3.5) around the centre; open, the same shape is turned to point down, since y
    // grows downwards.
    const qreal arm = 3.5;
    if (expanded) {
        chevron.moveTo(centre + QPointF(-arm, -arm / 2));
        chevron.lineTo(centre + QPointF(0, arm / 2));
        chevron.lineTo(centre + QPointF(arm, -arm / 2));
    } else {
        chevron.moveTo(centre + QPointF(-arm / 2, -arm));
        chevron.lineTo(centre + QPointF(arm / 2, 0));
        chevron.lineTo(centre + QPointF(-arm / 2, arm));
    }
    painter.setPen(QPen(Theme::inkSecondary(), 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(chevron);

    const ProviderID* source = model_.groupSource(index);
    // The symbol's frame starts 8 + 18 = 26 pixels into the cell. paintGroupTitle() skips the same
    // frame before its text, so the two must agree.
    drawSymbol(painter, providerSymbol(source ? source->rawValue.str() : std::string()), Theme::inkSecondary(), 13,
               cell.left() + cellPadding + nameIndent, symbolFrame, cell, ratio);
}

// A group row has no class or owner: its title and count take the Name, Class and Owner cells.
QRect CandidateRowDelegate::groupTitleBand(const QStyleOptionViewItem& option, const QRect& cell) {
    const auto* view = qobject_cast<const QTreeView*>(option.widget);
    // With no tree view there are no column positions to ask for, so the title has to do with the
    // one cell.
    if (!view) return cell;
    const QHeaderView& columns = *view->header();
    // Section positions are viewport coordinates, like the cell's, and include horizontal
    // scrolling, so left may be negative. With Name at 40 and Owner at 400, 120 wide, the band
    // starts at 40 and is 480 wide, whichever of its cells asks.
    const int left = columns.sectionViewportPosition(CandidateTableModel::name);
    const int right =
        columns.sectionViewportPosition(CandidateTableModel::owner) + columns.sectionSize(CandidateTableModel::owner);
    return {left, cell.top(), right - left, cell.height()};
}

void CandidateRowDelegate::paintGroupTitle(QPainter& painter, const QRect& band, const QModelIndex& index) const {
    const Localizer& localizer = model_.appModel().localizer();
    const QRect cell = band;
    // 8 + 18 + 16 + 8 = 50 pixels in, just right of the symbol that paintGroupName() drew.
    int left = cell.left() + cellPadding + nameIndent + symbolFrame + nameSpacing;
    const auto* figures = model_.groupFigures(index);
    const QString count = localizer.qtext(L::roomfind::groupRowCount(figures ? figures->itemCount : 0));
    const QSize badge = CountBadge::badgeSize(count);
    // The title gives way to the count badge, which is never cut.
    const QRect titleBand(cell.left(), cell.top(), cell.width() - badge.width() - nameSpacing, cell.height());
    // The text is taken from the Name cell because index may be that of the Class or Owner cell.
    // The result is where the shown title ends, and the badge follows it.
    left = drawLine(painter, index.siblingAtColumn(CandidateTableModel::name).data().toString(),
                    Theme::bodyStrongFont(), Theme::ink(), left, titleBand);
    const QRectF badgeShape(left + nameSpacing, cell.center().y() + 1 - badge.height() / 2.0, badge.width(),
                            badge.height());
    // In a band 300 wide at 0 with a badge of 30, the title ends at 253 at the latest and the
    // badge spans 261 to 291, so it fits. A band too narrow for the indent and the badge goes
    // without the badge instead of cutting it.
    if (badgeShape.right() <= cell.right()) CountBadge::paintBadge(painter, badgeShape, count);
}

void CandidateRowDelegate::paintItemName(QPainter& painter, const QRect& cell, const QModelIndex& index,
                                         qreal ratio) const {
    const Candidate* candidate = model_.candidate(index);
    if (!candidate) return;
    const Localizer& localizer = model_.appModel().localizer();
    if (model_.isStale(*candidate)) painter.setOpacity(staleOpacity);
    int left = cell.left() + cellPadding + nameIndent;
    drawSymbol(painter, CandidateTableModel::candidateSymbol(*candidate), Theme::inkSecondary(), 13, left, symbolFrame,
               cell, ratio);
    left += symbolFrame + nameSpacing;
    const QFontMetrics body(Theme::bodyFont());
    const QFontMetrics caption(Theme::captionFont());
    // Name, a gap of 1 and path are centred as one block. With line heights of 16 and 13 in a row
    // 40 high at 0, top is 20 - 30 / 2 = 5 and the path starts at 5 + 16 + 1 = 22.
    const int top = cell.center().y() + 1 - (body.height() + 1 + caption.height()) / 2;
    drawLine(painter, localizer.qtext(candidate->name), Theme::bodyFont(), Theme::ink(), left,
             QRect(cell.left(), top, cell.width(), body.height()));
    const std::string location = abbreviatedPath(candidate->location, model_.appModel().user().homeDirectory);
    // Eliding in the middle keeps both the start of the path and its last part readable.
    drawLine(painter, QString::fromStdString(location), Theme::captionFont(), Theme::inkSecondary(), left,
             QRect(cell.left(), top + body.height() + 1, cell.width(), caption.height()), Qt::ElideMiddle);
}

// Matches paintClass(), which starts the badge after the padding and clips 4 pixels short of the
// cell's edge: a badge 90 wide needs 8 + 90 + 4 = 102.
int CandidateRowDelegate::classCellWidth(const QString& label) {
    return cellPadding + ClassBadge::badgeSize(label).width() + classCellTrailing;
}

int CandidateRowDelegate::widestClassCell(const Localizer& localizer) {
    int widest = 0;
    // Only the labels in this list are measured, so one that ClassStyle newly gives to candidates
    // has to be added here to count.
    for (const LocalizedMessage& label :
         {L::class_::recreatable(), L::class_::reviewFirst(), L::class_::personalBackup(), L::class_::protected_(),
          L::class_::notInspected(), L::class_::accessRequired()}) {
        widest = std::max(widest, classCellWidth(localizer.qtext(label)));
    }
    return widest;
}

int CandidateRowDelegate::statusCellWidth(const QString& text) {
    // drawLine's room: from the padding to one pixel short of the padding at the right edge.
    return cellPadding + wholeWidth(text, Theme::captionFont()) + cellPadding + 1;
}

int CandidateRowDelegate::sizeCellWidth(const QString& text) {
    // No extra pixel here: paint() insets the size by the padding on both sides, so a cell of 76
    // leaves exactly 60 for a text of 60.
    return cellPadding + wholeWidth(text, Theme::numberFont()) + cellPadding;
}

int CandidateRowDelegate::widestGroupStatusCell(const Localizer& localizer) {
    int widest = 0;
    // Each text is measured alone, without the ring or a second text beside it.
    for (const LocalizedMessage& text :
         {L::roomfind::groupRowSelectRecommended(), L::roomfind::groupRowInvestigationOnly(),
          L::roomfind::groupRowScanning(), L::roomfind::groupRowPaused()}) {
        widest = std::max(widest, statusCellWidth(localizer.qtext(text)));
    }
    return widest;
}

int CandidateRowDelegate::widestSizeCell() {
    // Digits share one width, so three nines with the partial mark and the longest unit are the widest.
    const SizeMeasurement widest{.logical = ByteCount{999}, .basis = SizeBasis::partial};
    return sizeCellWidth(QString::fromStdString(widest.displayText()));
}

void CandidateRowDelegate::paintClass(QPainter& painter, const QRect& cell, const QModelIndex& index,
                                      qreal ratio) const {
    const Candidate* candidate = model_.candidate(index);
    if (!candidate) return;
    const ClassStyle style = ClassStyle::forCandidate(*candidate);
    const QString text = model_.appModel().localizer().qtext(style.label);
    const QSize size = ClassBadge::badgeSize(text);
    // Only the badge is clipped: the focus ring drawn after it spans the whole cell.
    painter.save();
    painter.setClipRect(cell.adjusted(0, 0, -classCellTrailing, 0));
    ClassBadge::paintBadge(
        painter,
        QRectF(cell.left() + cellPadding, cell.center().y() + 1 - size.height() / 2.0, size.width(), size.height()),
        style, text, ratio);
    painter.restore();
}

void CandidateRowDelegate::paintGroupStatus(QPainter& painter, const QRect& cell, const QModelIndex& index) const {
    const auto* figures = model_.groupFigures(index);
    if (!figures) return;
    const Localizer& localizer = model_.appModel().localizer();
    int left = cell.left() + cellPadding;
    if (figures->activity != Activity::none) {
        // A small ring with a gap stands for the progress indicator.
        const QRectF ring(left + 1, cell.center().y() + 1 - spinnerSide / 2.0 + 1, spinnerSide - 2, spinnerSide - 2);
        painter.setPen(QPen(Theme::inkSecondary(), 1.5, Qt::SolidLine, Qt::RoundCap));
        // Qt counts arcs in sixteenths of a degree, with 0 at three o'clock and negative spans
        // running clockwise. This one goes from the top round to nine o'clock and leaves the upper
        // left quarter open.
        painter.drawArc(ring, 90 * 16, -270 * 16);
        left += spinnerSide + 5;
        left = drawLine(painter, activityText(localizer, figures->activity), Theme::captionFont(),
                        Theme::inkSecondary(), left, cell);
        left += 10;
    }
    // The link comes before the note, so a group with both shows just the link. linkRect() tests
    // the same count: if the two differed, a drawn link could ignore clicks or a note could take
    // them.
    if (figures->recommendedToAdd > 0) {
        QFont link = Theme::captionFont();
        link.setUnderline(true);
        drawLine(painter, localizer.qtext(L::roomfind::groupRowSelectRecommended()), link, Theme::accent(), left, cell);
    } else if (figures->note) {
        drawLine(painter, localizer.qtext(*figures->note), Theme::captionFont(), Theme::inkSecondary(), left, cell);
    }
}

void CandidateRowDelegate::paintItemStatus(QPainter& painter, const QRect& cell, const QModelIndex& index) const {
    const Candidate* candidate = model_.candidate(index);
    if (!candidate) return;
    const RowStatus status = rowStatus(*candidate, model_.isStale(*candidate));
    int left = cell.left() + cellPadding;
    if (status.needsAttention) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(Theme::warning());
        // The dot is 6 across and centred: from 17 to 23 in a row 40 high at 0. It moves the text
        // 11 pixels right, which statusCellWidth() does not count.
        painter.drawEllipse(QRectF(left, cell.center().y() + 1 - 3, 6, 6));
        left += 6 + 5;
    }
    drawLine(painter, model_.appModel().localizer().qtext(status.message), Theme::captionFont(),
             status.needsAttention ? Theme::warning() : Theme::inkSecondary(), left, cell);
}

bool CandidateRowDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                       const QModelIndex& index) {
    if (event->type() != QEvent::MouseButtonRelease) {
        // The checkbox is drawn and clicked here; Qt's own check handling would act on its own box.
        if (index.column() == CandidateTableModel::selection) return false;
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    }
    // The cast holds only because the test above lets nothing but mouse button releases through.
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton) return false;
    const QPoint at = mouse->position().toPoint();
    switch (index.column()) {
        case CandidateTableModel::selection:
            // A little slack around the box: it is small.
            if (checkboxRect(option.rect).adjusted(-4, -4, 4, 4).contains(at)) {
                // The model decides what the click does. It is told even where paintSelection()
                // drew a symbol or nothing in place of a box.
                model_.clickCheckbox(index);
                return true;
            }
            return false;
        case CandidateTableModel::name:
            if (model_.isGroupRow(index) && chevronRect(option.rect).contains(at)) {
                // Expansion belongs to the view, so the delegate only asks for the change and
                // draws the new state at the next paint.
                emit toggleRequested(index.siblingAtColumn(0));
                return true;
            }
            return false;
        case CandidateTableModel::status:
            // No test for a group row is needed, since linkRect() is empty where the model has no
            // group figures.
            if (linkRect(option.rect, index).contains(at)) {
                model_.selectRecommended(index);
                return true;
            }
            return false;
        default:
            return false;
    }
}

}  // namespace qm
