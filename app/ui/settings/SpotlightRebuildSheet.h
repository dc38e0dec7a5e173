#pragma once

#include <QDialog>

#include "core/fs/VolumeInfo.h"

class QCheckBox;
class QLabel;

namespace qm {

class AppModel;
class ThemedButton;
class WrappingCheckBox;

// The question before a Spotlight index rebuild of one named volume: what is affected, a box to
// tick that says so, and the authentications that follow. Request stays disabled until the box is
// ticked, while a request is pending and while the cleanup brake covers Spotlight; it is never the
// automatic default. Request hands the volume to the model and closes; Cancel and Escape close
// without a request.
class SpotlightRebuildSheet final : public QDialog {
    Q_OBJECT

public:
    SpotlightRebuildSheet(AppModel& model, VolumeInfo volume, QWidget* parent = nullptr);

    const VolumeInfo& volume() const { return volume_; }
    QLabel& titleLabel() const { return *title_; }
    QLabel& messageLabel() const { return *message_; }
    QCheckBox& understoodBox() const;
    QLabel& understoodLabel() const;
    ThemedButton& cancelButton() const { return *cancel_; }
    ThemedButton& requestButton() const { return *request_; }

private:
    void follow();

    AppModel& model_;
    VolumeInfo volume_;
    QLabel* title_;
    QLabel* message_;
    WrappingCheckBox* understood_;
    ThemedButton* cancel_;
    ThemedButton* request_;
};

}  // namespace qm
