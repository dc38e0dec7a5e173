#pragma once

#include <QLabel>

#include "app/help/HelpCatalog.h"

namespace qm {

class HelpController;

// A help text as one wrapping, selectable paragraph: the written pieces as they are, each quoted
// interface label in the interface language and in semibold, nothing added around it.
class HelpRichText final : public QLabel {
    Q_OBJECT

public:
    HelpRichText(const HelpController& controller, const HelpText& text, QWidget* parent = nullptr);

    // The paragraph as rich text. Written pieces and labels are escaped first, so a "<b>" in an
    // article shows as written instead of turning into markup.
    static QString html(const HelpController& controller, const HelpText& text);
};

}  // namespace qm
