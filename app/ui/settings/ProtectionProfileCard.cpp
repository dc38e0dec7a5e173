/*
 * Lists the protection rules by category, each with a switch, under headers that open and close.
 * build() creates the widgets once from the rules present at construction, and refresh() then
 * writes texts, counts and switch states into them from the model's current settings, finding them
 * by category and rule id. Turning a rule on goes straight to the model, while turning one off
 * waits for a confirmation. In both cases the switch moves only when settingsChanged leads back to
 * refresh().
 */
#include "app/ui/settings/ProtectionProfileCard.h"

#include <algorithm>
#include <iterator>

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/model/AppModel.h"
#include "app/model/Localizer.h"
#include "app/ui/kit/AccessibleRole.h"
#include "app/ui/kit/CardRows.h"
#include "app/ui/kit/Confirmation.h"
#include "app/ui/kit/CountBadge.h"
#include "app/ui/kit/MiddleElidedLabel.h"
#include "app/ui/kit/ScreenText.h"
#include "app/ui/kit/SymbolTextLabel.h"
#include "app/ui/kit/Theme.h"
#include "core/catalog/L.h"
#include "core/protection/MusicProductionProfile.h"

namespace qm {

namespace {

// Gives the enabled rules over all rules of a group: five rules with two turned off read "3/5".
QString badgeText(const std::vector<ProtectionRule>& rules) {
    const auto on =
        std::count_if(rules.begin(), rules.end(), [](const ProtectionRule& rule) { return rule.isEnabled; });
    return QStringLiteral("%1/%2").arg(on).arg(rules.size());
}

}  // namespace

ProtectionProfileCard::ProtectionProfileCard(AppModel& model, QWidget* parent)
    : Card(false, parent),
      model_(model),
      title_(new SymbolTextLabel("lock.shield", Theme::cardTitleFont(), Theme::ink())),
      rulesOn_(screenText(Theme::captionFont(), Theme::secondaryText(), TextWrap::oneLine)),
      description_(screenText(Theme::captionFont(), Theme::secondaryText())) {
    // build() must run first, because refresh() fills only the widgets it finds in the two maps
    // and would otherwise leave the card blank.
    build();
    refresh();
    connect(&model_, &AppModel::settingsChanged, this, &ProtectionProfileCard::refresh);
    connect(&model_.localizer(), &Localizer::choiceChanged, this, &ProtectionProfileCard::refresh);
}

// Takes the built-in profile for the user's home directory, applies the settings' overrides and
// sorts the rules into groups. Both build() and refresh() use it, so they see the same grouping.
// Within a group the rules keep the profile's order.
std::vector<ProtectionProfileCard::RuleGroup> ProtectionProfileCard::ruleGroups(const AppModel& model) {
    const ProtectionProfile profile =
        model.settings().applyingOverrides(MusicProductionProfile::profile(model.user().homeDirectory));
    std::vector<RuleGroup> groups;
    // Walks the categories by number, from 0 up to and including explicitFile. That needs the
    // enumerators to run without gaps and explicitFile to stay last: a category added after it
    // would be left out of the card and its counts.
    for (int raw = 0; raw <= static_cast<int>(ProtectionCategory::explicitFile); ++raw) {
        const auto category = static_cast<ProtectionCategory>(raw);
        std::vector<ProtectionRule> rules;
        std::copy_if(profile.rules.begin(), profile.rules.end(), std::back_inserter(rules),
                     [category](const ProtectionRule& rule) { return rule.category == category; });
        // A category without rules gets no group, and so no empty header.
        if (!rules.empty()) groups.emplace_back(category, std::move(rules));
    }
    return groups;
}

void ProtectionProfileCard::build() {
    QVBoxLayout& column = content();
    column.addLayout(titleRow(title_, rulesOn_));
    column.addWidget(description_);

    for (const auto& [category, rules] : ruleGroups(model_)) {
        auto* disclosure = new QToolButton;
        disclosure->setCheckable(true);
        disclosure->setArrowType(Qt::RightArrow);
        disclosure->setAutoRaise(true);
        disclosure->setFocusPolicy(Qt::StrongFocus);
        setAccessibleRole(*disclosure, AccessibleRole::disclosure);
        auto* title = screenText(Theme::bodyFont(), Theme::ink(), TextWrap::oneLine);
        auto* badge = new CountBadge({});
        auto* header = new QHBoxLayout;
        header->addWidget(disclosure);
        header->addWidget(title);
        header->addStretch();
        header->addWidget(badge);
        column.addLayout(header);

        auto* body = new QWidget;
        auto* stack = new QVBoxLayout(body);
        stack->setContentsMargins(4 + 22, 0, 0, 0);
        stack->setSpacing(6);
        for (const ProtectionRule& rule : rules) {
            auto* toggle = new QCheckBox;
            toggle->setFont(Theme::bodyFont());
            QLabel* id = screenText(MiddleElidedLabel::monospaced(10), Theme::tertiaryText(), TextWrap::oneLine,
                                    QString::fromStdString(rule.id));
            id->setContentsMargins(22, 0, 0, 0);
            auto* row = new QVBoxLayout;
            row->setSpacing(1);
            row->addWidget(toggle);
            row->addWidget(id);
            stack->addLayout(row);
            // The row keeps its own copy of the rule because the groups being walked here are
            // temporary. switchClicked() later reads the state and the reason from that copy.
            rows_.emplace(rule.id, Row{toggle, rule});
            connect(toggle, &QCheckBox::clicked, this, [this, id = rule.id](bool on) { switchClicked(id, on); });
        }
        // Hidden explicitly so that it stays closed when the card is shown, in line with the
        // right-pointing arrow and the unchecked disclosure button.
        body->hide();
        column.addWidget(body);
        // The body is the connection's context object, so the connection ends with it and the
        // lambda can't reach a destroyed body.
        connect(disclosure, &QToolButton::toggled, body, [disclosure, body](bool open) {
            disclosure->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
            body->setVisible(open);
        });
        groups_.emplace(category, Group{disclosure, title, badge});
    }
}

void ProtectionProfileCard::refresh() {
    const Localizer& localizer = model_.localizer();
    title_->setText(localizer.qtext(L::settings::protectionProfileTitle()));
    description_->setText(localizer.qtext(L::settings::protectionProfileDescription()));
    std::int64_t on = 0;
    for (const auto& [category, rules] : ruleGroups(model_)) {
        const auto found = groups_.find(category);
        // A category that had no rules at construction has no widgets to fill, and its rules don't
        // enter the total either.
        if (found == groups_.end()) continue;
        const QString title = localizer.qtext(qm::title(category));
        found->second.title->setText(title);
        found->second.disclosure->setAccessibleName(title);
        found->second.badge->setText(badgeText(rules));
        for (const ProtectionRule& rule : rules) {
            // Counted before the row is looked up, so the total agrees with the badges, which
            // count the group's rules and not its rows.
            on += rule.isEnabled ? 1 : 0;
            const auto row = rows_.find(rule.id);
            if (row == rows_.end()) continue;
            // The copy is renewed along with the switch; a stale one would make switchClicked()
            // set the switch back to an outdated state.
            row->second.rule = rule;
            row->second.toggle->setText(localizer.qtext(rule.reason));
            row->second.toggle->setChecked(rule.isEnabled);
        }
    }
    rulesOn_->setText(localizer.qtext(L::settings::protectionProfileRulesOn(on)));
}

void ProtectionProfileCard::switchClicked(const std::string& ruleID, bool on) {
    Row& row = rows_.at(ruleID);
    // The switch shows the model's answer, never the click itself.
    row.toggle->setChecked(row.rule.isEnabled);
    // Turning protection on needs no question, so the request goes out at once.
    if (on) {
        model_.setProtectionRule(ruleID, true);
        return;
    }
    // One question at a time: while a confirmation is pending, a click to turn off this or another
    // rule is dropped, after its switch has been set back.
    if (pendingDisable_) return;
    pendingDisable_ = row.rule;
    const Localizer& localizer = model_.localizer();
    const ConfirmationTexts texts{
        .title = localizer.qtext(L::settings::protectionTurnOffRuleTitle()),
        .message = localizer.qtext(L::settings::protectionTurnOffRuleMessage(row.rule.reason)),
        .confirm = localizer.qtext(L::settings::protectionTurnOffRuleConfirm()),
        .cancel = localizer.qtext(L::settings::protectionTurnOffRuleKeepOn()),
    };
    // The first callback makes the change and the second ends the pending state. That second one
    // is the only place that clears pendingDisable_, so it has to run however the question is
    // closed; otherwise later clicks to turn a rule off would be ignored. The rule's id is
    // captured by value because the question outlives this call.
    confirmation_ = openConfirmation(
        *this, texts, [this, ruleID] { model_.setProtectionRule(ruleID, false); },
        [this] {
            pendingDisable_.reset();
            confirmation_ = nullptr;
        });
}

// Returns null for an id that had no rule when build() ran.
QCheckBox* ProtectionProfileCard::ruleSwitch(const std::string& ruleID) const {
    const auto found = rows_.find(ruleID);
    return found == rows_.end() ? nullptr : found->second.toggle;
}

// Null for a category without a group, which callers must check; the same goes for
// groupDisclosure().
CountBadge* ProtectionProfileCard::groupBadge(ProtectionCategory category) const {
    const auto found = groups_.find(category);
    return found == groups_.end() ? nullptr : found->second.badge;
}

QToolButton* ProtectionProfileCard::groupDisclosure(ProtectionCategory category) const {
    const auto found = groups_.find(category);
    return found == groups_.end() ? nullptr : found->second.disclosure;
}

}  // namespace qm
