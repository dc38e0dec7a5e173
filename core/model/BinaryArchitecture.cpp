/*
 * Looks up the display name of a processor architecture in the message catalogue.
 */
#include "core/model/BinaryArchitecture.h"

#include "core/catalog/L.h"

namespace qm {

LocalizedMessage label(BinaryArchitecture architecture) {
    switch (architecture) {
        case BinaryArchitecture::arm64:
            return L::plugins::architectureAppleSilicon();
        case BinaryArchitecture::x86_64:
            return L::plugins::architectureIntel();
        case BinaryArchitecture::other:
            return L::plugins::architectureOther();
    }
    // Reached only by a value outside the enumeration, which gets a default-constructed message.
    return {};
}

}  // namespace qm
