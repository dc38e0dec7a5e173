#pragma once

#include <QWidget>

class QVBoxLayout;

namespace qm {

// The rounded container of a screen's sections: a white face with a hairline, or, dashed, a
// muted face with a dashed outline for what stands apart. It takes the width it is offered and
// stacks its content from the leading edge. A section that is a card derives from it.
class Card : public QWidget {
    Q_OBJECT

public:
    explicit Card(bool dashed, QWidget* parent = nullptr);

    bool dashed() const { return dashed_; }
    // A card whose standing changes (access granted or not) redraws its outline in place.
    void setDashed(bool dashed);
    // Where the content goes: 10 px between items, 16 px inside the edge.
    QVBoxLayout& content() { return *content_; }

    static constexpr qreal cornerRadius = 10;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool dashed_;
    QVBoxLayout* content_;
};

}  // namespace qm
