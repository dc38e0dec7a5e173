#pragma once

#include <string>

#include <QColor>
#include <QWidget>

class QHBoxLayout;
class QLabel;

namespace qm {

class SymbolLabel;

// The status column of a put-back row: a badge (symbol and text on a capsule of a tint), a plain
// label (symbol and text in the secondary colour), or a moving bar with a text while the item is
// being put back. One line, never cut: it keeps its ideal size.
class PutBackStatus final : public QWidget {
    Q_OBJECT

public:
    enum class Form { badge, plain, busy };
    struct Look {
        Form form;
        std::string symbol;  // none for `busy`
        QString text;
        QColor ink;
        QColor tint;  // the capsule's, for `badge`
        bool operator==(const Look&) const = default;
    };

    explicit PutBackStatus(const Look& look, QWidget* parent = nullptr);

    // Shows another look in place (Put Back All turns every row busy at once); the same look
    // changes nothing.
    void setLook(const Look& look);

    const Look& look() const { return look_; }
    QString text() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void showLook(const Look& look);

    Look look_;
    QLabel* text_;
    SymbolLabel* badgeSymbol_;
    SymbolLabel* plainSymbol_;
    QWidget* busy_;
};

}  // namespace qm
