#pragma once

#include <QAbstractButton>

#include "core/catalog/LocalizedMessage.h"

namespace qm {

class Localizer;

// One tab of the class tab strip: its title, the hint "Ctrl+1".."Ctrl+5" in its bottom trailing corner,
// a white outlined face while selected. The title is measured in its semibold form whatever the
// selection, so selecting a tab moves and resizes nothing. Accessibility reads it as a page tab
// ("Re-creatable, Ctrl+2") with the selected state.
class ClassTab final : public QAbstractButton {
    Q_OBJECT

public:
    // `position` counts from 0; the hint shows it plus one.
    ClassTab(int position, LocalizedMessage title, LocalizedMessage help, const Localizer& localizer,
             QWidget* parent = nullptr);

    int position() const { return position_; }
    bool selected() const { return selected_; }
    void setSelected(bool selected);
    const QString& hint() const { return hint_; }

    static constexpr int idealWidth = 112;
    static constexpr int fixedHeight = 40;

    // Where the title and the hint are drawn: the hint's line in the bottom trailing corner, the
    // title centred above it, so a long title never runs into the hint.
    QRect titleRect() const;
    QRect hintRect() const;

    QSize sizeHint() const override;
    // As narrow as its title and its hint allow: the tab shrinks below its ideal width but never
    // cuts either.
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void render();

    int position_;
    LocalizedMessage title_;
    LocalizedMessage help_;
    const Localizer& localizer_;
    QString titleText_;
    QString hint_;
    bool selected_ = false;
};

}  // namespace qm
