#include "core/measure/FolderNames.h"

#include <cstring>

namespace qm {

void FolderNames::Collector::add(std::string_view name) {
    bytes_.append(name);
    ends_.push_back(bytes_.size());
    bytes_.push_back('\0');
}

FolderNames FolderNames::Collector::take() {
    FolderNames names;
    if (ends_.empty()) return names;
    names.bytes_ = std::make_unique_for_overwrite<char[]>(bytes_.size());
    std::memcpy(names.bytes_.get(), bytes_.data(), bytes_.size());
    names.views_.reserve(ends_.size());
    std::size_t start = 0;
    for (const std::size_t end : ends_) {
        names.views_.emplace_back(names.bytes_.get() + start, end - start);
        start = end + 1;
    }
    bytes_.clear();
    ends_.clear();
    return names;
}

}  // namespace qm
