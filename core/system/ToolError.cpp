/*
 * Turns a failed tool start into its message and keeps the English text, so that what() can return
 * a pointer that lives as long as the error.
 */
#include "core/system/ToolError.h"

#include "core/catalog/L.h"

namespace qm {
namespace {

LocalizedMessage messageOf(const ToolError::Case& value) {
    namespace system = L::core::system;
    if (const auto* launch = std::get_if<ToolError::LaunchFailed>(&value)) {
        return system::toolLaunchFailed(launch->tool.path, launch->description);
    }
    return system::toolNotInstalled(std::get<ToolError::NotInstalled>(value).tool.path);
}

}  // namespace

// `value_` is declared before `description_`, so it is already set when messageOf() reads it.
ToolError::ToolError(Case value) : value_(std::move(value)), description_(messageOf(value_).english) {}

LocalizedMessage ToolError::message() const { return messageOf(value_); }

}  // namespace qm
