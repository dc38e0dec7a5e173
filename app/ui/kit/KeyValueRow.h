#pragma once

#include <QWidget>

class QLabel;

namespace qm {

// One fact as a line: the key at the left in the secondary colour, the value at the right, which
// wraps with its lines aligned right and can be selected and copied. Both texts are shown as
// given (already rendered).
class KeyValueRow final : public QWidget {
    Q_OBJECT

public:
    KeyValueRow(const QString& key, const QString& value, QWidget* parent = nullptr);

    QLabel& keyLabel() { return *key_; }
    QLabel& valueLabel() { return *value_; }

private:
    QLabel* key_;
    QLabel* value_;
};

}  // namespace qm
