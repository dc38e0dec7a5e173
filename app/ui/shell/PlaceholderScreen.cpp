/*
 * Shows one localized title on an otherwise empty page. The message is kept rather than its text,
 * so retranslate can resolve it again whenever the language choice changes; the constructor uses
 * the same method for the first text.
 */
#include "app/ui/shell/PlaceholderScreen.h"

#include <QLabel>
#include <QVBoxLayout>

#include "app/model/Localizer.h"
#include "app/ui/kit/ScreenHeader.h"

namespace qm {

PlaceholderScreen::PlaceholderScreen(Localizer& localizer, LocalizedMessage title, QWidget* parent)
    : QWidget(parent), localizer_(localizer), title_(std::move(title)), header_(new ScreenHeader({}, {})) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 20);
    column->addWidget(header_);
    // The stretch takes the remaining height and holds the header at the top.
    column->addStretch();
    header_->subtitleLabel().hide();
    retranslate();
    connect(&localizer_, &Localizer::choiceChanged, this, &PlaceholderScreen::retranslate);
}

QString PlaceholderScreen::title() const { return header_->titleLabel().text(); }

void PlaceholderScreen::retranslate() { header_->titleLabel().setText(localizer_.qtext(title_)); }

}  // namespace qm
