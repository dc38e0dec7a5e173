/*
 * Turns one InspectorBlock value into a newly built widget tree. InspectorBlockView::make picks a
 * builder by the kind the variant holds, and the builders share small helpers for text lines,
 * tags, outlines and stacked columns. Nothing is kept between calls: fonts and text colours are
 * read from the theme while building, so a change in the block or the theme shows once the widget
 * is made again. Builders return widgets without a parent, and each inner one gets its parent when
 * the layout holding it is set on, or added to, its container.
 */
#include "app/ui/review/InspectorBlockView.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QVBoxLayout>

#include "app/model/Localizer.h"
#include "app/ui/kit/ClassBadge.h"
#include "app/ui/kit/ClassStyle.h"
#include "app/ui/kit/Divider.h"
#include "app/ui/kit/HeadingLabel.h"
#include "app/ui/kit/KeyValueRow.h"
#include "app/ui/kit/MiddleElidedLabel.h"
#include "app/ui/kit/ScreenText.h"
#include "app/ui/kit/SymbolLabel.h"
#include "app/ui/kit/Theme.h"
#include "app/ui/kit/ThemedButton.h"

namespace qm {

namespace {

// Vertical gaps in pixels for stacked section lines and key/value rows, and the symbol size for
// text lines; the header block passes a larger symbol size of its own.
constexpr int sectionSpacing = 6;
constexpr int rowSpacing = 10;
constexpr int symbolSize = 14;

// A block's text as shown: names and paths from the disk may hold line breaks, which would push a
// line out of its box or make one path read as two; the inspector's own texts hold none.
QString displayed(const std::string& text) { return oneLine(QString::fromStdString(text)); }

// The family list replaces the system font's family and is tried in order; the style hint guides
// Qt's choice when neither family is found.
QFont monospaced() {
    QFont font = Theme::systemFont(11);
    font.setStyleHint(QFont::Monospace);
    font.setFamilies({QStringLiteral("DejaVu Sans Mono"), QStringLiteral("monospace")});
    return font;
}

// The font and colour of a tone.
std::pair<QFont, QColor> look(InspectorTone tone) {
    // There is no default case, so the compiler can warn when a new tone is left out. The path
    // tone breaks out to the return below, which also covers a value outside the enum.
    switch (tone) {
        case InspectorTone::body:
            return {Theme::bodyFont(), Theme::ink()};
        case InspectorTone::bodySecondary:
            return {Theme::bodyFont(), Theme::inkSecondary()};
        case InspectorTone::bodyWarning:
            return {Theme::bodyFont(), Theme::warning()};
        case InspectorTone::caption:
            return {Theme::captionFont(), Theme::ink()};
        case InspectorTone::captionSecondary:
            return {Theme::captionFont(), Theme::inkSecondary()};
        case InspectorTone::captionMuted:
            return {Theme::captionFont(), Theme::muted()};
        case InspectorTone::captionWarning:
            return {Theme::captionFont(), Theme::warning()};
        case InspectorTone::captionSuccess:
            return {Theme::captionFont(), Theme::success()};
        case InspectorTone::captionDanger:
            return {Theme::captionFont(), Theme::danger()};
        case InspectorTone::path:
            break;
    }
    return {monospaced(), Theme::ink()};
}

// Caps a wrapping label at a number of lines.
void capLines(QLabel& label, int lines) {
    // Zero leaves the height free. The cap is worked out once from the font the label has now, so
    // the font must be set before: with a line spacing of 15 px, 3 lines give at most 45 px.
    // Shorter text still takes less, and text beyond the cap is cut off without an ellipsis.
    if (lines > 0) label.setMaximumHeight(label.fontMetrics().lineSpacing() * lines);
}

SymbolLabel* symbolLabel(const std::string& symbol, const QColor& colour, int size) {
    auto* label = new SymbolLabel(size);
    label->setSymbol(symbol, colour);
    return label;
}

// A line of text, after its symbol when it has one.
QWidget* lineView(const InspectorLine& line) {
    const auto [font, colour] = look(line.tone);
    const QString text = displayed(line.text);
    // A path line returns here, so its symbol and maxLines have no effect.
    if (line.tone == InspectorTone::path) {
        return new MiddleElidedLabel(text, font, colour);
    }
    QLabel* label = screenText(font, colour, TextWrap::wraps, text, Selectable::byMouse);
    capLines(*label, line.maxLines);
    // Without a symbol the label itself is the line, which saves a wrapper widget and its layout.
    if (line.symbol.empty()) return label;
    auto* row = new QWidget;
    // The wrapper draws no text of its own, so assistive technology gets the line's text through
    // this name.
    row->setAccessibleName(text);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    // Top alignment keeps the symbol beside the first line when the text wraps to several.
    layout->addWidget(symbolLabel(line.symbol, colour, symbolSize), 0, Qt::AlignTop);
    layout->addWidget(label, 1);
    return row;
}

// A small rounded tag: a text, and a symbol when given, in a colour on its tint.
QLabel* capsule(const QString& text, const QFont& font, const QColor& colour, const QColor& tint) {
    QLabel* label = screenText(font, colour, TextWrap::oneLine, text);
    // The style sheet sets the text colour again together with the tint. QColor::name() writes
    // #rrggbb without alpha, so both colours are drawn opaque.
    label->setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border-radius: 8px; padding: 1px 6px; }")
                             .arg(colour.name(), tint.name()));
    // Fixed in both directions, so the tinted background stays at the size of the text and its
    // padding instead of stretching with the row.
    label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return label;
}

