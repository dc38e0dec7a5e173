#pragma once

#include <exception>
#include <string>
#include <variant>

#include "core/catalog/LocalizedMessage.h"
#include "core/system/ToolPath.h"

namespace qm {

// The only failures of a tool run that are thrown: the tool is missing or could not be started.
// Everything after a successful start is reported in the ToolResult.
class ToolError : public std::exception, public PresentableError {
public:
    struct NotInstalled {
        ToolPath tool;
        bool operator==(const NotInstalled&) const = default;
    };
    struct LaunchFailed {
        ToolPath tool;
        // The platform's description of why the start failed.
        std::string description;
        bool operator==(const LaunchFailed&) const = default;
    };
    using Case = std::variant<NotInstalled, LaunchFailed>;

    explicit ToolError(Case value);

    static ToolError notInstalled(ToolPath tool) { return ToolError(NotInstalled{std::move(tool)}); }
    static ToolError launchFailed(ToolPath tool, std::string description) {
        return ToolError(LaunchFailed{std::move(tool), std::move(description)});
    }

    const Case& value() const { return value_; }

    // "Tool not installed: <path>" or "Could not launch <path>: <description>".
    LocalizedMessage message() const override;
    const std::string& description() const { return description_; }
    const char* what() const noexcept override { return description_.c_str(); }

    bool operator==(const ToolError& other) const { return value_ == other.value_; }

private:
    Case value_;
    std::string description_;
};

}  // namespace qm
