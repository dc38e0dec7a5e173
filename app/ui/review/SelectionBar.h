#pragma once

#include "app/ui/kit/SelectionFooter.h"

namespace qm {

class AppModel;

// The bar along the bottom of the review: how many candidates are selected and about how much
// space they hold, whether they go to the Trash, and the selection's three actions.
class SelectionBar final : public SelectionFooter {
    Q_OBJECT

public:
    explicit SelectionBar(AppModel& model, QWidget* parent = nullptr);

    ThemedButton& selectRecommendedButton() { return leadingLink(0); }

private:
    void refresh();

    AppModel& model_;
};

}  // namespace qm
