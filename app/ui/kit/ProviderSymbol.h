#pragma once

#include <string>
#include <string_view>

namespace qm {

// The symbol of a scan source, by its identifier compared exactly ("docker", never "Docker");
// "folder" for any identifier it does not know, the empty one included.
std::string providerSymbol(std::string_view providerID);

}  // namespace qm
