#pragma once

#include <functional>
#include <string>
#include <vector>

#include <QWidget>

class QLabel;
class QVBoxLayout;

namespace qm {

class AppModel;
class ThemedButton;

// An editable list of folder paths: title, note, Add (the folder panel) and a Remove link on
// every row. It never changes the settings: Add and Remove hand the path to its owner, Remove
// always the stored path, never the "~" form shown.
class PathList final : public QWidget {
    Q_OBJECT

public:
    using PathAction = std::function<void(const std::string&)>;

    PathList(AppModel& model, PathAction add, PathAction remove, QWidget* parent = nullptr);

    // Rendered texts and the paths in the owner's order.
    void setContent(const QString& title, const QString& note, const std::vector<std::string>& paths);

    ThemedButton& addButton() const { return *add_; }
    // The Remove link of each row, in the order of the paths.
    std::vector<ThemedButton*> removeButtons() const;
    // The paths as shown.
    QStringList shownPaths() const;

private:
    AppModel& model_;
    PathAction addPath_;
    PathAction removePath_;
    QLabel* title_;
    ThemedButton* add_;
    QLabel* note_;
    QWidget* rows_;
    QVBoxLayout* rowStack_;
    std::vector<std::string> paths_;
};

}  // namespace qm
