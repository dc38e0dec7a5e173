/*
 * Cuts a path at its last slash as plain text, without looking at the file system.
 */
#include "core/settings/DataFilePath.h"

namespace qm {

DataFilePath DataFilePath::split(std::string_view path) {
    const auto slash = path.rfind('/');
    if (slash == std::string_view::npos) return {".", std::string(path)};
    return {slash == 0 ? "/" : std::string(path.substr(0, slash)), std::string(path.substr(slash + 1))};
}

}  // namespace qm
