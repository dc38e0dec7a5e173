/*
 * Turns one help block into parentless widgets, which the caller must place in a layout or
 * otherwise own. HelpBlockView::make picks a builder by the type held in the block's variant, and
 * the builders in the unnamed namespace assemble the composite blocks. Text is resolved through
 * the HelpController while building, and clicks go back to that same controller, so it must
 * outlive the build. Nothing here updates a widget later: a changed language or outcome shows only
 * when the block is made again.
 */
#include "app/ui/help/HelpBlockView.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "app/help/HelpAddresses.h"
#include "app/help/HelpController.h"
#include "app/ui/help/HelpContactBlock.h"
#include "app/ui/help/HelpRichText.h"
#include "app/ui/kit/ScreenText.h"
#include "app/ui/kit/SymbolLabel.h"
#include "app/ui/kit/Theme.h"
#include "app/ui/kit/ThemedButton.h"

namespace qm {

namespace {

SymbolLabel* symbolLabel(const char* name, const QColor& colour) {
    auto* label = new SymbolLabel(16);
    label->setSymbol(name, colour);
    return label;
}

// Bullets or numbered steps: a mark column, then each item's text.
QWidget* list(const HelpController& controller, const std::vector<HelpText>& items, bool numbered) {
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    // The font measured is also the one the marks are drawn in, so the width fits. With 12 steps,
    // "12." is measured and "1." gets the same column; short lists still get 18 px.
    const QFont& markFont = numbered ? Theme::numberFont() : Theme::bodyFont();
    // One width for every number, so the full stops line up down the list.
    const int markWidth = std::max(18, QFontMetrics(markFont).horizontalAdvance(QString::number(items.size()) + "."));
    for (std::size_t position = 0; position < items.size(); ++position) {
        auto* mark = new QLabel(numbered ? QString::number(position + 1) + "." : QString("•"));
        Theme::styleText(*mark, markFont, Theme::inkSecondary());
        mark->setAlignment(Qt::AlignRight | Qt::AlignTop);
        if (numbered) {
            mark->setFixedWidth(markWidth);
        } else {
            mark->setAccessibleName({});
        }
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        // Top alignment keeps the mark beside the first line when the item's text wraps; the
        // text's stretch of 1 gives it all the width the mark leaves.
        row->addWidget(mark, 0, Qt::AlignTop);
        row->addWidget(new HelpRichText(controller, items[position]), 1);
        column->addLayout(row);
    }
    return box;
}

QWidget* callout(const HelpController& controller, const HelpBlock::Callout& block) {
    const bool caution = block.style == HelpCalloutStyle::caution;
    auto* box = new QWidget;
    // The style sheet selects by this name, so the background and rounded corners stay on the box
    // and are not inherited by the symbol and text inside it.
    box->setObjectName("helpCallout");
    box->setAttribute(Qt::WA_StyledBackground);
    box->setStyleSheet(QString("#helpCallout { background: %1; border-radius: 8px; }")
                           .arg((caution ? Theme::warningTint() : Theme::accentTint()).name()));
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(8);
    row->addWidget(caution ? symbolLabel("exclamationmark.triangle", Theme::warning())
                           : symbolLabel("info.circle", Theme::accent()),
                   0, Qt::AlignTop);
    row->addWidget(new HelpRichText(controller, block.text), 1);
    return box;
}

QWidget* link(HelpController& controller, const HelpBlock::Link& block) {
    // The title falls back in order: the block's own text, the topic's title, then the bare topic
    // id, so a link to an unknown topic still has a visible label.
    const std::string title =
        block.text ? controller.text(*block.text) : controller.topicTitle(block.topic).value_or(block.topic);
    auto* button = new ThemedButton(ButtonStyle::link, QString::fromStdString(title));
    button->setSymbol("arrow.right.circle");
    // The topic is copied into the handler because the click comes after this function returns,
    // when the block may be gone. The controller is the context object, so its destruction also
    // ends the connection.
    QObject::connect(button, &QPushButton::clicked, &controller,
                     [&controller, topic = block.topic] { controller.openTopic(topic); });
    return button;
}

// Empty for every target but the App Store one, so callers must accept a block without widgets.
std::vector<QWidget*> privacy(HelpController& controller) {
    if (controller.target() != HelpTarget::appStore) return {};
    auto* button = new ThemedButton(
        ButtonStyle::link, QString::fromStdString(controller.text(HelpText{HelpText::Label{"privacy.policy.button"}})));
    button->setSymbol("hand.raised");
    button->setToolTip(QString::fromUtf8(privacyPolicyURL.data(), privacyPolicyURL.size()));
    QObject::connect(button, &QPushButton::clicked, &controller, [&controller] { controller.openPrivacyPolicy(); });
    // The outcome is read once, at build time: a failure adds the second label only when the block
    // is built after it happened.
    if (controller.lastOutcome() != HelpActionOutcome::privacyFailed) return {button};
    auto* failure =
        new QLabel("Your browser didn't open. The policy's address is shown when you hold the pointer over the link.");
    Theme::styleText(*failure, Theme::captionFont(), Theme::warning());
    failure->setWordWrap(true);
    return {button, failure};
}

}  // namespace

std::vector<QWidget*> HelpBlockView::make(HelpController& controller, const HelpBlock& block) {
    // Each alternative compiles only its own branch. The last one has no type test, so a block
    // type added to the variant is drawn as the privacy link until it gets a branch above.
    return std::visit(
        [&](const auto& value) -> std::vector<QWidget*> {
            using Block = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<Block, HelpBlock::Heading>) {
                QLabel* heading = screenText(Theme::headingFont(), Theme::ink(), TextWrap::wraps,
                                             QString::fromStdString(controller.text(value.text)), Selectable::byMouse);
                heading->setContentsMargins(0, 8, 0, 0);
                return {heading};
            } else if constexpr (std::is_same_v<Block, HelpBlock::Paragraph>) {
                return {new HelpRichText(controller, value.text)};
            } else if constexpr (std::is_same_v<Block, HelpBlock::Bullets>) {
                return {list(controller, value.items, false)};
            } else if constexpr (std::is_same_v<Block, HelpBlock::Steps>) {
                return {list(controller, value.items, true)};
            } else if constexpr (std::is_same_v<Block, HelpBlock::Callout>) {
                return {callout(controller, value)};
            } else if constexpr (std::is_same_v<Block, HelpBlock::Link>) {
                return {link(controller, value)};
            } else if constexpr (std::is_same_v<Block, HelpBlock::Contact>) {
                return {new HelpContactBlock(controller)};
            } else {
                return privacy(controller);
            }
        },
        block.value);
}

}  // namespace qm
