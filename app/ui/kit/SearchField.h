#pragma once

#include <QWidget>

class QLineEdit;

namespace qm {

class SymbolLabel;
class ThemedButton;

// A rounded search box: a magnifying glass, a plain text field and, while there is text, a
// button that clears it. Escape empties the field and leaves it. Edits by the user are reported
// through `edited`; setText never reports back.
class SearchField final : public QWidget {
    Q_OBJECT

public:
    static constexpr int height = 28;
    static constexpr int minimumWidth = 200;
    static constexpr int maximumWidth = 572;

    explicit SearchField(QWidget* parent = nullptr);

    // The placeholder, which is also the field's accessible name.
    void setPrompt(const QString& prompt);
    void setClearText(const QString& text);
    QString text() const;
    void setText(const QString& text);
    // Moves the keyboard focus into the field.
    void focusField();

    QLineEdit& field() { return *field_; }
    ThemedButton& clearButton() { return *clear_; }

signals:
    void edited(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void showClearButton();

    SymbolLabel* glass_;
    QLineEdit* field_;
    ThemedButton* clear_;
};

}  // namespace qm
