#pragma once
#include <string>
#include <string_view>

// The names the app and the helper agree on. Nothing here is read from configuration.
namespace qm::HelperIdentity {

// The app's bundle identifier: the helper accepts only clients that carry it.
inline constexpr std::string_view appBundleID = "dev.norvale.Quillmoor";
inline constexpr std::string_view helperBundleID = "dev.norvale.Quillmoor.Helper";
// Where the helper listens; the same text as the helper's identifier.
inline constexpr std::string_view machServiceName = helperBundleID;
// Where the installed helper listens: the socket its systemd socket unit holds.
inline constexpr std::string_view socketPath = "/run/dev.norvale.Quillmoor.Helper.socket";
// How many connections may wait for the helper to take them, in its socket unit and on a socket
// of its own: a flood of connections from other local programs must leave room for the app's.
// The kernel caps it at net.core.somaxconn.
inline constexpr int listenBacklog = 4096;
// The helper's systemd units, installed with the app.
inline constexpr std::string_view socketUnitName = "dev.norvale.Quillmoor.Helper.socket";
inline constexpr std::string_view serviceUnitName = "dev.norvale.Quillmoor.Helper.service";
// The right the helper demands before privileged work.
inline constexpr std::string_view authorizationRightName = "dev.norvale.Quillmoor.privileged";
// The version the helper answers a ping with.
inline constexpr std::string_view protocolVersion = "2";

// The description registered with the right, and the prompt of a request without its own: the
// English text of the catalog entry.
std::string authorizationRightDescription();

// The requirement a peer's signature must meet: Apple's anchor, the bundle identifier as signing
// identifier and the team identifier in the leaf certificate's organisational unit. Each value is
// put in double quotes as it is, unchecked; the helper refuses every connection while its own
// team identifier is empty. Never fails.
std::string codeSigningRequirement(std::string_view bundleID, std::string_view teamID);

}  // namespace qm::HelperIdentity
