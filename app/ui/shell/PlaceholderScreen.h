#pragma once

#include <QWidget>

#include "core/catalog/LocalizedMessage.h"

namespace qm {

class Localizer;
class ScreenHeader;

// A screen of the main window whose content is not part of this build: its title on the page
// background and nothing else, so no screen ever shows made-up content.
class PlaceholderScreen final : public QWidget {
    Q_OBJECT

public:
    PlaceholderScreen(Localizer& localizer, LocalizedMessage title, QWidget* parent = nullptr);

    QString title() const;

private:
    void retranslate();

    Localizer& localizer_;
    LocalizedMessage title_;
    ScreenHeader* header_;
};

}  // namespace qm
