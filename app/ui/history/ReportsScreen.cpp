/*
 * Lists the model's report paths as rows under a title, or shows a single text when there are
 * none. Control goes round through the model: reload only asks it to load the reports, and refresh
 * builds the texts and rows from the list it holds at that moment. Rows are not updated one by
 * one; each refresh replaces them together.
 */
#include "app/ui/history/ReportsScreen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "app/model/AppModel.h"
#include "app/model/Localizer.h"
#include "app/ui/history/ReportOpener.h"
#include "app/ui/kit/Card.h"
#include "app/ui/kit/ClearRows.h"
#include "app/ui/kit/ScreenHeader.h"
#include "app/ui/kit/ScreenText.h"
#include "app/ui/kit/SymbolLabel.h"
#include "app/ui/kit/Theme.h"
#include "app/ui/kit/ThemedButton.h"
#include "app/ui/kit/Workspace.h"
#include "core/catalog/L.h"
#include "core/settings/SettingsStore.h"

namespace qm {

ReportsScreen::ReportsScreen(AppModel& model, Workspace& workspace, QWidget* parent)
    : HistoryScreen(model, workspace, parent),
      card_(new Card(false)),
      empty_(screenText(Theme::bodyFont(), Theme::secondaryText())),
      list_(new QVBoxLayout) {
    card_->content().addWidget(empty_);
    list_->setContentsMargins(0, 0, 0, 0);
    list_->setSpacing(6);
    card_->content().addLayout(list_);
    addPart(card_);
    refreshOn(&AppModel::reportsChanged);
    // Fills the screen at once from what the model already holds, before any change is signalled.
    refresh();
}

void ReportsScreen::reload() { model_.loadReports(); }

void ReportsScreen::refresh() {
    const Localizer& localizer = model_.localizer();
    header().titleLabel().setText(localizer.qtext(L::history::reportsTitle()));
    header().subtitleLabel().setText(localizer.qtext(L::history::reportsSubtitle()));
    empty_->setText(localizer.qtext(L::history::reportsEmpty()));
    empty_->setVisible(model_.reports().empty());

    // The layout and rows_ are emptied together and filled in the same loop, so both describe the
    // same rows in the same order. Label and button pointers taken from rows() must not be kept
    // across a refresh.
    clearRows(*list_);
    rows_.clear();
    for (const std::string& path : model_.reports()) {
        auto* row = new QWidget;
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(8);
        auto* symbol = new SymbolLabel(13);
        symbol->setSymbol("doc.text", Theme::secondaryText());
        // Long names are not shortened: they wrap.
        auto* name = screenText(Theme::bodyFont(), Theme::ink());
        name->setText(QString::fromStdString(reportName(path)));
        auto* open = new ThemedButton(ButtonStyle::link, localizer.qtext(L::common::open()));
        auto* reveal = new ThemedButton(ButtonStyle::link, localizer.qtext(L::history::reportsReveal()));
        // The captions are the same in every row, so the report's name tells a screen reader user
        // which one a button acts on.
        for (ThemedButton* button : {open, reveal}) button->setAccessibleDescription(name->text());
        line->addWidget(symbol, 0, Qt::AlignVCenter);
        line->addWidget(name, 1, Qt::AlignVCenter);
        line->addWidget(open, 0, Qt::AlignVCenter);
        line->addWidget(reveal, 0, Qt::AlignVCenter);
        // The path is copied into the handler because the model's list may change after the loop,
        // while the reports folder is looked up at the click, so the current setting counts.
        connect(open, &QPushButton::clicked, this,
                [this, path] { openReport(*this, workspace_, model_.settingsStore()->reportsDirectory(), path); });
        connect(reveal, &QPushButton::clicked, this, [this, path] { workspace_.reveal(path); });
        list_->addWidget(row);
        rows_.push_back({path, name, open, reveal});
    }
}

}  // namespace qm
