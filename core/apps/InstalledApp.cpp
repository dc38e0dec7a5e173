/*
 * Builds the version text shown for an application from whichever of its two version strings are
 * present.
 */
#include "core/apps/InstalledApp.h"

#include "core/catalog/L.h"

namespace qm {

LocalizedMessage InstalledApp::versionDescription() const {
    // Equal strings fall through: "5" and "5" give "5".
    if (version && build && *build != *version) return LocalizedMessage::verbatim(*version + " (" + *build + ")");
    if (version) return LocalizedMessage::verbatim(*version);
    if (build) return LocalizedMessage::verbatim(*build);
    return L::core::system::appUnknownVersion();
}

}  // namespace qm
