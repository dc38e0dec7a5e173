#pragma once

#include <QLabel>

namespace qm {

// A section's title: a label that accessibility announces as a heading, so a screen reader can
// move from section to section.
class HeadingLabel final : public QLabel {
    Q_OBJECT

public:
    explicit HeadingLabel(const QString& text, QWidget* parent = nullptr);
};

}  // namespace qm