// Hands back the widget and, through the reference, the layout it owns, so the caller can add
// children without looking the layout up.
QWidget* column(int spacing, QVBoxLayout*& layout) {
    auto* widget = new QWidget;
    layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return widget;
}

// A widget that draws a rounded outline in the border colour around its content.
class Outlined final : public QWidget {
public:
    explicit Outlined(qreal radius) : radius_(radius) {}

protected:
    // The 1 px pen is centred on its path, so the rectangle is drawn half a pixel inside: a widget
    // 100 px wide gets its outline from 0.5 to 99.5 and the stroke fills exactly the outermost
    // pixels. On the bare rectangle half the stroke would fall outside and be clipped. The border
    // colour is read at each paint.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(Theme::border(), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius_, radius_);
    }

private:
    qreal radius_;
};

QWidget* header(const InspectorBlock::Header& block) {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(symbolLabel(block.symbol, Theme::ink(), 18), 0, Qt::AlignTop);
    auto* name = new HeadingLabel(displayed(block.name));
    Theme::styleText(*name, Theme::headingFont(), Theme::ink());
    layout->addWidget(name, 1);
    return row;
}

QWidget* location(const InspectorBlock::Location& block, const InspectorBlockView::Context& context) {
    auto* line = new Outlined(6);
    auto* layout = new QHBoxLayout(line);
    layout->setContentsMargins(8, 6, 8, 6);
    auto* path = new MiddleElidedLabel(displayed(block.shown), monospaced(), Theme::inkSecondary());
    // The tooltip has room for more lines: it reads the path as it is.
    path->setFullToolTip(QString::fromStdString(block.full));
    path->setContextMenuPolicy(Qt::CustomContextMenu);
    // The context is captured by copy because the menu is asked for after this function has
    // returned, when a reference could dangle. Naming path as the receiver ends the connection
    // with it.
    QObject::connect(path, &QWidget::customContextMenuRequested, path, [path, context](const QPoint& at) {
        auto* menu = new QMenu(path);
        // popup() returns at once, so the menu can't live on the stack; it deletes itself when
        // closed, and as a child of path it also goes if the block is replaced while it is open.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        QObject::connect(menu->addAction(context.revealText), &QAction::triggered, context.reveal);
        QObject::connect(menu->addAction(context.copyText), &QAction::triggered, context.copy);
        // The requested position is in the label's own coordinates, while popup() takes screen
        // coordinates.
        menu->popup(path->mapToGlobal(at));
    });
    auto* show = new ThemedButton(ButtonStyle::link, displayed(block.showInFinder));
    show->setFont(Theme::captionFont());
    QObject::connect(show, &QPushButton::clicked, context.reveal);
    // The path takes all the spare width and the link none, so a narrow pane shortens the path in
    // its middle.
    layout->addWidget(path, 1);
    layout->addSpacing(8);
    layout->addWidget(show);
    return line;
}

