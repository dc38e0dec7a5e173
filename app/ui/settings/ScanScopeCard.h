#pragma once

#include <functional>
#include <vector>

#include "app/ui/kit/Card.h"

#include "app/model/AppModel.h"

class QCheckBox;
class QComboBox;
class QLabel;

namespace qm {

class PathList;
class SymbolTextLabel;

// What the next scan covers and how it runs: four switches, the default removal method, the
// project folders, the folders never scanned, duplicate verification and the approved duplicate
// destinations. Each change goes into the model's settings at once and is saved as that one
// change, so changes made in quick succession all reach the file.
class ScanScopeCard final : public Card {
    Q_OBJECT

public:
    explicit ScanScopeCard(AppModel& model, QWidget* parent = nullptr);

    QCheckBox& autoScanToggle() const { return *autoScan_; }
    QCheckBox& deepScanToggle() const { return *deepScan_; }
    QCheckBox& lowDiskActivityToggle() const { return *lowIO_; }
    QCheckBox& systemFoldersToggle() const { return *systemFolders_; }
    QCheckBox& verifyDuplicatesToggle() const { return *verifyDuplicates_; }
    QComboBox& methodPicker() const { return *method_; }
    PathList& projectFolders() const { return *projectRoots_; }
    PathList& notScanned() const { return *excluded_; }
    PathList& duplicateDestinations() const { return *destinations_; }

private:
    using Field = bool& (*)(AppSettings&);
    using PathsField = std::vector<std::string>& (*)(AppSettings&);

    void refresh();
    void change(const AppModel::SettingsChange& edit);
    QCheckBox* makeToggle(Field field);
    PathList* makePathList(PathsField field);

    AppModel& model_;
    std::vector<std::pair<QCheckBox*, Field>> toggles_;
    SymbolTextLabel* title_;
    QCheckBox* autoScan_;
    QCheckBox* deepScan_;
    QCheckBox* lowIO_;
    QCheckBox* systemFolders_;
    QLabel* methodLabel_;
    QComboBox* method_;
    PathList* projectRoots_;
    PathList* excluded_;
    QCheckBox* verifyDuplicates_;
    PathList* destinations_;
    QLabel* nextScan_;
};

}  // namespace qm
