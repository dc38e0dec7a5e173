#pragma once

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/ui/kit/Card.h"
#include "core/model/ProtectionCategory.h"
#include "core/model/ProtectionRule.h"

class QCheckBox;
class QLabel;
class QMessageBox;
class QToolButton;

namespace qm {

class AppModel;
class CountBadge;
class SymbolTextLabel;

// The Music Production profile as switches, one per rule, grouped by category in folding groups.
// The switches show what the model's settings say: turning one on goes to the model at once,
// turning one off asks first ("Turn off this protection rule?", Keep On being the cancel), and
// no switch changes until the model's settings do.
class ProtectionProfileCard final : public Card {
    Q_OBJECT

public:
    using RuleGroup = std::pair<ProtectionCategory, std::vector<ProtectionRule>>;

    explicit ProtectionProfileCard(AppModel& model, QWidget* parent = nullptr);

    // The profile for the model's home with the user's switches applied, grouped in the order of
    // the categories, each group in the profile's order; categories without a rule are left out.
    static std::vector<RuleGroup> ruleGroups(const AppModel& model);

    QCheckBox* ruleSwitch(const std::string& ruleID) const;
    QLabel& rulesOnLabel() const { return *rulesOn_; }
    CountBadge* groupBadge(ProtectionCategory category) const;
    QToolButton* groupDisclosure(ProtectionCategory category) const;
    // The rule waiting for the turn-off answer, and the question asking it.
    const std::optional<ProtectionRule>& pendingDisable() const { return pendingDisable_; }
    QMessageBox* turnOffConfirmation() const { return confirmation_; }

private:
    struct Group {
        QToolButton* disclosure;
        QLabel* title;
        CountBadge* badge;
    };
    struct Row {
        QCheckBox* toggle;
        ProtectionRule rule;
    };

    void build();
    void refresh();
    void switchClicked(const std::string& ruleID, bool on);

    AppModel& model_;
    SymbolTextLabel* title_;
    QLabel* rulesOn_;
    QLabel* description_;
    std::map<ProtectionCategory, Group> groups_;
    std::map<std::string, Row> rows_;
    std::optional<ProtectionRule> pendingDisable_;
    QMessageBox* confirmation_ = nullptr;
};

}  // namespace qm
