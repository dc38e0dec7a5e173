/*
 * Maps each permission to its title in the message catalog.
 */
#include "core/model/Permission.h"

#include "core/catalog/L.h"

namespace qm {

LocalizedMessage title(Permission permission) {
    switch (permission) {
        case Permission::none:
            return L::core::model::permissionNone();
        case Permission::fullDiskAccess:
            return L::core::model::permissionFullDiskAccess();
        case Permission::administrator:
            return L::core::model::permissionAdministrator();
        case Permission::dockerRunning:
            return L::core::model::permissionDockerRunning();
        case Permission::developerTools:
            return L::core::model::permissionDeveloperTools();
    }
    // Reached only by a value outside the enumerators, such as one cast from a number; with no
    // default above, compilers can warn when a new permission lacks its case.
    return {};
}

}  // namespace qm
