#pragma once

#include <QScrollArea>

class QVBoxLayout;

namespace qm {

class ScreenHeader;

// The frame of a settings screen: a vertical scroll view with its scroll bar always shown,
// holding one column, 16 px between its parts and 20 px inside every edge, the header first.
class SettingsPage : public QScrollArea {
    Q_OBJECT

public:
    explicit SettingsPage(QWidget* parent = nullptr);

    ScreenHeader& header() { return *header_; }
    // Where the screen's cards go, below the header; the column ends with a stretch.
    void addPart(QWidget* part);
    // The room between two parts, 16 px unless a screen sets its own.
    void setPartSpacing(int spacing);

private:
    QVBoxLayout* column_;
    ScreenHeader* header_;
};

}  // namespace qm
