/*
 * Tests how a user is asked to authenticate and how the system's answers become outcomes, without
 * showing a real prompt. Each test fills a script with answers, and an authenticator built on it
 * creates fake contexts that read those answers and record what they were asked. Because the
 * contexts share the script by reference, the records can be examined after a context is gone.
 * Further tests cover the availability report and the sentences that explain the prompt to the
 * user.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/catalog/L.h"
#include "core/system/AuthenticationPolicy.h"
#include "core/system/LocalAuthenticator.h"

namespace qm {
namespace {

using Context = AuthenticationContext;
using Outcome = AuthenticationOutcome;

// What the fake contexts answer, and what they were asked.
struct Script {
    // By default biometrics can't be evaluated but the device owner policy can, so an untouched
    // script stands for a Mac that offers only the password.
    Context::Capability biometrics{false, Context::Error{true, Context::biometryNotAvailable, "No biometrics."}};
    Context::Capability owner{true, std::nullopt};
    Context::Evaluation evaluation{true, std::nullopt};
    int biometryType = 0;
    std::vector<std::string> cancelTitles;
    std::vector<std::string> reasons;
    int contexts = 0;
};

class FakeContext final : public Context {
public:
    // Counting in the constructor lets a test see how many contexts were created.
    explicit FakeContext(Script& script) : script_(script) { ++script_.contexts; }
    void setCancelTitle(const std::string& title) override { script_.cancelTitles.push_back(title); }
    Capability canEvaluate(Policy policy) override {
        return policy == Policy::biometrics ? script_.biometrics : script_.owner;
    }
    Evaluation evaluate(Policy policy, const std::string& reason) override {
        // The prompt must use the device owner policy even when biometrics are available. The
        // biometrics policy is only queried, never evaluated.
        EXPECT_EQ(policy, Policy::deviceOwner);
        script_.reasons.push_back(reason);
        return script_.evaluation;
    }
    int biometryType() const override { return script_.biometryType; }

private:
    // Not owned: the script has to outlive every context and authenticator made from it.
    Script& script_;
};

LocalAuthenticator authenticator(Script& script) {
    // The marks «» show which texts went through the localizer. In the tests below, a reason given
    // as a plain string arrives without them, while a LocalizedMessage arrives wrapped.
    return LocalAuthenticator([](const LocalizedMessage& message) { return "«" + message.english + "»"; },
                              [&script] { return std::make_unique<FakeContext>(script); });
}

// The leading true marks the code as one the authenticator may interpret; with false, the code is
// ignored and only the description counts.
Context::Error laError(int code, std::string description = "system text") {
    return {true, code, std::move(description)};
}

TEST(LocalAuthenticator, AConfirmedPromptSucceedsWithTheMethodItOffered) {
    Script script;
    EXPECT_EQ(authenticator(script).authenticate(std::string("Confirm removing 2 reviewed items.")),
              (Outcome{Outcome::Succeeded{"Password"}}));
    EXPECT_EQ(script.cancelTitles, std::vector<std::string>{"«Cancel»"});
    EXPECT_EQ(script.reasons, std::vector<std::string>{"Confirm removing 2 reviewed items."});

    // The same script is changed and reused, so the records of the first run remain. That is why
    // the newest reason is read with back() and two contexts are expected in the end.
    script.biometrics = {true, std::nullopt};
    script.biometryType = 2;
    EXPECT_EQ(authenticator(script).authenticate(L::model::authReason(1)),
              (Outcome{Outcome::Succeeded{"Touch ID or password"}}));
    EXPECT_EQ(script.reasons.back(), "«Confirm removing 1 reviewed item.»");
    EXPECT_EQ(script.contexts, 2);
}

TEST(LocalAuthenticator, AnOwnerPolicyThatCannotBeEvaluatedShowsNoPrompt) {
    Script script;
    script.owner = {false, laError(Context::passcodeNotSet)};
    EXPECT_EQ(authenticator(script).authenticate(std::string("r")),
              (Outcome{Outcome::Unavailable{L::auth::passcodeNotSet()}}));
    // A refusal without an error still has to give a reason, so the general "unavailable" message
    // is used.
    script.owner = {false, std::nullopt};
    EXPECT_EQ(authenticator(script).authenticate(std::string("r")),
              (Outcome{Outcome::Unavailable{L::auth::unavailable()}}));
    // An empty list shows that evaluate was not reached in either run: the capability check comes
    // first and ends the attempt.
    EXPECT_TRUE(script.reasons.empty());
}

TEST(LocalAuthenticator, EvaluationErrorsMapByCode) {
    const auto verbatim = LocalizedMessage::verbatim("system text");
    // The three cancel codes share one outcome, and known causes get a message of their own. Codes
    // without one, such as notInteractive and authenticationFailed, keep the system's description.
    // The last row has the userCancel code but a false flag, so it is a failure with the system's
    // text, not a cancellation.
    const struct {
        Context::Evaluation evaluation;
        Outcome expected;
    } cases[] = {
        {{false, std::nullopt}, {Outcome::Failed{L::auth::notAuthenticated()}}},
        {{false, laError(Context::userCancel)}, {Outcome::Cancelled{}}},
        {{false, laError(Context::systemCancel)}, {Outcome::Cancelled{}}},
        {{false, laError(Context::appCancel)}, {Outcome::Cancelled{}}},
        {{false, laError(Context::biometryLockout)}, {Outcome::LockedOut{}}},
        {{false, laError(Context::userFallback)}, {Outcome::Failed{L::auth::passwordFallbackFailed()}}},
        {{false, laError(Context::passcodeNotSet)}, {Outcome::Unavailable{L::auth::passcodeNotSet()}}},
        {{false, laError(Context::biometryNotAvailable)}, {Outcome::Unavailable{L::auth::biometryNotAvailable()}}},
        {{false, laError(Context::biometryNotEnrolled)}, {Outcome::Unavailable{L::auth::biometryNotEnrolled()}}},
        {{false, laError(Context::notInteractive)}, {Outcome::Unavailable{verbatim}}},
        {{false, laError(Context::authenticationFailed)}, {Outcome::Failed{verbatim}}},
        {{false, Context::Error{false, Context::userCancel, "system text"}}, {Outcome::Failed{verbatim}}},
    };
    for (const auto& c : cases) {
        Script script;
        script.evaluation = c.evaluation;
        // Names the error code of a failing row, or 0 if the row has no error.
        SCOPED_TRACE(c.evaluation.error ? c.evaluation.error->code : 0);
        EXPECT_EQ(authenticator(script).authenticate(std::string("r")), c.expected);
    }
}

TEST(LocalAuthenticator, AvailabilityTakesItsReasonFromTheBiometricsErrorFirst) {
    Script script;
    // Both policies fail with different errors here, and the expected reason is the biometrics
    // one. The kind of sensor is still reported although it can't be used.
    script.owner = {false, laError(Context::passcodeNotSet)};
    script.biometryType = 1;
    EXPECT_EQ(authenticator(script).availability(),
              (BiometricsAvailability{false, false, "Touch ID", L::auth::biometryNotAvailable()}));
    script.biometrics = {true, std::nullopt};
    script.owner = {true, std::nullopt};
    script.biometryType = 4;
    EXPECT_EQ(authenticator(script).availability(), (BiometricsAvailability{true, true, "Optic ID", std::nullopt}));
    script.biometryType = 0;
    // Biometrics fail without an error this time, so the reason falls back to the owner policy's
    // error, the missing passcode.
    script.biometrics = {false, std::nullopt};
    script.owner = {false, laError(Context::passcodeNotSet)};
    EXPECT_EQ(authenticator(script).availability(),
              (BiometricsAvailability{false, false, "none", L::auth::passcodeNotSet()}));
}

TEST(AuthenticationPolicyTest, ExplainsThePromptAndTheAdministratorCheck) {
    // A default-constructed availability has no usable biometrics, which selects the password
    // explanation.
    BiometricsAvailability password;
    EXPECT_EQ(AuthenticationPolicy::explanations(password, true, false),
              std::vector<LocalizedMessage>{L::auth::explanationPassword()});
    BiometricsAvailability touchID{true, true, "Touch ID", std::nullopt};
    EXPECT_EQ(
        AuthenticationPolicy::explanations(touchID, true, true),
        (std::vector<LocalizedMessage>{L::auth::explanationBiometrics("Touch ID"), L::auth::explanationAdminHelper()}));
    // The third argument decides whether a sentence about administrator rights is added, and the
    // second decides which one. With true and false above there was none; with false and true it
    // is the "not admin" sentence, placed last.
    EXPECT_EQ(AuthenticationPolicy::explanations(touchID, false, true).back(), L::auth::explanationNotAdmin());
    EXPECT_EQ(L::auth::explanationBiometrics("Touch ID").english,
              "Touch ID confirms it's you before anything is removed. You can use your password instead.");
}

}  // namespace
}  // namespace qm
