/*
 * Asks polkit whether the subject may perform the helper's action and maps the reply to an
 * outcome. A check runs straight through: connect, build the call, send it, read the reply. A step
 * that fails ends the check as failed with a status, and granted comes only from the authorized
 * flag of a reply that could be read. The calling thread is blocked for as long as the dialog
 * stays open.
 */
#include "helper/PolkitAuthority.h"

#include <cstdint>
#include <cstring>
#include <string>

#include "core/privileged/HelperIdentity.h"
#include "core/privileged/SdBus.h"

namespace qm {

namespace {

constexpr std::uint32_t kAllowUserInteraction = 1;
// An administrator dialog may stay open for as long as the user leaves it.
constexpr std::uint64_t kNoTimeout = UINT64_MAX;

Authorizing::Outcome failed(int status) { return {Authorizing::Outcome::Kind::failed, status}; }

// Whether the details of the answer say the user dismissed the dialog.
bool dismissed(sd_bus_message* reply) {
    // Works only once the two booleans before the details have been read, because sd-bus reads a
    // message strictly in order.
    if (sd_bus_message_enter_container(reply, 'a', "{ss}") < 0) return false;
    bool found = false;
    const char* key = nullptr;
    const char* value = nullptr;
    // Zero marks the end of the details and a negative value an error; either ends the loop with
    // what was found so far.
    while (sd_bus_message_read(reply, "{ss}", &key, &value) > 0) {
        if (std::strcmp(key, "polkit.dismissed") == 0 && std::strcmp(value, "true") == 0) found = true;
    }
    return found;
}

}  // namespace

Authorizing::Outcome PolkitAuthority::check(const AuthorizationSubject& subject, const std::string& prompt,
                                            std::string_view cancellationID) {
    int status = 0;
    const auto bus = SdBus::systemBus(status);
    if (!bus) return failed(status);
    sd_bus_message* raw = nullptr;
    status = sd_bus_message_new_method_call(bus.get(), &raw, "org.freedesktop.PolicyKit1",
                                            "/org/freedesktop/PolicyKit1/Authority",
                                            "org.freedesktop.PolicyKit1.Authority", "CheckAuthorization");
    if (status < 0) return failed(status);
    const SdBus::Message call(raw);
    const std::string action(HelperIdentity::authorizationRightName);
    const std::string cancellation(cancellationID);
    // The arguments are variadic, so each must have exactly the width its type letter names, hence
    // the casts. The subject is a kind with 3 entries, each a key, a type and a value; the 1 after
    // the action counts the single detail, the message. The start time keeps a later process with
    // the same pid from passing for the subject.
    status = sd_bus_message_append(call.get(), "(sa{sv})sa{ss}us", "unix-process", 3, "pid", "u",
                                   static_cast<std::uint32_t>(subject.pid), "start-time", "t", subject.startTime, "uid",
                                   "i", static_cast<std::int32_t>(subject.uid), action.c_str(), 1, "polkit.message",
                                   prompt.c_str(), kAllowUserInteraction, cancellation.c_str());
    if (status < 0) return failed(status);
    SdBus::Error error;
    sd_bus_message* rawReply = nullptr;
    status = sd_bus_call(bus.get(), call.get(), kNoTimeout, &error.error, &rawReply);
    const SdBus::Message reply(rawReply);
    if (status < 0) {
        // This error means the check itself was called off; a dialog the user dismissed arrives as
        // an ordinary reply and is recognised below.
        if (error.named("org.freedesktop.PolicyKit1.Error.Cancelled")) return {Outcome::Kind::cancelled, 0};
        return failed(status);
    }
    int authorized = 0;
    int challenge = 0;
    if (sd_bus_message_enter_container(reply.get(), 'r', "bba{ss}") < 0 ||
        (status = sd_bus_message_read(reply.get(), "bb", &authorized, &challenge)) < 0) {
        // If entering the structure fails, status still holds the call's success, so -EBADMSG
        // stands in; a failed read has already put its own error there.
        return failed(status < 0 ? status : -EBADMSG);
    }
    if (authorized) return {Outcome::Kind::granted, 0};
    // Asked only after a refusal, to tell a dismissed dialog from a denial.
    if (dismissed(reply.get())) return {Outcome::Kind::cancelled, 0};
    return {Outcome::Kind::denied, 0};
}

}  // namespace qm
