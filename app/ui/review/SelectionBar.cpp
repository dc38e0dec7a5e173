/*
 * Fills the footer from the model's selection and passes its buttons' clicks to the model.
 * refresh() rewrites the texts from the model's current state on a change of selection, results,
 * flow, settings or language, so the click handlers draw nothing themselves.
 */
#include "app/ui/review/SelectionBar.h"

#include "app/model/AppModel.h"
#include "app/model/Localizer.h"
#include "app/ui/kit/ThemedButton.h"
#include "core/catalog/L.h"

namespace qm {

namespace {

// Only the selected candidates count towards the estimate: looking up the selected ids keeps a
// scan's every batch from copying all the results.
std::vector<Candidate> selectedCandidates(const SelectionModel& selection, const ScanResults& results) {
    std::vector<Candidate> candidates;
    candidates.reserve(selection.selected.size());
    for (const CandidateID& id : selection.selected) {
        const auto found = results.candidates.find(id);
        // An id that the results do not hold is passed over, so the list can be shorter than the
        // selection.
        if (found != results.candidates.end()) candidates.push_back(found->second);
    }
    return candidates;
}

}  // namespace

SelectionBar::SelectionBar(AppModel& model, QWidget* parent) : SelectionFooter(1, parent), model_(model) {
    connect(&selectRecommendedButton(), &QPushButton::clicked, this,
            [this] { model_.selectRecommended(std::nullopt); });
    connect(&clearButton(), &QPushButton::clicked, this, [this] { model_.clearSelection(); });
    connect(&reviewButton(), &QPushButton::clicked, this, [this] { model_.openPlanReview(); });
    for (auto signal :
         {&AppModel::selectionChanged, &AppModel::resultsChanged, &AppModel::flowChanged, &AppModel::settingsChanged}) {
        connect(&model_, signal, this, &SelectionBar::refresh);
    }
    connect(&model_.localizer(), &Localizer::choiceChanged, this, &SelectionBar::refresh);
    refresh();
}

// The count comes from the selected ids and the size from the candidates found for them: with 3
// ids of which 2 are found, the text says 3 and the estimate is given 2. An empty selection skips
// the estimate.
void SelectionBar::refresh() {
    const Localizer& localizer = model_.localizer();
    const SelectionModel& selection = model_.selection();
    const auto count = static_cast<std::int64_t>(selection.selected.size());
    const LocalizedMessage summary =
        count == 0
            ? L::roomfind::footerNoSelection()
            : L::roomfind::footerSelectionSummary(
                  count, selection.estimatedBytes(selectedCandidates(selection, model_.results())).decimalText());
    const LocalizedMessage note =
        std::holds_alternative<DeletionMethod::MoveToTrash>(model_.effectiveSettings().defaultMethod.value)
            ? L::roomfind::footerTrashNote()
            : L::roomfind::footerPermanentNote();
    // The last two arguments say that something is selected and that the model has no flow under
    // way; the second is why flowChanged is connected.
    showSelection(localizer, summary, note, count > 0, !model_.flow());
    ThemedButton& selectRecommended = selectRecommendedButton();
    selectRecommended.setText(localizer.qtext(L::roomfind::footerSelectRecommended()));
    selectRecommended.setToolTip(localizer.qtext(L::roomfind::footerSelectRecommendedHelp()));
}

}  // namespace qm
