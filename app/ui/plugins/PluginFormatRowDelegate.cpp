/*
 * Works out where the parts of a format row or a bundle row lie, paints them, and answers tooltips
 * and clicks on them. Painting, tooltips and format row clicks all take their rects from
 * formatLayout() or bundleLayout(), so a part answers where it is drawn. Nothing is kept between
 * calls: the layouts are worked out each time from the row's rect and the texts the list model
 * holds. Clicks go back to that model, which changes the state.
 */
#include "app/ui/plugins/PluginFormatRowDelegate.h"

#include <algorithm>

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include "app/ui/kit/ReviewCheckbox.h"
#include "app/ui/kit/ScreenText.h"
#include "app/ui/kit/Shapes.h"
#include "app/ui/kit/Symbols.h"
#include "app/ui/kit/Theme.h"
#include "app/ui/plugins/PluginFormatListModel.h"

namespace qm {

namespace {

// sizeHint() returns row heights that are not worked out from these numbers. Larger paddings or a
// taller header here need formatRowHeight or bundleRowHeight raised with them, or the lower lines
// run into the next row.
constexpr int verticalPadding = 8;
constexpr int headerHeight = 24;
constexpr int cellGap = 8;
constexpr int chevronWidth = 10;
constexpr int symbolSide = 16;
constexpr int sizeMinimumWidth = 70;
constexpr int bundlePadding = 5;

const QFont& tagFont() {
    static const QFont font = Theme::systemFont(10, QFont::DemiBold);
    return font;
}

int textWidth(const QFont& font, const QString& text) { return QFontMetrics(font).horizontalAdvance(text); }

ReviewCheckbox::Mark boxMark(CheckboxMark mark) {
    return mark == CheckboxMark::on      ? ReviewCheckbox::Mark::on
           : mark == CheckboxMark::mixed ? ReviewCheckbox::Mark::mixed
                                         : ReviewCheckbox::Mark::off;
}

// Centres the symbol in the frame. QRect::center() rounds down for an even side, which the added 1
// makes up for: in a frame 16 wide starting at 0 it gives 7, plus 1 is 8, and a symbol of 10
// starts at 3 with 3 left on both sides.
void drawSymbol(QPainter& painter, const std::string& name, const QColor& colour, int size, const QRect& frame,
                qreal ratio) {
    const QPixmap symbol = Symbols::pixmap(name, colour, size, ratio);
    painter.drawPixmap(QPointF(frame.center().x() + 1 - size / 2.0, frame.center().y() + 1 - size / 2.0), symbol);
}

// Cuts the text to the rect's width. Qt::ElideNone turns that off and is meant for rects that were
// measured from the same text and font.
void drawText(QPainter& painter, const QRect& rect, const QString& text, const QFont& font, const QColor& colour,
              Qt::TextElideMode elide = Qt::ElideRight, int flags = Qt::AlignLeft | Qt::AlignVCenter) {
    painter.setFont(font);
    painter.setPen(colour);
    painter.drawText(rect, flags, QFontMetrics(font).elidedText(text, elide, rect.width()));
}

// Up to two lines, wrapped between words and never inside one ("(Unused)"); a longer text loses
// its middle so both ends stay readable.
void drawTwoLines(QPainter& painter, const QRect& rect, const QString& text, const QFont& font, const QColor& colour,
                  Qt::TextElideMode elide) {
    const QFontMetrics metrics(font);
    QString shown = text;
    const int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;
    // Measured in a rect 1000 pixels taller, so the wrapped text shows its full height and can be
    // compared with the room there is.
    if (metrics.boundingRect(rect.adjusted(0, 0, 0, 1000), flags, shown).height() > rect.height()) {
        // The text is cut to the length of two lines less four average characters, because
        // wrapping between words leaves the first line partly empty. At 300 wide and 6 per
        // character that is 600 - 24 = 576.
        shown = metrics.elidedText(text, elide, rect.width() * 2 - metrics.averageCharWidth() * 4);
    }
    painter.setFont(font);
    painter.setPen(colour);
    painter.drawText(rect, flags, shown);
}

}  // namespace

PluginFormatRowDelegate::PluginFormatRowDelegate(PluginFormatListModel& model, QObject* parent)
    : QStyledItemDelegate(parent), model_(model) {}

// Any index that is not a format row gives empty rects. The name gets its full width and so do the
// count and the tags; the reason for keeping the format takes what is left between them.
PluginFormatRowDelegate::FormatLayout PluginFormatRowDelegate::formatLayout(const QRect& row,
                                                                            const QModelIndex& index) const {
    FormatLayout layout;
    const auto* format = model_.formatRow(index);
    if (!format) return layout;
    const QRect header(row.left(), row.top() + verticalPadding, row.width(), headerHeight);
    // For a row at 0 the header covers 8 to 31, its centre rounds down to 19 and middle is 20. The
    // box then covers 12 to 27, with 4 pixels free above and below.
    const int middle = header.center().y() + 1;
    layout.box = QRect(header.left(), middle - symbolSide / 2, symbolSide, symbolSide);
    const int nameWidth = textWidth(Theme::bodyStrongFont(), format->name);
    // QRect::right() is the last pixel inside, so 1 is added to get the edge. A box at 0 ends at
    // 15 and the toggle starts at 24. The 6 is the gap between chevron and name, which
    // paintFormat() repeats.
    layout.toggle = QRect(layout.box.right() + 1 + cellGap, header.top(), chevronWidth + 6 + nameWidth, headerHeight);
    // From the trailing edge: the count, then the tags before it, the last tag nearest the count.
    int right = header.right() + 1;
    const int countWidth = textWidth(Theme::numberFont(), format->count);
    layout.count = QRect(right - countWidth, header.top(), countWidth, headerHeight);
    right = layout.count.left() - cellGap;
    std::vector<Part> tags;
    // right moves towards the start as the tags are placed. In a row 600 wide with a count of 20,
    // it begins at 572; a tag of 52 covers 520 to 571 and the next one ends before 512.
    for (auto tag = format->tags.rbegin(); tag != format->tags.rend(); ++tag) {
        // The extra 12 leaves 6 on both sides of the text, which is painted centred.
        const int width = textWidth(tagFont(), tag->text) + 12;
        const int height = QFontMetrics(tagFont()).height() + 2;
        tags.push_back({QRect(right - width, middle - height / 2, width, height), tag->help});
        right -= width + cellGap;
    }
    // In the tags' own order, so each is painted in its own box and answers with its own tooltip.
    std::reverse(tags.begin(), tags.end());
    layout.tags = std::move(tags);
    if (!format->keepReason.isEmpty()) {
        const int left = layout.toggle.right() + 1 + cellGap;
        // When the name and the tags meet, the width stops at 0 instead of going negative.
        layout.keepReason = {QRect(left, header.top(), std::max(0, right - left), headerHeight), format->keepReason};
    }
    const int lines = QFontMetrics(Theme::captionFont()).lineSpacing() * 2;
    layout.folders = {QRect(row.left() + indent, header.bottom() + 1 + 4, std::max(0, row.width() - indent), lines),
                      format->foldersHelp};
    return layout;
}

// Asks for the row with its texts, as the widths are measured from them; the first call for a row
// makes the model fill them in.
PluginFormatRowDelegate::BundleLayout PluginFormatRowDelegate::bundleLayout(const QRect& row,
                                                                            const QModelIndex& index) const {
    BundleLayout layout;
    const auto* bundle = model_.bundleRow(index);
    if (!bundle) return layout;
    const QFontMetrics body(Theme::bodyFont());
    const QFontMetrics caption(Theme::captionFont());
    const int left = row.left() + indent;
    const int top = row.top() + bundlePadding;
    const int firstLine = body.height();
    // The box is set on the name's line, not in the middle of the row. Its help text is the reason
    // only for a locked bundle; for the others helpEvent() asks the model.
    layout.box = {QRect(left, top + firstLine / 2 - symbolSide / 2 + 1, symbolSide, symbolSide),
                  bundle->selectable || bundle->selected ? QString() : bundle->reason};
    // The trailing edge: the size, at least 70 wide so the rows' sizes line up, then the processor.
    const int sizeWidth = std::max(sizeMinimumWidth, textWidth(Theme::numberFont(), bundle->size));
    layout.size = QRect(row.right() + 1 - sizeWidth, top, sizeWidth, firstLine);
    int right = layout.size.left() - cellGap;
    // Without an architecture the name and path run on up to the size.
    if (bundle->hasArchitecture) {
        const int width = textWidth(Theme::captionFont(), bundle->architecture);
        layout.architecture = QRect(right - width, top, width, firstLine);
        right = layout.architecture.left() - cellGap;
    }
    const int textLeft = layout.box.rect.right() + 1 + cellGap;
    const int textWidthLeft = std::max(0, right - textLeft);
    layout.name = QRect(textLeft, top, textWidthLeft, firstLine);
    layout.path = {QRect(textLeft, top + firstLine + 1, textWidthLeft, caption.height()),
                   QString::fromStdString(bundle->location)};
    // sizeHint() makes room for these two lines by hasReason, not by the text. The two have to
    // agree, or the reason is drawn below the row or leaves a blank.
    if (!bundle->reason.isEmpty()) {
        layout.reason = QRect(textLeft, layout.path.rect.bottom() + 2, textWidthLeft, caption.lineSpacing() * 2);
    }
    return layout;
}

// Uses bundleShape(), which leaves the texts as they are, so measuring a long list does not make
// the model work them all out. For that reason a bundle's height may depend only on what is known
// from the start.
QSize PluginFormatRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    if (model_.formatRow(index)) return {option.rect.width(), formatRowHeight};
    const auto* bundle = model_.bundleShape(index);
    return {option.rect.width(), bundleRowHeight + (bundle && bundle->hasReason ? bundleReasonHeight : 0)};
}

void PluginFormatRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const {
    // The view hands the same painter to the next row, so the font, pen and antialiasing set here
    // are undone at the end.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRect row = option.rect;
    // This is the row selected in the view, for the keyboard. Whether a bundle is ticked is
    // bundle.selected, which paintBundle() shows.
    if (option.state & QStyle::State_Selected) painter->fillRect(row, Theme::accentTint());
    // Symbols are made at the screen's pixel ratio to stay sharp; without a widget to ask, 1.0 is
    // used.
    const qreal ratio = option.widget ? option.widget->devicePixelRatioF() : 1.0;
    if (model_.formatRow(index)) {
        // Every format row but the first is preceded by a divider.
        if (index.row() > 0) painter->fillRect(QRect(row.left(), row.top(), row.width(), 1), Theme::border());
        paintFormat(*painter, row, index, ratio);
    } else {
        paintBundle(*painter, row, index, ratio);
    }
    painter->restore();
}

// The index must be a format row, as the pointer is used without a test; paint() has checked it.
void PluginFormatRowDelegate::paintFormat(QPainter& painter, const QRect& row, const QModelIndex& index,
                                          qreal ratio) const {
    const auto& format = *model_.formatRow(index);
    const FormatLayout layout = formatLayout(row, index);
    // Three cases share this place: a box when there is a select-all mark, a lock when the format
    // has to stay, and a dash when it may go but there is nothing to mark.
    if (format.selectAll) {
        ReviewCheckbox::paintBox(painter, layout.box, boxMark(*format.selectAll), true, ratio);
    } else {
        drawSymbol(painter, format.keepReason.isEmpty() ? "minus" : "lock.fill", Theme::inkTertiary(), 10, layout.box,
                   ratio);
    }
    // A format without bundles cannot be opened, so its chevron and name are greyed.
    const bool openable = format.summary.total > 0;
    const QRect chevron(layout.toggle.left(), layout.toggle.top(), chevronWidth, layout.toggle.height());
    drawSymbol(painter, format.expanded ? "chevron.down" : "chevron.right",
               openable ? Theme::inkSecondary() : Theme::dashedBorder(), 10, chevron, ratio);
    // The same chevron and gap that formatLayout() added to the name's width are taken off here,
    // which leaves exactly the name. The two must change together, as the name is not elided.
    drawText(painter, layout.toggle.adjusted(chevronWidth + 6, 0, 0, 0), format.name, Theme::bodyStrongFont(),
             openable ? Theme::ink() : Theme::inkTertiary(), Qt::ElideNone);
    // The lock takes 11 pixels and the text begins at 15, so at 14 or less nothing of the reason
    // could be shown.
    if (!format.keepReason.isEmpty() && layout.keepReason.rect.width() > 14) {
        const QRect lock(layout.keepReason.rect.left(), layout.keepReason.rect.top(), 11,
                         layout.keepReason.rect.height());
        drawSymbol(painter, "lock.fill", Theme::inkSecondary(), 10, lock, ratio);
        drawText(painter, layout.keepReason.rect.adjusted(15, 0, 0, 0), format.keepReason, Theme::captionFont(),
                 Theme::inkSecondary());
    }
    // One index serves both lists because formatLayout() turned its tags back into the format's
    // order.
    for (std::size_t tag = 0; tag < layout.tags.size(); ++tag) {
        const QRectF shape(layout.tags[tag].rect);
        // A radius of half the height makes the ends round.
        Shapes::fill(painter, shape, shape.height() / 2, Theme::slateTint());
        drawText(painter, layout.tags[tag].rect, format.tags[tag].text, tagFont(), Theme::inkSecondary(), Qt::ElideNone,
                 Qt::AlignCenter);
    }
    drawText(painter, layout.count, format.count, Theme::numberFont(),
             format.summary.total >= 1 ? Theme::ink() : Theme::inkTertiary(), Qt::ElideNone,
             Qt::AlignRight | Qt::AlignVCenter);
    drawTwoLines(painter, layout.folders.rect, format.folders, Theme::captionFont(), Theme::inkSecondary(),
                 Qt::ElideMiddle);
}

