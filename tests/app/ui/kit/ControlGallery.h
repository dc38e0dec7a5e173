#pragma once

#include <QWidget>

namespace qm {

class Localizer;

namespace testing {

// Every control of the kit in every state, in one window, for screenshots and for the keyboard
// and accessibility check. Texts come from the catalog through `localizer`, so the gallery shows
// the language chosen when it is built.
class ControlGallery final : public QWidget {
public:
    explicit ControlGallery(const Localizer& localizer);
};

}  // namespace testing
}  // namespace qm
