#include "app/ui/kit/KeyValueRow.h"

#include <QHBoxLayout>
#include <QLabel>

#include "app/ui/kit/Theme.h"

namespace qm {

KeyValueRow::KeyValueRow(const QString& key, const QString& value, QWidget* parent)
    : QWidget(parent), key_(new QLabel(key, this)), value_(new QLabel(value, this)) {
    Theme::styleText(*key_, Theme::bodyFont(), Theme::inkSecondary());
    Theme::styleText(*value_, Theme::bodyFont(), Theme::ink());
    key_->setTextFormat(Qt::PlainText);
    value_->setTextFormat(Qt::PlainText);
    key_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    key_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    value_->setWordWrap(true);
    value_->setAlignment(Qt::AlignRight | Qt::AlignTop);
    // Selectable by mouse only: the row is no stop for Tab.
    value_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    value_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // Both texts share a font and start at the top, so they share their first baseline. No
    // alignment on the items: it would keep the value at one line's height when it wraps.
    row->addWidget(key_);
    row->addSpacing(12);
    row->addWidget(value_, 1);
}

}  // namespace qm
