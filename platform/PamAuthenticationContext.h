#pragma once

#include <functional>
#include <optional>
#include <string>

#include "core/system/AuthenticationContext.h"

namespace qm {

// The authentication context on PAM: the device-owner policy is a check of the user's own login
// password through the service "quillmoor" (installed with the app); there is no biometry, so the
// biometrics policy is never available. An account whose stored password is locked (as far as the
// shadow file can be read) is told so without being asked for one. The password is asked for by
// `prompt`, which answers none when the person cancels. It lives only for the one PAM call: it is
// never logged, and the copies this class makes are wiped as soon as PAM has read them.
class PamAuthenticationContext final : public AuthenticationContext {
public:
    // The password prompt: the reason and the cancel title in, the password or none out.
    using Prompt = std::function<std::optional<std::string>(const std::string& reason, const std::string& cancelTitle)>;

    struct Options {
        std::string service = "quillmoor";
        std::string userName;                        // whose password is checked: the user running the app
        std::optional<std::string> configDirectory;  // none: the system's PAM configuration
        Prompt prompt;                               // empty: no one can be asked (not interactive)
    };

    explicit PamAuthenticationContext(Options options);
    // For the effective user, with the system's configuration.
    static Options currentUser(Prompt prompt);

    void setCancelTitle(const std::string& title) override { cancelTitle_ = title; }
    Capability canEvaluate(Policy policy) override;
    Evaluation evaluate(Policy policy, const std::string& reason) override;
    int biometryType() const override { return 0; }

private:
    Options options_;
    std::string cancelTitle_;
};

}  // namespace qm
