// The two ways out of an unreadable settings file, and the protection rules' switches.
#include <utility>

#include "app/model/AppModel.h"
#include "app/model/Attempt.h"
#include "app/model/WorkerFlow.h"
#include "core/catalog/L.h"

namespace qm {

// Storing the snapshot's problem, or its absence, decides whether startScan may run: it refuses
// while settingsProblem_ is set. The selection is pruned last, with both already in force.
void AppModel::takeSettings(SettingsStore::Snapshot snapshot) {
    setSettings(std::move(snapshot.settings));
    setSettingsProblem(std::move(snapshot.problem));
    pruneSelection();
}

// The file is read again on a worker and the model changes only in the second callback; done runs
// whether or not the reload threw.
void AppModel::retrySettings(Done done) {
    WorkerFlow::run(
        this,
        [store = services_.settingsStore] {
            store->reload();
            return store->snapshot();
        },
        [this, done = std::move(done)](WorkOutcome<SettingsStore::Snapshot> outcome) {
            if (auto failure = outcome.failure()) {
                setAlert(L::alert::settingsStillUnreadable(*failure));
            } else {
                takeSettings(std::move(outcome.value()));
                // A reload that did not throw can still bring a problem in its snapshot, which
                // takeSettings has just stored.
                if (settingsProblem_) setAlert(L::alert::settingsStillUnreadable(*settingsProblem_));
            }
            if (done) done();
        });
}

void AppModel::resetSettings(Done done) {
    struct Reset {
        Attempt<std::string> setAside;
        SettingsStore::Snapshot snapshot;
    };
    WorkerFlow::run(
        this,
        [store = services_.settingsStore] {
            // A failure to set the file aside is kept as a value, so the snapshot is still taken
            // and reaches the model with it.
            Reset reset{attempt([&] { return store->setAsideUnreadableSettings(); }), {}};
            reset.snapshot = store->snapshot();
            return reset;
        },
        [this, done = std::move(done)](WorkOutcome<Reset> outcome) {
            if (auto failure = outcome.failure()) {
                setAlert(L::alert::settingsResetFailed(*failure));
                if (done) done();
                return;
            }
            Reset& reset = outcome.value();
            if (reset.setAside.failure) {
                setAlert(L::alert::settingsResetFailed(*reset.setAside.failure));
            } else {
                const std::string& setAside = *reset.setAside.value;
                // Shows the file name alone: "/a/b.json" gives "b.json". Without a slash, npos + 1
                // wraps to 0 and the whole text stays.
                setAlert(L::alert::settingsResetToDefaults(setAside.substr(setAside.rfind('/') + 1)));
            }
            // Taken after a failed set-aside too, so the model matches the store either way.
            takeSettings(std::move(reset.snapshot));
            if (done) done();
        },
        WorkerFlow::AtQuit::keep);
}

void AppModel::setProtectionRule(const std::string& ruleID, bool on) {
    AppSettings changed = settings_;
    changed.protectionRuleOverrides[ruleID] = on;
    assign(settings_, std::move(changed), &AppModel::settingsChanged, Notify::always);
    // Queues this one override, not a copy of settings_. If the write fails, saveSettings returns
    // the model to the stored settings.
    saveSettings([ruleID, on](AppSettings& saved) { saved.protectionRuleOverrides[ruleID] = on; });
    if (on) {
        reapplyProtection();
    } else {
        // Reapplying never lifts protection: what the rule protected stays so until a rescan.
        setAlert(L::alert::protectionRuleTurnedOff());
    }
}

}  // namespace qm
