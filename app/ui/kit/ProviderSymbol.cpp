/*
 * Finds a symbol by scanning a fixed table: "docker" gives "cube.box", and an identifier that
 * matches no row falls through to "folder".
 */
#include "app/ui/kit/ProviderSymbol.h"

#include <array>
#include <utility>

namespace qm {

std::string providerSymbol(std::string_view providerID) {
    // Keep the count equal to the rows. Too small does not compile; too large adds empty pairs,
    // and an empty identifier would then match one and return an empty symbol.
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 15> symbols{{
        {"browserCaches", "globe"},
        {"installers", "shippingbox"},
        {"developmentCaches", "hammer"},
        {"projectEnvironments", "folder.badge.gearshape"},
        {"actionsRunner", "gearshape.2"},
        {"docker", "cube.box"},
        {"simulators", "iphone"},
        {"deviceBackups", "externaldrive.badge.timemachine"},
        {"finalCut", "film"},
        {"trash", "trash"},
        {"archiveDuplicates", "doc.on.doc"},
        {"largeLocations", "chart.pie"},
        {"hiddenHomeCleanup", "archivebox"},
        {"hiddenHomeInventory", "folder.badge.questionmark"},
        {"assistantStorage", "text.bubble"},
    }};
    for (const auto& [id, symbol] : symbols) {
        if (id == providerID) return std::string(symbol);
    }
    return "folder";
}

}  // namespace qm
