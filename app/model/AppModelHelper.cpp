// The helper card's actions: status, connection test, install and uninstall.
#include <utility>

#include "app/model/AppModel.h"
#include "app/model/Attempt.h"
#include "app/model/WorkerFlow.h"
#include "core/catalog/L.h"
#include "core/privileged/HelperReply.h"

namespace qm {

namespace {

// The result line of a connection test, by the helper's answer.
struct TestResultOf {
    LocalizedMessage operator()(const PrivilegedResponse::Pong& pong) const {
        return L::model::helperTestAnswered(pong.version);
    }
    LocalizedMessage operator()(const PrivilegedResponse::Rejected& rejected) const {
        return L::model::helperTestRefused(HelperReply::message(rejected.reason));
    }
    // Overload resolution prefers the two exact non-template overloads, so this one takes every
    // other alternative of the response. It keeps std::visit exhaustive: an alternative added
    // later compiles and ends up here as an unexpected answer.
    template <typename Other>
    LocalizedMessage operator()(const Other&) const {
        return L::model::helperTestUnexpected();
    }
};

// What a registration change left: its outcome, and the status read afterwards.
struct Registration {
    Attempt<bool> change;  // true: the daemon waits for approval
    // Filled in even when the change failed, so the card can show where the registration really
    // stands.
    LocalizedMessage status;
};

// Runs on the worker for both install and uninstall. A failure of the change is kept in the result
// instead of ending the work, so the status is still read. A throw from status() is not caught
// here and reaches the callback as the failure of the whole outcome.
template <typename Change>
Registration changeRegistration(HelperConnecting& helper, Change&& change) {
    Registration registration{attempt([&] { return change(helper); }), {}};
    // Must follow the change; read earlier, it would describe the registration as it was before.
    registration.status = helper.status();
    return registration;
}

}  // namespace

// The worker gets its own copy of the helper pointer and touches no model state; the model is
// changed only in the callback. Done runs on success and on failure.
void AppModel::refreshHelperStatus(Done done) {
    WorkerFlow::run(
        this, [helper = services_.helper] { return helper->status(); },
        [this, done = std::move(done)](WorkOutcome<LocalizedMessage> outcome) {
            // A failed read replaces the old status with "unknown" rather than leaving a stale one
            // on the card.
            setHelperStatus(outcome.failure() ? L::model::helperStatusUnknown() : std::move(outcome.value()));
            if (done) done();
        });
}

void AppModel::testHelper(Done done) {
    WorkerFlow::run(
        this,
        [helper = services_.helper] {
            // Nothing is sent to a helper that is not installed and approved.
            if (!helper->isEnabled()) return L::model::helperTestNotInstalled();
            // A failed request becomes a value here, so it can be worded as "no answer" on the
            // worker. A throw from elsewhere in this work, such as isEnabled(), takes the other
            // route through outcome.failure() and gets the same wording.
            const auto answer = attempt([&] { return helper->perform(PrivilegedRequest{PrivilegedRequest::Ping{}}); });
            if (answer.failure) return L::model::helperTestNoAnswer(*answer.failure);
            return std::visit(TestResultOf{}, answer.value->value);
        },
        [this, done = std::move(done)](WorkOutcome<LocalizedMessage> outcome) {
            auto failure = outcome.failure();
            setHelperTestResult(failure ? L::model::helperTestNoAnswer(*failure) : std::move(outcome.value()));
            if (done) done();
        });
}

void AppModel::installHelper(Done done) {
    WorkerFlow::run(
        this,
        [helper = services_.helper] {
            return changeRegistration(*helper, [](HelperConnecting& daemon) { return daemon.registerDaemon(); });
        },
        [this, done = std::move(done)](WorkOutcome<Registration> outcome) {
            // Reached when the work failed outside the change itself, for example while reading
            // the status. There is no Registration to read then, so the shown status stays as it
            // was.
            if (auto failure = outcome.failure()) {
                setAlert(L::alert::helperRegisterFailed(*failure));
                if (done) done();
                return;
            }
            Registration& registration = outcome.value();
            // A failed change has no value and counts as false. The flag is only raised here; a
            // false result leaves it as it is.
            if (registration.change.value.value_or(false)) setHelperAwaitingApproval(true);
            if (registration.change.failure) {
                setAlert(L::alert::helperRegisterFailed(*registration.change.failure));
            }
            setHelperStatus(std::move(registration.status));
            if (done) done();
        });
}

void AppModel::uninstallHelper(Done done) {
    WorkerFlow::run(
        this,
        [helper = services_.helper] {
            return changeRegistration(*helper, [](HelperConnecting& daemon) {
                daemon.unregisterDaemon();
                // Fills the bool that changeRegistration expects; the uninstall callback looks
                // only at the failure.
                return false;
            });
        },
        [this, done = std::move(done)](WorkOutcome<Registration> outcome) {
            if (auto failure = outcome.failure()) {
                setAlert(L::alert::helperRemoveFailed(*failure));
                if (done) done();
                return;
            }
            Registration& registration = outcome.value();
            if (registration.change.failure) {
                setAlert(L::alert::helperRemoveFailed(*registration.change.failure));
            } else {
                // An old result must not speak for a removed helper.
                setHelperTestResult(std::nullopt);
            }
            setHelperStatus(std::move(registration.status));
            if (done) done();
        });
}

// A model without a helper counts as not detached.
bool AppModel::helperDetached() const { return services_.helper && services_.helper->isDetached(); }

}  // namespace qm
