/*
 * Manages the helper's socket and service units through method calls to the systemd manager on the
 * system bus. Each public method opens its own connection and sends its calls one after another
 * through `call`, which waits for each reply. A failed step throws and ends the sequence, leaving
 * the earlier steps in effect. One named error per call may be tolerated instead, and then shows
 * as an empty reply.
 */
#include "core/privileged/SystemdHelperDaemon.h"

#include <cstring>
#include <functional>
#include <string>
#include <utility>

#include "core/base/ErrnoDescription.h"
#include "core/privileged/HelperIdentity.h"
#include "core/privileged/SdBus.h"

namespace qm {

namespace {

constexpr const char* kDestination = "org.freedesktop.systemd1";
constexpr const char* kPath = "/org/freedesktop/systemd1";
constexpr const char* kManager = "org.freedesktop.systemd1.Manager";

using Appending = std::function<int(sd_bus_message*)>;

// The message sent over the bus is preferred, as it says more than an error number. Otherwise the
// status is described: sd-bus returns negative errno values, so -13 is looked up as 13.
[[noreturn]] void fail(const std::string& what, int status, const SdBus::Error* error) {
    std::string text = "systemd: " + what + ": ";
    text += error && error->error.message ? error->error.message : errnoDescription(-status);
    throw SystemdHelperDaemon::Error(text);
}

SdBus::Bus bus() {
    int status = 0;
    auto connection = SdBus::systemBus(status);
    if (!connection) fail("connecting to the system bus", status, nullptr);
    return connection;
}

// Calls a method of the manager with the arguments `append` adds; the reply, or none when the
// error is the one named `tolerated`.
SdBus::Message call(sd_bus* connection, const char* method, const Appending& append, const char* tolerated = nullptr) {
    sd_bus_message* raw = nullptr;
    int status = sd_bus_message_new_method_call(connection, &raw, kDestination, kPath, kManager, method);
    if (status < 0) fail(method, status, nullptr);
    // Takes ownership at once, so the message is released even when appending its arguments or the
    // call itself throws.
    const SdBus::Message message(raw);
    // An empty `append` serves methods without arguments, such as Reload.
    if (append && (status = append(message.get())) < 0) fail(method, status, nullptr);
    SdBus::Error error;
    sd_bus_message* reply = nullptr;
    // A timeout of 0 selects the default timeout of sd-bus.
    status = sd_bus_call(connection, message.get(), 0, &error.error, &reply);
    if (status < 0) {
        if (tolerated && error.named(tolerated)) return {};
        fail(method, status, &error);
    }
    return SdBus::Message(reply);
}

const std::string kSocket(HelperIdentity::socketUnitName);
const std::string kService(HelperIdentity::serviceUnitName);
constexpr const char* kNoSuchUnit = "org.freedesktop.systemd1.NoSuchUnit";

}  // namespace

SystemdHelperDaemon::SystemdHelperDaemon(std::string unitsFolder) : unitsFolder_(std::move(unitsFolder)) {}

HelperDaemonManaging::Status SystemdHelperDaemon::status() {
    const auto connection = bus();
    const auto reply = call(
        connection.get(), "GetUnitFileState",
        [](sd_bus_message* message) { return sd_bus_message_append(message, "s", kSocket.c_str()); }, kNoSuchUnit);
    // Only the tolerated error gives an empty reply; any other failure has already thrown.
    if (!reply) return Status::notFound;
    const char* state = nullptr;
    if (const int status = sd_bus_message_read(reply.get(), "s", &state); status < 0)
        fail("reading the unit state", status, nullptr);
    // `state` points into the reply's memory, so it is usable only while `reply` lives.
    const std::string text(state);
    if (text == "enabled" || text == "enabled-runtime") return Status::enabled;
    if (text == "linked" || text == "linked-runtime" || text == "disabled") return Status::notRegistered;
    // States that are neither enabled, linked nor disabled, such as "masked", end here.
    return Status::unknown;
}

// The order matters: linking makes systemd know the unit files in their own folder, after which
// the socket can be enabled by name alone. The reload makes the manager read the changed files
// before the socket is started.
void SystemdHelperDaemon::registerDaemon() {
    const auto connection = bus();
    const std::string socketFile = unitsFolder_ + "/" + kSocket;
    const std::string serviceFile = unitsFolder_ + "/" + kService;
    call(connection.get(), "LinkUnitFiles", [&](sd_bus_message* message) {
        // The signature "asbb" reads the 2 as the number of strings that follow. The flags after
        // them are runtime = 0, so the links outlast a reboot, and force = 1, so existing links
        // are replaced.
        return sd_bus_message_append(message, "asbb", 2, socketFile.c_str(), serviceFile.c_str(), 0, 1);
    });
    // Only the socket is enabled and started; the service is merely linked.
    call(connection.get(), "EnableUnitFiles",
         [](sd_bus_message* message) { return sd_bus_message_append(message, "asbb", 1, kSocket.c_str(), 0, 1); });
    call(connection.get(), "Reload", {});
    call(connection.get(), "StartUnit",
         [](sd_bus_message* message) { return sd_bus_message_append(message, "ss", kSocket.c_str(), "replace"); });
}

void SystemdHelperDaemon::unregisterDaemon() {
    const auto connection = bus();
    // The socket comes first, so that new connections cannot start the service again after it was
    // told to stop. A unit that is not loaded is tolerated, which lets removal go on when only one
    // of them is there.
    for (const auto* unit : {&kSocket, &kService}) {
        call(
            connection.get(), "StopUnit",
            [unit](sd_bus_message* message) { return sd_bus_message_append(message, "ss", unit->c_str(), "replace"); },
            kNoSuchUnit);
    }
    call(connection.get(), "DisableUnitFiles", [](sd_bus_message* message) {
        // Disabling takes a single flag, runtime = 0, matching the lasting links made at
        // registration.
        return sd_bus_message_append(message, "asb", 2, kSocket.c_str(), kService.c_str(), 0);
    });
    call(connection.get(), "Reload", {});
}

}  // namespace qm
