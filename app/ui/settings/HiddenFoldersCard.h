#pragma once

#include <vector>

#include "app/ui/kit/Card.h"

class QCheckBox;
class QLabel;

namespace qm {

class AppModel;
class SymbolTextLabel;

// The hidden-folder review: what it reads, what it only measures and what it may offer, its
// switch and a note on what the current state means. The switch follows the model's setting;
// a click only asks the model to change it.
class HiddenFoldersCard final : public Card {
    Q_OBJECT

public:
    explicit HiddenFoldersCard(AppModel& model, QWidget* parent = nullptr);

    QCheckBox& toggle() const { return *toggle_; }
    QLabel& noteLabel() const { return *note_; }

private:
    void refresh();

    AppModel& model_;
    SymbolTextLabel* title_;
    QLabel* description_;
    std::vector<QLabel*> points_;
    QCheckBox* toggle_;
    QLabel* note_;
};

}  // namespace qm