// The index must be a bundle row: the pointer is used without a test, and paint() sends everything
// here that is not a format row.
void PluginFormatRowDelegate::paintBundle(QPainter& painter, const QRect& row, const QModelIndex& index,
                                          qreal ratio) const {
    const auto& bundle = *model_.bundleRow(index);
    const BundleLayout layout = bundleLayout(row, index);
    // A selected bundle is drawn with a box even when it is not selectable; only one that is
    // neither gets the lock. bundleLayout() and helpEvent() test the same pair.
    if (bundle.selectable || bundle.selected) {
        ReviewCheckbox::paintBox(painter, layout.box.rect,
                                 bundle.selected ? ReviewCheckbox::Mark::on : ReviewCheckbox::Mark::off, true, ratio);
    } else {
        drawSymbol(painter, "lock.fill", Theme::inkTertiary(), 10, layout.box.rect, ratio);
    }
    // A name that fits is drawn whole, with a pixel to spare for rounding.
    const int nameWidth = std::min(layout.name.width(), textWidth(Theme::bodyFont(), bundle.name) + 2);
    drawText(painter, QRect(layout.name.left(), layout.name.top(), nameWidth, layout.name.height()), bundle.name,
             Theme::bodyFont(), Theme::ink(), Qt::ElideMiddle);
    if (!bundle.version.isEmpty()) {
        // The version follows the name with a gap of 5. In 300 pixels, a name of 120 takes 122 and
        // leaves 173 for the version; a name that fills the line leaves it none.
        const QRect version(layout.name.left() + nameWidth + 5, layout.name.top(),
                            std::max(0, layout.name.width() - nameWidth - 5), layout.name.height());
        drawText(painter, version, bundle.version, Theme::captionFont(), Theme::inkTertiary());
    }
    drawText(painter, layout.path.rect, bundle.path, Theme::captionFont(), Theme::inkSecondary(), Qt::ElideMiddle);
    if (!bundle.reason.isEmpty()) {
        drawTwoLines(painter, layout.reason, bundle.reason, Theme::captionFont(), Theme::inkTertiary(), Qt::ElideRight);
    }
    if (bundle.hasArchitecture) {
        drawText(painter, layout.architecture, bundle.architecture, Theme::captionFont(),
                 bundle.intelOnly ? Theme::warning() : Theme::inkSecondary(), Qt::ElideNone);
    }
    drawText(painter, layout.size, bundle.size, Theme::numberFont(), Theme::ink(), Qt::ElideNone,
             Qt::AlignRight | Qt::AlignVCenter);
}

