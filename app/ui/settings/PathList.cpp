/*
 * Shows a list of paths that its owner supplies and reports the owner's edits back through two
 * callbacks. Add opens the folder chooser and passes on the folder it returns; Remove passes on
 * the path of its row. The list doesn't change until the owner calls setContent() again, which
 * must also be called after a language change, as nothing here listens to the localizer.
 */
#include "app/ui/settings/PathList.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include "app/model/AppModel.h"
#include "app/model/Localizer.h"
#include "app/ui/kit/ClearRows.h"
#include "app/ui/kit/MiddleElidedLabel.h"
#include "app/ui/kit/ScreenText.h"
#include "app/ui/kit/Theme.h"
#include "app/ui/kit/ThemedButton.h"
#include "core/base/AbbreviatedPath.h"
#include "core/catalog/L.h"

namespace qm {

PathList::PathList(AppModel& model, PathAction add, PathAction remove, QWidget* parent)
    : QWidget(parent),
      model_(model),
      addPath_(std::move(add)),
      removePath_(std::move(remove)),
      title_(screenText(Theme::bodySemiboldFont(), Theme::ink(), TextWrap::oneLine)),
      add_(new ThemedButton(ButtonStyle::link, {})),
      note_(screenText(Theme::captionFont(), Theme::secondaryText())),
      rows_(new QWidget),
      rowStack_(new QVBoxLayout(rows_)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 4, 0, 0);
    column->setSpacing(4);
    auto* header = new QHBoxLayout;
    header->addWidget(title_);
    header->addStretch();
    header->addWidget(add_);
    column->addLayout(header);
    column->addWidget(note_);
    rowStack_->setContentsMargins(0, 0, 0, 0);
    rowStack_->setSpacing(4);
    column->addWidget(rows_);
    connect(add_, &QPushButton::clicked, this, [this] {
        const auto& chooser = model_.services().folderChooser;
        // Without a folder chooser among the services, Add does nothing.
        if (!chooser) return;
        // The answer may come after this list has been destroyed, so the callback holds a
        // QPointer, which turns null by then. An answer without a path leaves the list as it was.
        chooser->chooseFolder(model_.localizer().text(L::common::add()), model_.user().homeDirectory,
                              [self = QPointer<PathList>(this)](std::optional<std::string> path) {
                                  if (self && path) self->addPath_(*path);
                              });
    });
}

void PathList::setContent(const QString& title, const QString& note, const std::vector<std::string>& paths) {
    const Localizer& localizer = model_.localizer();
    title_->setText(title);
    note_->setText(note);
    add_->setText(localizer.qtext(L::common::add()));
    // The link's text is the same in each list, so the description tells a screen reader which
    // list it adds to.
    add_->setAccessibleDescription(title);
    // With the same paths in the same order the rows are kept and only their Remove texts are
    // renewed, since the paths read alike in each language. Keeping the widgets also keeps the
    // keyboard focus on a row's link.
    if (paths == paths_ && rowStack_->count() == static_cast<int>(paths.size())) {
        for (ThemedButton* remove : removeButtons()) remove->setText(localizer.qtext(L::common::remove()));
        return;
    }
    paths_ = paths;
    clearRows(*rowStack_);
    const std::string& home = model_.user().homeDirectory;
    // Rows stand in the stored order; a path stored twice gets two rows that remove it alike.
    for (const std::string& path : paths_) {
        auto* row = new QWidget;
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->addWidget(new MiddleElidedLabel(QString::fromStdString(abbreviatedPath(path, home)),
                                              MiddleElidedLabel::monospaced(11), Theme::ink()),
                        1);
        auto* remove = new ThemedButton(ButtonStyle::link, localizer.qtext(L::common::remove()));
        remove->setAccessibleDescription(QString::fromStdString(path));
        line->addWidget(remove);
        // The path is captured by value: paths_ is replaced on a later setContent(), and a
        // reference into it would dangle.
        connect(remove, &QPushButton::clicked, this, [this, path] { removePath_(path); });
        rowStack_->addWidget(row);
    }
}

// Relies on each row holding exactly one button; a second one would make the lookup ambiguous.
std::vector<ThemedButton*> PathList::removeButtons() const {
    std::vector<ThemedButton*> buttons;
    for (int index = 0; index < rowStack_->count(); ++index) {
        buttons.push_back(rowStack_->itemAt(index)->widget()->findChild<ThemedButton*>());
    }
    return buttons;
}

QStringList PathList::shownPaths() const {
    QStringList shown;
    for (int index = 0; index < rowStack_->count(); ++index) {
        shown << rowStack_->itemAt(index)->widget()->findChild<MiddleElidedLabel*>()->fullText();
    }
    return shown;
}

}  // namespace qm