QWidget* rows(const InspectorBlock::Rows& block, const Localizer& localizer) {
    QVBoxLayout* layout = nullptr;
    QWidget* stack = column(rowSpacing, layout);
    for (std::size_t index = 0; index < block.rows.size(); ++index) {
        const InspectorKeyValue& row = block.rows[index];
        layout->addWidget(new KeyValueRow(displayed(row.key), displayed(row.value)));
        // The badge row is added right after the first row: rows A and B with a class give A,
        // class, B. It hangs on that first row, so a block with no rows shows no badge.
        if (index == 0 && block.shownClass) {
            auto* classRow = new QWidget;
            auto* line = new QHBoxLayout(classRow);
            line->setContentsMargins(0, 0, 0, 0);
            line->addWidget(screenText(Theme::bodyFont(), Theme::inkSecondary(), TextWrap::oneLine,
                                       displayed(block.classKey.value_or("")), Selectable::byMouse));
            // The stretch pushes the badge to the right edge, away from its key.
            line->addStretch();
            line->addWidget(new ClassBadge(ClassStyle::forShown(*block.shownClass), localizer));
            layout->addWidget(classRow);
        }
    }
    return stack;
}

QWidget* evidenceRow(const InspectorEvidence& evidence) {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    QVBoxLayout* texts = nullptr;
    QWidget* lines = column(1, texts);
    texts->addWidget(
        screenText(Theme::bodyFont(), Theme::ink(), TextWrap::wraps, displayed(evidence.title), Selectable::byMouse));
    if (evidence.detail) {
        QLabel* detail = screenText(Theme::captionFont(), Theme::inkSecondary(), TextWrap::wraps,
                                    displayed(*evidence.detail), Selectable::byMouse);
        capLines(*detail, 3);
        texts->addWidget(detail);
    }
    // Low confidence, like any level other than high and medium, falls through to slate. The tint
    // below makes the same choice, so the two must change together.
    const QColor colour = evidence.confidence == Confidence::high     ? Theme::success()
                          : evidence.confidence == Confidence::medium ? Theme::warning()
                                                                      : Theme::slate();
    const QColor tint = evidence.confidence == Confidence::high     ? Theme::successTint()
                        : evidence.confidence == Confidence::medium ? Theme::warningTint()
                                                                    : Theme::slateTint();
    layout->addWidget(lines, 1);
    layout->addWidget(capsule(displayed(evidence.confidenceText), Theme::systemFont(10, QFont::DemiBold), colour, tint),
                      0, Qt::AlignTop);
    return row;
}

// The heading comes first when there is one, then all plain lines, then all evidence rows. Without
// a heading nothing is added in its place, so no gap is left above the first line.
QWidget* section(const InspectorBlock::Section& block) {
    QVBoxLayout* layout = nullptr;
    QWidget* stack = column(sectionSpacing, layout);
    if (block.heading) {
        auto* heading = new HeadingLabel(displayed(*block.heading));
        Theme::styleText(*heading, Theme::bodyStrongFont(), Theme::ink());
        layout->addWidget(heading);
    }
    for (const InspectorLine& line : block.lines) layout->addWidget(lineView(line));
    for (const InspectorEvidence& evidence : block.evidence) layout->addWidget(evidenceRow(evidence));
    return stack;
}

