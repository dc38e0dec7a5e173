#include "app/model/GuiPasswordPrompt.h"

#include <future>

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

namespace qm::GuiPasswordPrompt {

namespace {

// The one answer of one prompt: whatever the dialog does, the waiting worker gets exactly one
// value, none when the dialog let go of its answer without giving one.
class PendingPassword {
public:
    PendingPassword() = default;
    PendingPassword(const PendingPassword&) = delete;
    PendingPassword& operator=(const PendingPassword&) = delete;
    ~PendingPassword() { give(std::nullopt); }

    std::future<std::optional<std::string>> future() { return promise_.get_future(); }
    void give(std::optional<std::string> password) {
        if (given_) return;
        given_ = true;
        promise_.set_value(std::move(password));
    }

private:
    std::promise<std::optional<std::string>> promise_;
    bool given_ = false;
};

}  // namespace

PamAuthenticationContext::Prompt make(std::shared_ptr<PasswordPrompting> prompting) {
    return [prompting](const std::string& reason, const std::string& cancelTitle) -> std::optional<std::string> {
        QCoreApplication* application = QCoreApplication::instance();
        if (application == nullptr || QThread::currentThread() == application->thread()) return std::nullopt;
        auto pending = std::make_shared<PendingPassword>();
        auto answer = pending->future();
        QMetaObject::invokeMethod(
            application,
            [prompting, reason, cancelTitle, pending = std::move(pending)]() mutable {
                // The dialog holds the only reference from here on: dropping it unanswered cancels.
                prompting->askPassword(reason, cancelTitle,
                                       [pending = std::move(pending)](std::optional<std::string> password) {
                                           pending->give(std::move(password));
                                       });
            },
            Qt::QueuedConnection);
        return answer.get();
    };
}

}  // namespace qm::GuiPasswordPrompt
