#pragma once

#include <vector>

#include <QPointer>

#include "app/ui/kit/SettingsPage.h"
#include "app/ui/settings/SpotlightRebuildSheet.h"

class QLabel;
class QVBoxLayout;

namespace qm {

class AppModel;
class Card;
class SpotlightVolumeCard;
class SymbolTextLabel;

// "Spotlight": what is known of each volume's Spotlight index, the outcome of the last rebuild
// request, and six notes. Reads the volumes again each time it is shown; a rebuild of one named
// volume is asked in a sheet and requested by the model.
class SpotlightScreen final : public SettingsPage {
    Q_OBJECT

public:
    explicit SpotlightScreen(AppModel& model, QWidget* parent = nullptr);

    SymbolTextLabel& messageLabel() const { return *message_; }
    QWidget& loadingRow() const { return *loading_; }
    std::vector<SpotlightVolumeCard*> cards() const;
    Card& notesCard() const { return *notes_; }
    // The rebuild question on screen; none while closed.
    SpotlightRebuildSheet* confirmation() const { return confirming_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void retranslate();
    void followMessage();
    void followLoading();
    void followVolumes();
    void confirmRebuild(const VolumeInfo& volume);

    AppModel& model_;
    SymbolTextLabel* message_;
    QWidget* loading_;
    QLabel* loadingText_;
    QWidget* volumes_;
    QVBoxLayout* volumeStack_;
    Card* notes_;
    QLabel* notesTitle_;
    std::vector<QLabel*> noteLines_;
    QPointer<SpotlightRebuildSheet> confirming_;
};

}  // namespace qm