QWidget* duplicate(const InspectorBlock::Duplicate& block) {
    auto* card = new Outlined(10);
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(8);

    auto* top = new QHBoxLayout;
    auto* title = new HeadingLabel(displayed(block.title));
    Theme::styleText(*title, Theme::bodyStrongFont(), Theme::ink());
    top->addWidget(title, 1);
    // The tag's colour follows verified, while its wording comes ready-made in status; whoever
    // fills the block keeps the two in agreement.
    top->addWidget(capsule(displayed(block.status), Theme::systemFont(11, QFont::DemiBold),
                           block.verified ? Theme::success() : Theme::warning(),
                           block.verified ? Theme::successTint() : Theme::warningTint()));
    layout->addLayout(top);

    // Column 0 holds the row labels, column 1 the archive copy and column 2 the file that stays.
    // Rows 0 to 4 are heads, size, hash, metadata and location; the corner at row 0, column 0
    // stays empty.
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(6);
    const auto cell = [](const std::string& text, const QFont& font, const QColor& colour) {
        return screenText(font, colour, TextWrap::wraps, displayed(text), Selectable::byMouse);
    };
    const QFont caption = Theme::captionFont();
    const QFont head = Theme::captionStrongFont();
    const auto rowLabel = [&](const std::string& text) { return cell(text, caption, Theme::inkSecondary()); };
    grid->addWidget(cell(block.archiveHead, head, Theme::ink()), 0, 1);
    grid->addWidget(cell(block.survivorHead, head, Theme::ink()), 0, 2);
    grid->addWidget(rowLabel(block.sizeLabel), 1, 0);
    grid->addWidget(cell(block.archiveSize, caption, Theme::ink()), 1, 1);
    grid->addWidget(cell(block.survivorSize, caption, Theme::ink()), 1, 2);
    grid->addWidget(rowLabel(block.hashLabel), 2, 0);
    grid->addWidget(cell(block.archiveHash, monospaced(), Theme::ink()), 2, 1);
    // Built as an inspector line to get the check mark and the success colour, so this hash is in
    // the caption font while the archive's is monospaced. The mark doesn't depend on verified,
    // which is about metadata.
    grid->addWidget(
        lineView({.text = block.survivorHash, .tone = InspectorTone::captionSuccess, .symbol = "checkmark"}), 2, 2);
    grid->addWidget(rowLabel(block.metadataLabel), 3, 0);
    grid->addWidget(cell(block.archiveMetadata, caption, Theme::ink()), 3, 1);
    QLabel* differences = cell(block.survivorMetadata, caption, Theme::ink());
    // A long list of differences is held to three lines so that it can't stretch the card.
    capLines(*differences, 3);
    grid->addWidget(differences, 3, 2);
    grid->addWidget(rowLabel(block.locationLabel), 4, 0);
    // Locations are cut in the middle rather than wrapped, so each stays on one line with its
    // start and end readable. The number in each pair is the grid column.
    for (const auto& [text, position] : {std::pair{block.archiveLocation, 1}, std::pair{block.survivorLocation, 2}}) {
        grid->addWidget(new MiddleElidedLabel(displayed(text), caption, Theme::ink()), 4, position);
    }
    // Equal stretch shares spare width evenly between the two files, while the label column gets
    // none of it.
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(2, 1);
    layout->addLayout(grid);
    layout->addWidget(cell(block.footnote, caption, Theme::inkSecondary()));
    return card;
}

}  // namespace

// The caller takes over the returned widget, which has no parent yet.
QWidget* InspectorBlockView::make(const InspectorBlock& block, const Context& context) {
    return std::visit(
        [&context](const auto& value) -> QWidget* {
            using Kind = std::decay_t<decltype(value)>;
            // Each branch is compiled only for its own kind. A kind added to the variant needs a
            // branch here: without one the lambda can still compile, but would end without
            // returning a widget.
            if constexpr (std::is_same_v<Kind, InspectorBlock::Header>) return header(value);
            if constexpr (std::is_same_v<Kind, InspectorBlock::Location>) return location(value, context);
            if constexpr (std::is_same_v<Kind, InspectorBlock::Rows>) return rows(value, context.localizer);
            if constexpr (std::is_same_v<Kind, InspectorBlock::Divider>) return divider();
            if constexpr (std::is_same_v<Kind, InspectorBlock::Section>) return section(value);
            if constexpr (std::is_same_v<Kind, InspectorBlock::Duplicate>) return duplicate(value);
        },
        block.value);
}

}  // namespace qm
