#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qm {

// A path normalised (see PathPolicy::normalized) with the data volume folded away (see
// foldingDataVolume), as the rule checks compare it. Most paths asked about are in that form
// already: those are referred to as given rather than copied, so the given text must outlive the
// value; any other is held as its own copy.
class FoldedPath {
public:
    // None when normalisation refuses the path.
    static std::optional<FoldedPath> of(std::string_view path);

    std::string_view view() const { return owns_ ? std::string_view(owned_) : given_; }
    std::string text() const { return std::string(view()); }

private:
    FoldedPath() = default;
    std::string_view given_;
    std::string owned_;
    bool owns_ = false;
};

}  // namespace qm
