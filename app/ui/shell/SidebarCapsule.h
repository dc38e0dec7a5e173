#pragma once

#include <string>

#include <QWidget>

class QLabel;

namespace qm {

// A symbol and a one-line caption in a capsule of the accent tint: the sidebar footer's notes.
class SidebarCapsule final : public QWidget {
    Q_OBJECT

public:
    SidebarCapsule(const std::string& symbol, QWidget* parent = nullptr);

    void setText(const QString& text);
    QString text() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* text_;
};

}  // namespace qm
