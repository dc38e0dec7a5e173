#include "platform/PamAuthenticationContext.h"

#include <pwd.h>
#include <security/pam_appl.h>
#include <shadow.h>
#include <string.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string_view>
#include <vector>

#include "core/catalog/L.h"

namespace qm {

namespace {

// What the conversation function needs for one call: the password once given, and whether the
// person cancelled.
struct Conversation {
    const PamAuthenticationContext::Prompt* prompt;
    const std::string* reason;
    const std::string* cancelTitle;
    bool cancelled = false;
};

void wipe(std::string& secret) {
    ::explicit_bzero(secret.data(), secret.size());
    secret.clear();
}

// Answers PAM's questions: a hidden one is the password, asked for anew; shown texts are passed
// over. The answer handed to PAM is PAM's to free (and its modules wipe it); the copy here is wiped.
int converse(int count, const struct pam_message** messages, struct pam_response** responses, void* data) {
    auto& conversation = *static_cast<Conversation*>(data);
    if (count <= 0 || count > PAM_MAX_NUM_MSG) return PAM_CONV_ERR;
    auto* answers =
        static_cast<struct pam_response*>(std::calloc(static_cast<std::size_t>(count), sizeof(struct pam_response)));
    if (!answers) return PAM_BUF_ERR;
    const auto fail = [&](int code) {
        for (int index = 0; index < count; ++index) {
            if (answers[index].resp) {
                ::explicit_bzero(answers[index].resp, ::strlen(answers[index].resp));
                std::free(answers[index].resp);
            }
        }
        std::free(answers);
        return code;
    };
    for (int index = 0; index < count; ++index) {
        const int style = messages[index]->msg_style;
        if (style == PAM_PROMPT_ECHO_OFF) {
            auto password = (*conversation.prompt)(*conversation.reason, *conversation.cancelTitle);
            if (!password) {
                conversation.cancelled = true;
                return fail(PAM_CONV_ERR);
            }
            answers[index].resp = ::strdup(password->c_str());
            wipe(*password);
            if (!answers[index].resp) return fail(PAM_BUF_ERR);
        } else if (style == PAM_PROMPT_ECHO_ON) {
            return fail(PAM_CONV_ERR);  // only the password is ever asked for
        }
    }
    *responses = answers;
    return PAM_SUCCESS;
}

struct HandleEnd {
    int* status;
    void operator()(pam_handle_t* handle) const { ::pam_end(handle, *status); }
};

AuthenticationContext::Error error(int code, LocalizedMessage description) {
    return AuthenticationContext::Error{true, code, std::move(description)};
}

// PAM's own texts are English only and unpunctuated: each outcome gets a sentence of the app's.
LocalizedMessage pamMessage(int status) {
    switch (status) {
        case PAM_AUTH_ERR:
            return L::auth::pamWrongPassword();
        case PAM_MAXTRIES:
            return L::auth::pamTooManyAttempts();
        case PAM_USER_UNKNOWN:
            return L::auth::pamUnknownUser();
        case PAM_ACCT_EXPIRED:
        case PAM_PERM_DENIED:
            return L::auth::pamAccountRefused();
        case PAM_NEW_AUTHTOK_REQD:
        case PAM_AUTHTOK_EXPIRED:
            return L::auth::pamPasswordExpired();
        default:
            return L::auth::pamNotChecked();
    }
}

// Whether the account's stored password can never match: locked ("!…"), disabled ("*") or empty
// (which the check refuses), as root's is on many desktops. PAM says only that the password typed
// was wrong. Only root may read the shadow file: for anyone else this is false and PAM answers.
bool passwordCannotMatch(const std::string& user) {
    std::vector<char> buffer(16384);
    struct spwd entry {};
    struct spwd* found = nullptr;
    bool cannot = false;
    if (::getspnam_r(user.c_str(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->sp_pwdp) {
        const std::string_view stored = found->sp_pwdp;
        cannot = stored.empty() || stored.front() == '!' || stored.front() == '*';
    }
    ::explicit_bzero(buffer.data(), buffer.size());
    return cannot;
}

}  // namespace

PamAuthenticationContext::PamAuthenticationContext(Options options) : options_(std::move(options)) {}

PamAuthenticationContext::Options PamAuthenticationContext::currentUser(Prompt prompt) {
    Options options;
    std::vector<char> buffer(16384);
    struct passwd entry {};
    struct passwd* found = nullptr;
    if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found) {
        options.userName = found->pw_name;
    }
    options.prompt = std::move(prompt);
    return options;
}

AuthenticationContext::Capability PamAuthenticationContext::canEvaluate(Policy policy) {
    if (policy == Policy::biometrics) {
        return {false, error(biometryNotAvailable, L::auth::biometryNotAvailable())};
    }
    if (options_.userName.empty()) return {false, error(notInteractive, L::auth::pamUnknownUser())};
    if (!options_.prompt) return {false, error(notInteractive, L::auth::pamNoPrompt())};
    return {true, std::nullopt};
}

AuthenticationContext::Evaluation PamAuthenticationContext::evaluate(Policy policy, const std::string& reason) {
    if (const auto capability = canEvaluate(policy); !capability.canEvaluate) return {false, capability.error};
    // Said before a password is asked for that could never confirm anything. Here, on the caller's
    // worker, rather than in canEvaluate, which screens ask while they are drawn.
    if (passwordCannotMatch(options_.userName)) return {false, error(notInteractive, L::auth::pamNoPassword())};
    Conversation conversation{&options_.prompt, &reason, &cancelTitle_};
    const struct pam_conv functions { converse, &conversation };
    pam_handle_t* raw = nullptr;
    int status = options_.configDirectory
                     ? ::pam_start_confdir(options_.service.c_str(), options_.userName.c_str(), &functions,
                                           options_.configDirectory->c_str(), &raw)
                     : ::pam_start(options_.service.c_str(), options_.userName.c_str(), &functions, &raw);
    if (status != PAM_SUCCESS) return {false, error(notInteractive, L::auth::pamNotChecked())};
    const std::unique_ptr<pam_handle_t, HandleEnd> handle(raw, HandleEnd{&status});
    status = ::pam_authenticate(raw, PAM_DISALLOW_NULL_AUTHTOK);
    if (status == PAM_SUCCESS) status = ::pam_acct_mgmt(raw, PAM_DISALLOW_NULL_AUTHTOK);
    if (conversation.cancelled) return {false, error(userCancel, L::auth::pamCancelled())};
    switch (status) {
        case PAM_SUCCESS:
            return {true, std::nullopt};
        case PAM_AUTHINFO_UNAVAIL:
            return {false, error(notInteractive, pamMessage(status))};
        default:
            return {false, error(authenticationFailed, pamMessage(status))};
    }
}

}  // namespace qm
