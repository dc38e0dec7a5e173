/*
 * Draws the coverage list by discarding its rows and building them again from the model whenever
 * the results or the language change. The constructor lays out the title, the empty-state text and
 * two bare stacks once, then calls refresh(), which fills them; after that the two signals drive
 * it. rowTexts() and failureTexts() read the texts back from the built widgets instead of the
 * model, so they rely on the shape refresh() gives each row.
 */
#include "app/ui/settings/CoverageCard.h"

#include <algorithm>

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "app/model/AppModel.h"
#include "app/model/Localizer.h"
#include "app/ui/kit/ClearRows.h"
#include "app/ui/kit/MiddleElidedLabel.h"
#include "app/ui/kit/ScreenText.h"
#include "app/ui/kit/SymbolTextLabel.h"
#include "app/ui/kit/Theme.h"
#include "core/base/AbbreviatedPath.h"
#include "core/catalog/L.h"

namespace qm {

CoverageCard::CoverageCard(AppModel& model, QWidget* parent)
    : Card(false, parent),
      model_(model),
      title_(new SymbolTextLabel("list.bullet.rectangle", Theme::cardTitleFont(), Theme::ink())),
      empty_(screenText(Theme::captionFont(), Theme::secondaryText())),
      rows_(new QVBoxLayout),
      failures_(new QVBoxLayout) {
    QVBoxLayout& column = content();
    column.addWidget(title_);
    column.addWidget(empty_);
    for (QVBoxLayout* stack : {rows_, failures_}) {
        stack->setSpacing(4);
        column.addLayout(stack);
    }
    connect(&model_, &AppModel::resultsChanged, this, &CoverageCard::refresh);
    connect(&model_.localizer(), &Localizer::choiceChanged, this, &CoverageCard::refresh);
    refresh();
}

void CoverageCard::refresh() {
    const Localizer& localizer = model_.localizer();
    const ScanResults& results = model_.results();
    title_->setText(localizer.qtext(L::settings::scopeCoverageTitle()));
    empty_->setText(localizer.qtext(L::settings::scopeCoverageEmpty()));
    empty_->setVisible(results.coverage.empty());

    // Old rows go first: refresh() appends, so without this every update during a scan would list
    // the locations again below the earlier ones.
    clearRows(*rows_);
    const std::string& home = model_.user().homeDirectory;
    for (const LocationCoverage& record : results.coverage) {
        // A record with a label message shows that text in the chosen language; one without shows
        // its path, shortened against the home directory.
        const auto label = record.labelMessage();
        const QString location =
            label ? localizer.qtext(*label) : QString::fromStdString(abbreviatedPath(record.path, home));
        auto* row = new QWidget;
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(12);
        line->addWidget(new MiddleElidedLabel(location, MiddleElidedLabel::monospaced(11), Theme::ink()), 1,
                        Qt::AlignTop);
        auto* status = screenText(Theme::captionFont(), Theme::secondaryText());
        // rowTexts() finds the status by this object name, so the two must change together.
        status->setObjectName("status");
        status->setText(localizer.qtext(record.status.summary()));
        status->setAlignment(Qt::AlignRight | Qt::AlignTop);
        // At most two lines: the label is as high as two lines of its font and no higher.
        status->setMaximumHeight(2 * status->fontMetrics().lineSpacing());
        line->addWidget(status, 1);
        rows_->addWidget(row);
    }

    clearRows(*failures_);
    // Copied into pairs so that the sort compares the source's identifier first and the message
    // second, whatever order the results hold them in.
    std::vector<std::pair<std::string, std::string>> failed;
    for (const auto& [source, message] : results.failed) failed.emplace_back(source.rawValue, message);
    std::sort(failed.begin(), failed.end());
    for (const auto& [source, message] : failed) {
        auto* line = screenText(Theme::captionFont(), Theme::red());
        line->setText(localizer.qtext(L::settings::scopeCoverageProviderFailed(source, message)));
        failures_->addWidget(line);
    }
}

QStringList CoverageCard::rowTexts() const {
    QStringList texts;
    for (int index = 0; index < rows_->count(); ++index) {
        QWidget* row = rows_->itemAt(index)->widget();
        texts << row->findChild<MiddleElidedLabel*>()->fullText() + " | " + row->findChild<QLabel*>("status")->text();
    }
    return texts;
}

QStringList CoverageCard::failureTexts() const {
    QStringList texts;
    for (int index = 0; index < failures_->count(); ++index) {
        // The cast holds because refresh() puts nothing but text labels into this stack.
        texts << static_cast<QLabel*>(failures_->itemAt(index)->widget())->text();
    }
    return texts;
}

}  // namespace qm
