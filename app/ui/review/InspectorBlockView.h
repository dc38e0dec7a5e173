#pragma once

#include <functional>

#include <QString>

#include "app/ui/review/InspectorBlock.h"

class QWidget;

namespace qm {

class Localizer;

// Draws one block of the inspector's column as a widget, in the theme's fonts and colours.
class InspectorBlockView {
public:
    // The localizer of the class badge, and what the location line's button and context menu do
    // with the item's path.
    struct Context {
        const Localizer& localizer;
        std::function<void()> reveal;
        std::function<void()> copy;
        QString revealText;
        QString copyText;
    };

    static QWidget* make(const InspectorBlock& block, const Context& context);
};

}  // namespace qm
