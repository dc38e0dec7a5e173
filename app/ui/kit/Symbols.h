#pragma once

#include <string>
#include <string_view>

#include <QColor>
#include <QPixmap>

namespace qm {

// The app's own drawings of the symbols the screens name ("lock.shield", "folder"...): one SVG
// each among the bundled resources, one colour, drawn at any size so they stay sharp at every
// scale. Widgets keep the name they show in their "symbol" property, so tests read names rather
// than pixels. GUI thread only.
class Symbols {
public:
    // Whether a drawing exists for the name.
    static bool has(std::string_view name);
    // The symbol in `colour`, `size` device-independent pixels square, for a screen of
    // `devicePixelRatio`. A name without a drawing gives "questionmark.square" instead, so a
    // missing drawing shows rather than leaving a hole.
    static QPixmap pixmap(std::string_view name, const QColor& colour, int size, qreal devicePixelRatio);
    // The resource the name is drawn from.
    static QString resourcePath(std::string_view name);
};

}  // namespace qm
