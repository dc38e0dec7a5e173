// The interface language: switched on the GUI thread, its file written on a worker.
#include "app/model/AppModel.h"
#include "app/model/Localizer.h"
#include "app/model/WorkerFlow.h"
#include "core/catalog/L.h"

namespace qm {

void AppModel::chooseLanguage(LanguageChoice choice, Done done) {
    services_.localizer->setChoice(choice);
    languageSaves_->queue(choice);
    WorkerFlow::run(
        this, [saves = languageSaves_] { saves->writeNewest(); },
        [this, done = std::move(done)](WorkOutcome<void> saved) {
            // The language has switched already; only keeping it for the next start failed.
            if (auto failure = saved.failure()) setAlert(L::alert::settingsSaveFailed(*failure));
            if (done) done();
        },
        WorkerFlow::AtQuit::keep);
}

}  // namespace qm