// A part that was not laid out has an empty rect, which contains no point, so an absent reason or
// tag gives no help. Where parts overlap, the last test wins.
bool PluginFormatRowDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                        const QModelIndex& index) {
    const QPoint at = event->pos();
    QString help;
    if (const auto* format = model_.formatRow(index)) {
        const FormatLayout layout = formatLayout(option.rect, index);
        if (layout.box.contains(at) && format->selectAll) help = format->selectAllHelp;
        if (layout.keepReason.rect.contains(at)) help = layout.keepReason.help;
        for (const Part& tag : layout.tags) {
            if (tag.rect.contains(at)) help = tag.help;
        }
        if (layout.folders.rect.contains(at)) help = layout.folders.help;
    } else if (const auto* bundle = model_.bundleRow(index)) {
        const BundleLayout layout = bundleLayout(option.rect, index);
        if (layout.box.rect.contains(at)) {
            // A locked box explains why it cannot be ticked; one that can be ticked gets the
            // model's general text.
            help = bundle->selectable || bundle->selected ? model_.bundleIncludeHelp() : layout.box.help;
        }
        if (layout.path.rect.contains(at)) help = layout.path.help;
    }
    if (help.isEmpty()) {
        // The pointer may have come from a part with a tooltip, which would otherwise stay. True
        // is returned here too, so the view does not look for another tooltip.
        QToolTip::hideText();
        return true;
    }
    QToolTip::showText(event->globalPos(), plainToolTip(help), view);
    return true;
}

// Acts when the left button is released; presses and other events go to the base class. True means
// that the click was used.
bool PluginFormatRowDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                          const QModelIndex& index) {
    if (event->type() != QEvent::MouseButtonRelease) {
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    }
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton) return false;
    const QPoint at = mouse->position().toPoint();
    if (model_.formatRow(index)) {
        const FormatLayout layout = formatLayout(option.rect, index);
        // A little slack around the box: it is small.
        if (layout.box.adjusted(-4, -4, 4, 4).contains(at)) {
            model_.clickCheckbox(index);
            return true;
        }
        // The slack of the two targets meets without overlapping. With the box at 0 to 15 and the
        // toggle from 24, the box answers up to 19 and the toggle from 20. More slack on either
        // would let the box take clicks meant for the toggle, as it is tested first.
        if (layout.toggle.adjusted(-4, 0, 4, 0).contains(at)) {
            model_.toggleExpanded(index);
            return true;
        }
        // The rest of a format row, such as its tags and folders, does nothing on a click.
        return false;
    }
    // The whole bundle row answers a click.
    model_.clickCheckbox(index);
    // Also true for a locked bundle, where the model ignores the click.
    return true;
}

}  // namespace qm
