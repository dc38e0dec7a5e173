/*
 * Checks the bridge that lets a worker thread ask for a password through a dialog on the GUI
 * thread. The worker blocks in the prompt while the GUI thread processes events, runs the dialog
 * and passes the answer back. A missing answer, or a call from the GUI thread itself, must end as
 * a cancel and not as a hang.
 */
#include <gtest/gtest.h>

#include <future>
#include <thread>

#include <QTest>
#include <QThread>

#include "app/model/GuiPasswordPrompt.h"

namespace qm {
namespace {

// Answers on the GUI thread with a fixed password, or lets the answer go unanswered.
class ScriptedDialog final : public PasswordPrompting {
public:
    explicit ScriptedDialog(std::optional<std::string> password, bool answers = true)
        : password_(std::move(password)), answers_(answers) {}
    void askPassword(const std::string& reason, const std::string& cancelTitle, Answer answer) override {
        askedOnGui = QThread::currentThread() == QCoreApplication::instance()->thread();
        asked = reason + "|" + cancelTitle;
        // When not answering, the callback is simply released uncalled as this method returns, and
        // the waiting worker has to notice that.
        if (answers_) answer(password_);
    }
    bool askedOnGui = false;
    std::string asked;

private:
    std::optional<std::string> password_;
    bool answers_;
};

// Runs the prompt on another thread and polls its future inside an event loop. Blocking in get()
// straight away would stop the GUI thread from running the dialog the worker is waiting for.
std::optional<std::string> askFromWorker(const PamAuthenticationContext::Prompt& prompt) {
    auto answer = std::async(std::launch::async, [&prompt] { return prompt("Confirm removing.", "Cancel"); });
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return answer.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 30'000));
    return answer.get();
}

TEST(GuiPasswordPrompt, TheWorkerWaitsForTheDialogOnTheGuiThread) {
    const struct Case {
        const char* name;
        std::optional<std::string> password;
        bool answers;
        std::optional<std::string> expected;
    } cases[] = {
        {"typed", "secret", true, "secret"},
        {"cancelled", std::nullopt, true, std::nullopt},
        {"dropped unanswered", "secret", false, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto dialog = std::make_shared<ScriptedDialog>(c.password, c.answers);
        EXPECT_EQ(askFromWorker(GuiPasswordPrompt::make(dialog)), c.expected);
        EXPECT_TRUE(dialog->askedOnGui);
        EXPECT_EQ(dialog->asked, "Confirm removing.|Cancel");
    }
}

TEST(GuiPasswordPrompt, AskedOnTheGuiThreadItselfItCancelsRatherThanWaitOnItself) {
    auto dialog = std::make_shared<ScriptedDialog>("secret");
    EXPECT_EQ(GuiPasswordPrompt::make(dialog)("Confirm removing.", "Cancel"), std::nullopt);
    // The dialog was never reached: the prompt gave up before asking.
    EXPECT_EQ(dialog->asked, "");
}

}  // namespace
}  // namespace qm
